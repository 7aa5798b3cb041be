/*
 * Works out how many pictures fit beside a viewer on a cartridge, and whether a claimed count fits
 * the largest one, from one table of sizes.
 */
#include "album/format/AlbumLayout.h"

namespace album {

namespace {
struct CartridgeSize {
  std::int32_t bytes;
  int megabytes;
};
constexpr std::array<CartridgeSize, kCartridgeSizeCount> kCartridgeSizes = {{
    {0x200000, 2},
    {0x400000, 4},
    {0x800000, 8},
    {0x1000000, 16},
    {0x2000000, 32},
}};

const CartridgeSize& SizeAt(int sizeIndex) {
  return kCartridgeSizes[(sizeIndex >= 0 && sizeIndex < kCartridgeSizeCount) ? sizeIndex : 0];
}
}  // namespace

std::int32_t CartridgeSizeBytes(int sizeIndex) { return SizeAt(sizeIndex).bytes; }

int CartridgeSizeIndexOfMegabytes(int megabytes) {
  for (int i = 0; i < kCartridgeSizeCount; ++i)
    if (kCartridgeSizes[i].megabytes == megabytes) return i;
  return -1;
}

// Dividing by the record size alone ignores the strips, so pictures are given back until the rest
// holds them. For 2 MB and a 65536-byte viewer, n falls from 52 to 46, leaving 241656 bytes for 12
// strips of 17760.
std::int32_t ComputeCapacity(int sizeIndex, std::int32_t paddedViewerSize) {
  const std::int32_t room = CartridgeSizeBytes(sizeIndex) - paddedViewerSize - kHeaderSize;
  std::int32_t n = room / kRecordSize;
  std::int32_t rest = room - kRecordSize * n;
  while (rest < kStripSize * ((n + 3) / 4)) {
    n -= 1;
    rest += kRecordSize;
  }
  return n;
}

bool FitsLargestCartridge(std::int64_t magicOffset, std::int32_t pictureCount) {
  constexpr int largest = kCartridgeSizeCount - 1;
  // This range check must precede the cast, which could otherwise change the offset.
  if (magicOffset < 0 || magicOffset > CartridgeSizeBytes(largest)) return false;
  return pictureCount <= ComputeCapacity(largest, static_cast<std::int32_t>(magicOffset));
}

}  // namespace album

// Byte layout of an album ROM: viewer image padded to 512, "Kav!", picture count,
// picture records (palette + 240x160 indices), thumbnail strips (4 thumbnails each). The bytes
// themselves are in formats/AlbumFormat.h, which the handheld viewer reads too.
#pragma once

#include <array>
#include <cstdint>

#include "formats/AlbumFormat.h"

namespace album {

inline constexpr std::int32_t kScreenWidth = ALBUM_SCREEN_WIDTH;
inline constexpr std::int32_t kScreenHeight = ALBUM_SCREEN_HEIGHT;
inline constexpr std::int32_t kPaletteEntries = ALBUM_PALETTE_ENTRIES;
inline constexpr std::int32_t kPaletteBytes = ALBUM_PALETTE_BYTES;
inline constexpr std::int32_t kRecordSize = ALBUM_RECORD_BYTES;  // 38912

inline constexpr std::int32_t kThumbWidth = ALBUM_THUMB_WIDTH;
inline constexpr std::int32_t kThumbHeight = ALBUM_THUMB_HEIGHT;
inline constexpr std::int32_t kThumbsPerStrip = ALBUM_THUMBS_PER_STRIP;
inline constexpr std::int32_t kThumbRowBytes = ALBUM_THUMB_ROW_BYTES;  // 116
inline constexpr std::int32_t kStripRowBytes = ALBUM_STRIP_ROW_BYTES;  // 480
inline constexpr std::int32_t kStripSize = ALBUM_STRIP_BYTES;          // 17760

inline constexpr std::int32_t kBlockSize = ALBUM_BLOCK_BYTES;
inline constexpr std::array<char, 4> kMagic = {kAlbumMagic[0], kAlbumMagic[1], kAlbumMagic[2], kAlbumMagic[3]};
inline constexpr std::int32_t kHeaderSize = ALBUM_HEADER_BYTES;  // magic + count

inline constexpr int kCartridgeSizeCount = 5;
inline constexpr int kDefaultCartridgeSizeIndex = 4;

// Size in bytes of cartridge size index 0..4 (2, 4, 8, 16, 32 MB); anything else counts as 0.
std::int32_t CartridgeSizeBytes(int sizeIndex);
// Index of a size given in megabytes (2, 4, 8, 16, 32), or -1.
int CartridgeSizeIndexOfMegabytes(int megabytes);

// Largest N with P + 8 + 38912 N + 17760 ceil(N/4) <= S, in signed 32-bit arithmetic; may be negative.
std::int32_t ComputeCapacity(int sizeIndex, std::int32_t paddedViewerSize);
// Whether an album whose magic is at magicOffset and that claims pictureCount pictures fits on
// the largest cartridge. One that does not is no album, however long the file: a sparse file
// can claim any length without taking the room.
bool FitsLargestCartridge(std::int64_t magicOffset, std::int32_t pictureCount);

constexpr std::int64_t StripCount(std::int64_t pictures) { return (pictures + 3) / 4; }
constexpr std::int64_t ThumbnailAreaSize(std::int64_t pictures) { return kStripSize * StripCount(pictures); }
// Bytes of an album of N pictures that starts (with its magic) at albumOffset.
constexpr std::int64_t AlbumEnd(std::int64_t albumOffset, std::int64_t pictures) {
  return albumOffset + kHeaderSize + std::int64_t{kRecordSize} * pictures + ThumbnailAreaSize(pictures);
}
// Offset of thumbnail i inside a thumbnail area (its first row; rows follow kStripRowBytes apart).
constexpr std::int64_t ThumbnailSlotOffset(std::int64_t i) {
  return std::int64_t{kStripSize} * (i / kThumbsPerStrip) + std::int64_t{kThumbRowBytes} * (i % kThumbsPerStrip);
}

// What follows an album's trailer, for cartridge writers that want whole blocks: nothing,
// 0xFF up to a multiple of 128 KiB, or 0xFF up to a power of two.
enum class RomPadding { None, Multiple128K, PowerOfTwo };
inline constexpr std::int64_t kPaddingBlock = 128 * 1024;
inline constexpr std::uint8_t kPaddingByte = 0xFF;  // what erased flash reads as

// The ROM's size once padded.
constexpr std::int64_t PaddedRomSize(std::int64_t size, RomPadding padding) {
  switch (padding) {
    case RomPadding::None: return size;
    case RomPadding::Multiple128K: return (size + kPaddingBlock - 1) / kPaddingBlock * kPaddingBlock;
    case RomPadding::PowerOfTwo: {
      std::int64_t power = 1;
      while (power < size) power *= 2;
      return power;
    }
  }
  return size;
}

// 15-bit GBA colour: red in bits 0-4, green 5-9, blue 10-14; each channel keeps its top five bits.
constexpr std::uint16_t GbaColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<std::uint16_t>((red >> 3) | ((green >> 3) << 5) | ((blue >> 3) << 10));
}

// What a 5-bit channel looks like on the screen: the five bits spread over eight.
constexpr std::uint8_t ExpandChannel(unsigned five) { return static_cast<std::uint8_t>((five << 3) | (five >> 2)); }

// FreeImage's 5-5-5 pixels keep blue in the low bits, the handheld's keep red there: the same
// swap turns either into the other.
constexpr std::uint16_t SwapRedAndBlue555(std::uint16_t p) {
  return static_cast<std::uint16_t>(((p & 0x1F) << 10) | ((p >> 10) & 0x1F) | (p & 0x3E0));
}

}  // namespace album

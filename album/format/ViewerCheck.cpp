/*
 * Decides whether a program can head an album, and says why when it cannot. The first check to
 * fail is the one reported: header, then size, then, for a program bearing our own names, the
 * length and checksum it ends with. A separate lookup tells whether such a trailer ends at a given
 * position.
 */
#include "album/format/ViewerCheck.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "album/base/ByteOrder.h"
#include "album/base/TextFormat.h"
#include "album/format/AlbumLayout.h"
#include "album/format/CartridgeHeader.h"
#include "album/format/ViewerImage.h"

namespace album {

namespace {

// Each call continues from the last result, so the pieces give the same sum as one call over
// everything; no bytes at all give 0.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most uInt bytes a call; a viewer is far smaller, but stay honest.
  while (!bytes.empty()) {
    const auto chunk = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
    crc = crc32(crc, bytes.data(), chunk);
    bytes = bytes.subspan(chunk);
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace

// The length counts from the first byte of the span, so a trailer ending at 5000 has to say 5000.
// The range test comes first, as the pointer would otherwise fall outside the bytes.
std::optional<std::uint32_t> ViewerTrailerLengthEndingAt(std::span<const std::uint8_t> bytes, std::size_t end) {
  if (end < kViewerTrailerSize || end > bytes.size()) return std::nullopt;
  const std::uint8_t* trailer = bytes.data() + end - kViewerTrailerSize;
  if (std::memcmp(trailer + 8, kViewerTrailerMagic, sizeof kViewerTrailerMagic) != 0) return std::nullopt;
  const std::uint32_t length = ReadLittleEndian32(trailer);
  if (length != end) return std::nullopt;
  return length;
}

// The order matters: length and checksum mean something only once the marker is found. The
// checksum covers everything but the 12 trailer bytes.
std::optional<std::string> WhyOwnViewerNotWhole(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kViewerTrailerSize ||
      std::memcmp(bytes.data() + bytes.size() - 4, kViewerTrailerMagic, sizeof kViewerTrailerMagic) != 0)
    return std::string("it is cut short (the length and checksum our viewer ends with are missing)");
  const std::uint8_t* trailer = bytes.data() + bytes.size() - kViewerTrailerSize;
  const std::uint32_t length = ReadLittleEndian32(trailer);
  if (length != bytes.size())
    return FormatText("it is not whole (it says %lu bytes, the file has %lu)", static_cast<unsigned long>(length),
                      static_cast<unsigned long>(bytes.size()));
  if (ReadLittleEndian32(trailer + 4) != Crc32(bytes.first(bytes.size() - kViewerTrailerSize)))
    return std::string("it is damaged (its checksum does not match its bytes)");
  return std::nullopt;
}

ViewerVerdict CheckViewerProgram(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {false, "it is empty"};
  const CartridgeHeader header = ReadCartridgeHeader(bytes);
  if (!header.whole)
    return {false, FormatText("it is too short to hold a cartridge header (%lu bytes)",
                              static_cast<unsigned long>(bytes.size()))};
  if (!header.branch) return {false, "its header is wrong (it does not start with a branch instruction)"};
  if (!header.logo) return {false, "its header is wrong (the logo is not the handheld's)"};
  if (!header.complement) return {false, "its header is wrong (the complement byte does not match)"};
  // The size limit is tested first, which keeps the casts to 32 bits in range. Capacity is asked
  // for with the padded size, not the raw one.
  if (bytes.size() > kMaxViewerSize ||
      ComputeCapacity(kCartridgeSizeCount - 1,
                      static_cast<std::int32_t>(PaddedViewerSize(static_cast<std::uint32_t>(bytes.size())))) < 1)
    return {false, FormatText("it is too large to leave room for a picture on the largest cartridge (%lu bytes)",
                              static_cast<unsigned long>(bytes.size()))};
  // Other programs need not end with our trailer, so only one with our title and game code is held
  // to it.
  if (header.ours())
    if (auto why = WhyOwnViewerNotWhole(bytes)) return {false, std::move(*why)};
  return {true, {}};
}

}  // namespace album

/*
 * Walks a JPEG's markers from the start of the image to the first frame marker, which gives the
 * size, and picks up the Exif orientation on the way if its segment comes earlier. Segments that
 * are not needed are skipped by their length, so no pixel data is decoded. The walk moves the
 * caller's file position as it goes, and an early end or a malformed marker gives an empty result.
 * The size wrapper rewinds first, then swaps width and height where the orientation turns the
 * picture.
 */
#include "album/picture/JpegHeader.h"

#include <algorithm>
#include <vector>

namespace album {

namespace {

constexpr int kMarkerStart = 0xFF;
constexpr int kStartOfImage = 0xD8;
constexpr int kEndOfImage = 0xD9;
constexpr int kStartOfScan = 0xDA;
constexpr int kExifSegment = 0xE1;  // APP1
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;

bool IsFrameMarker(int marker) {
  // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// These markers have no length field, so reading one after them would take the next marker's bytes
// for a length.
bool IsStandalone(int marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

int ReadByte(std::FILE* file) { return std::fgetc(file); }

std::optional<std::uint16_t> ReadBigEndian16(std::FILE* file) {
  const int high = ReadByte(file);
  const int low = ReadByte(file);
  if (high == EOF || low == EOF) return std::nullopt;
  return static_cast<std::uint16_t>((high << 8) | low);
}

// The orientation in an Exif segment's first IFD; 1 when it is not there.
int ExifOrientation(const std::vector<std::uint8_t>& segment) {
  static const std::uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
  // Six bytes of prefix and eight of TIFF header must be there, since the reads at offsets 2 and 4
  // below are not checked again.
  if (segment.size() < 6 + 8 || !std::equal(kExif, kExif + 6, segment.begin())) return 1;
  const std::uint8_t* tiff = segment.data() + 6;
  const std::size_t size = segment.size() - 6;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
  auto u16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(little ? tiff[at] | (tiff[at + 1] << 8) : (tiff[at] << 8) | tiff[at + 1]);
  };
  auto u32 = [&](std::size_t at) {
    return little ? std::uint32_t{u16(at)} | (std::uint32_t{u16(at + 2)} << 16)
                  : (std::uint32_t{u16(at)} << 16) | std::uint32_t{u16(at + 2)};
  };
  if (u16(2) != 42) return 1;
  const std::uint32_t ifd = u32(4);
  // The first test keeps the subtraction from wrapping below zero.
  if (ifd > size || size - ifd < 2) return 1;
  const std::uint16_t entries = u16(ifd);
  for (std::uint32_t i = 0; i < entries; ++i) {
    // Entries of 12 bytes follow the 2-byte count: with the IFD at 8, entry 1 starts at 8 + 2 + 12
    // = 22.
    const std::size_t entry = ifd + 2 + std::size_t{12} * i;
    if (entry + 12 > size) return 1;
    if (u16(entry) != kOrientationTag) continue;
    const std::uint16_t type = u16(entry + 2);
    // A LONG is read by its low half, as the decoder reads the tag.
    const std::uint32_t value = type == kTypeShort ? u16(entry + 8) : type == kTypeLong ? (u32(entry + 8) & 0xFFFF) : 0;
    // The first orientation entry decides; another type gives 0, which ends as 1 like any value
    // outside 1..8.
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

}  // namespace

std::optional<JpegHeader> ReadJpegHeader(std::FILE* file) {
  if (ReadByte(file) != kMarkerStart || ReadByte(file) != kStartOfImage) return std::nullopt;
  JpegHeader header;
  bool exifSeen = false;
  for (;;) {
    int marker = ReadByte(file);
    if (marker != kMarkerStart) return std::nullopt;
    while (marker == kMarkerStart) marker = ReadByte(file);  // fill bytes
    if (marker == EOF || marker == kEndOfImage || marker == kStartOfScan) return std::nullopt;
    if (IsStandalone(marker)) continue;
    const auto length = ReadBigEndian16(file);
    if (!length || *length < 2) return std::nullopt;
    // The length counts its own two bytes: 16 means 14 more to read or skip.
    const std::size_t payload = *length - 2u;

    if (IsFrameMarker(marker)) {
      if (payload < 6) return std::nullopt;
      const int precision = ReadByte(file);
      const auto height = ReadBigEndian16(file);
      const auto width = ReadBigEndian16(file);
      const int components = ReadByte(file);
      if (precision == EOF || !height || !width || components == EOF) return std::nullopt;
      if (*height == 0 || *width == 0 || components == 0) return std::nullopt;  // sizes given later are not read
      header.width = *width;
      header.height = *height;
      header.components = components;
      return header;
    }
    if (marker == kExifSegment && !exifSeen) {
      std::vector<std::uint8_t> segment(payload);
      if (std::fread(segment.data(), 1, payload, file) != payload) return std::nullopt;
      // An APP1 segment holding something else leaves exifSeen false, so a later Exif one is still
      // read.
      if (segment.size() >= 6 && segment[0] == 'E' && segment[1] == 'x') {
        exifSeen = true;
        header.orientation = ExifOrientation(segment);
      }
      continue;
    }
    // Seeking past the end can succeed; the next ReadByte then gives EOF and ends the walk.
    if (std::fseek(file, static_cast<long>(payload), SEEK_CUR) != 0) return std::nullopt;
  }
}

std::optional<ClaimedSize> ReadJpegSize(std::FILE* file) {
  std::rewind(file);
  const auto jpeg = ReadJpegHeader(file);
  if (!jpeg) return std::nullopt;
  // The decoder gives grey as 8 bits and converts CMYK to RGB.
  return ClaimedSize{jpeg->UprightWidth(), jpeg->UprightHeight(), jpeg->components == 1 ? 8 : 24};
}

}  // namespace album

/*
 * Builds small albums with predictable contents and reads values back out of finished ones by
 * offset arithmetic. MakeAlbumBytes takes its sizes from the album constants while AlbumFile uses
 * literal numbers, so a changed constant shows up as a mismatch. Offsets in AlbumFile start from
 * the padded viewer size, and those past the records also need the stored count. The constructor
 * checks only that magic and count fit, so picture indexes must be in range.
 */
#include "tests/support/AlbumBytes.h"

#include <algorithm>
#include <stdexcept>

#include "album/base/ByteOrder.h"
#include "album/format/AlbumLayout.h"

namespace testing_support {

namespace fs = std::filesystem;

Bytes MakeAlbumBytes(const album::ViewerImage& viewer, std::int32_t count, std::string_view magic) {
  // Nothing is padded here: viewer.bytes must already have its padded length, or AlbumFile looks
  // for the magic in the wrong place.
  Bytes bytes = viewer.bytes;
  bytes.insert(bytes.end(), magic.begin(), magic.end());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * i)));
  for (std::int32_t d = 0; d < count; ++d)
    for (std::int32_t j = 0; j < album::kRecordSize; ++j) bytes.push_back(static_cast<std::uint8_t>(d * 31 + j % 251));
  const std::size_t area = bytes.size();
  // Slots past count in the last strip stay zero.
  bytes.resize(area + static_cast<std::size_t>(album::ThumbnailAreaSize(count)), 0);
  for (std::int32_t d = 0; d < count; ++d)
    for (int r = 0; r < album::kThumbHeight; ++r)
      for (int c = 0; c < album::kThumbWidth; ++c) {
        // With 37 rows of 58, r * 58 + c stays below the step of 2311, so neighbouring pictures
        // share no colour before the mask. Picture 0 at row 1, column 2 gets 2311 + 58 + 2 = 2371.
        const auto colour = static_cast<std::uint16_t>(((d + 1) * 2311 + r * 58 + c) & 0x7FFF);
        album::WriteLittleEndian16(
            bytes.data() + area + album::ThumbnailSlotOffset(d) + album::kStripRowBytes * r + 2 * c, colour);
      }
  return bytes;
}

AlbumFile::AlbumFile(Bytes bytes, std::size_t paddedViewerSize) : bytes_(std::move(bytes)), padded_(paddedViewerSize) {
  if (bytes_.size() < padded_ + 8) throw std::runtime_error("too short for an album");
}

AlbumFile AlbumFile::Read(const fs::path& file, std::size_t paddedViewerSize) {
  return AlbumFile(ReadFileBytes(file), paddedViewerSize);
}

std::string AlbumFile::Magic() const { return std::string(bytes_.begin() + padded_, bytes_.begin() + padded_ + 4); }

std::int32_t AlbumFile::Count() const {
  return static_cast<std::int32_t>(album::ReadLittleEndian32(bytes_.data() + padded_ + 4));
}

std::size_t AlbumFile::AlbumEnd() const {
  const auto n = static_cast<std::size_t>(Count());
  // A record is 512 palette bytes and 240 x 160 indexes; strips hold four thumbnails, rounded up.
  // Five pictures take 8 + 194560 + 2 * 17760 = 230088 bytes after the viewer.
  return padded_ + 8 + 38912 * n + 17760 * ((n + 3) / 4);
}

std::size_t AlbumFile::ExpectedSize() const { return AlbumEnd() + 32 + CaptionBytes(); }

std::size_t AlbumFile::TrailerBytes() const {
  const std::string_view marker = "ZvkT";
  if (bytes_.size() < AlbumEnd() + 32) return 0;
  return std::equal(marker.begin(), marker.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(AlbumEnd())) ? 32 : 0;
}

std::size_t AlbumFile::CaptionBytes() const {
  const std::string_view marker = "ZvkC";
  const std::size_t at = AlbumEnd() + TrailerBytes();
  if (TrailerBytes() == 0 || bytes_.size() < at + 12 ||
      !std::equal(marker.begin(), marker.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at)))
    return 0;
  // The stated size counts from the marker; capping it at the bytes left keeps ThumbnailAreaBytes
  // from subtracting more than the file has there.
  return std::min<std::size_t>(album::ReadLittleEndian32(bytes_.data() + at + 8), bytes_.size() - at);
}

Bytes AlbumFile::Record(std::int32_t i) const {
  const std::size_t start = padded_ + 8 + 38912 * static_cast<std::size_t>(i);
  return Bytes(bytes_.begin() + start, bytes_.begin() + start + 38912);
}

std::size_t AlbumFile::ThumbnailAreaOffset() const { return padded_ + 8 + 38912 * static_cast<std::size_t>(Count()); }

std::vector<std::uint16_t> AlbumFile::Thumbnail(std::int32_t i) const {
  std::vector<std::uint16_t> thumb;
  // Four slots share each 480-byte row, so picture 5 starts 17760 + 116 = 17876 bytes into the
  // area.
  const std::size_t base =
      ThumbnailAreaOffset() + 17760 * static_cast<std::size_t>(i / 4) + 116 * static_cast<std::size_t>(i % 4);
  for (std::size_t r = 0; r < 37; ++r)
    for (std::size_t c = 0; c < 58; ++c)
      thumb.push_back(album::ReadLittleEndian16(bytes_.data() + base + 480 * r + 2 * c));
  return thumb;
}

std::uint16_t AlbumFile::ThumbnailAreaPixel(std::size_t y, std::size_t x) const {
  return album::ReadLittleEndian16(bytes_.data() + ThumbnailAreaOffset() + 480 * y + 2 * x);
}

std::vector<std::uint16_t> ThumbnailColours(FIBITMAP* thumbnail555) {
  std::vector<std::uint16_t> colours;
  for (int y = 0; y < 37; ++y) {
    // FreeImage stores the bottom row first.
    const BYTE* line = FreeImage_GetScanLine(thumbnail555, 36 - y);
    for (int x = 0; x < 58; ++x) {
      const std::uint16_t p = album::ReadLittleEndian16(line + 2 * x);
      // Red and blue trade places: FreeImage's pure red 0x7C00 becomes 0x001F.
      colours.push_back(static_cast<std::uint16_t>(((p >> 10) & 0x1F) | (p & 0x3E0) | ((p & 0x1F) << 10)));
    }
  }
  return colours;
}

std::uint16_t RecordPixel(const Bytes& record, int x, int y) {
  const std::uint8_t index = record[512 + 240 * static_cast<std::size_t>(y) + static_cast<std::size_t>(x)];
  return album::ReadLittleEndian16(record.data() + 2 * index);
}

}  // namespace testing_support

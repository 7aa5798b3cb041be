#include "album/format/AlbumReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <functional>
#include <new>

#include "album/base/ByteOrder.h"
#include "album/files/RegularFile.h"
#include "album/format/AlbumLayout.h"
#include "album/format/CartridgeHeader.h"
#include "album/format/ViewerCheck.h"

namespace album {

namespace {

bool IsMagic(const char* block) {
  for (std::size_t i = 0; i < kMagic.size(); ++i) {
    const auto c = static_cast<unsigned char>(block[i]);
    if (std::tolower(c) != std::tolower(static_cast<unsigned char>(kMagic[i]))) return false;
  }
  return true;
}

bool ReadBlock(std::istream& in, std::array<char, kBlockSize>& block) {
  in.read(block.data(), kBlockSize);
  return in.gcount() == kBlockSize;
}

// Bytes 4..67 of a cartridge image: the first part of the header's logo, which every viewer
// carries at that place, so they tell a ROM that starts with our kind of viewer.
constexpr std::size_t kViewerIdFirst = 4;
constexpr std::size_t kViewerIdEnd = 68;
// The magic is looked for up to just past the viewer, or through the first 64 KiB for a small
// one: further on, the file is not an album of this viewer.
constexpr std::int64_t kSmallestSearch = 0x10000;

// Scans the 512-byte blocks from the stream's start for the magic while their offset stays
// below limit, which may grow with what the blocks show. startsAlbum judges the first block:
// whether the file can hold an album at all. On success the stream stands at the magic.
bool ScanForMagic(std::istream& in, const std::function<bool(const char* firstBlock)>& startsAlbum,
                  const std::function<std::int64_t(std::int64_t offset, const char* block)>& limitAfter,
                  const std::function<bool(std::int64_t offset)>& magicAllowedAt = {}) {
  std::array<char, kBlockSize> block{};
  std::int64_t off = 0;
  if (!ReadBlock(in, block)) return false;
  if (!startsAlbum(block.data())) return false;
  for (;;) {
    if (IsMagic(block.data())) {
      if (magicAllowedAt && !magicAllowedAt(off)) return false;
      in.seekg(-kBlockSize, std::ios::cur);
      return static_cast<bool>(in);
    }
    const std::int64_t limit = limitAfter(off, block.data());
    off += kBlockSize;
    if (off >= limit) return false;
    if (!ReadBlock(in, block)) return false;
  }
}

}  // namespace

bool LocateAlbum(std::istream& in, const ViewerImage& viewer) {
  // An empty viewer has nothing to identify its albums by; it recognises none.
  if (viewer.bytes.size() < kViewerIdEnd) return false;
  const std::int64_t limit = std::max<std::int64_t>(std::int64_t{viewer.rawSize} + kBlockSize, kSmallestSearch);
  if (limit <= 0) return false;
  return ScanForMagic(
      in,
      [&viewer](const char* first) {
        return std::memcmp(first + kViewerIdFirst, viewer.bytes.data() + kViewerIdFirst,
                           kViewerIdEnd - kViewerIdFirst) == 0;
      },
      [limit](std::int64_t, const char*) { return limit; });
}

bool LocateCarriedAlbum(std::istream& in) {
  bool ours = false;
  bool trailerSeen = false;
  std::int64_t limit = kSmallestSearch;
  // What was read so far, for our viewer's trailer, which may straddle two blocks.
  std::vector<std::uint8_t> seen;
  return ScanForMagic(
      in,
      [&ours](const char* first) {
        const auto header = ReadCartridgeHeader({reinterpret_cast<const std::uint8_t*>(first), kBlockSize});
        ours = header.ours();
        return header.logo;
      },
      [&](std::int64_t off, const char* block) {
        if (!ours || trailerSeen) return limit;
        seen.insert(seen.end(), block, block + kBlockSize);
        for (std::size_t end = static_cast<std::size_t>(off) + 1; end <= seen.size() && !trailerSeen; ++end)
          if (const auto length = ViewerTrailerLengthEndingAt(seen, end)) {
            trailerSeen = true;
            limit = std::max<std::int64_t>(limit, std::int64_t{*length} + kBlockSize);
          }
        // Our viewer's trailer lies before its album: until it shows, look on for it.
        return trailerSeen ? limit : static_cast<std::int64_t>(kMaxViewerSize) + kBlockSize;
      },
      [&limit](std::int64_t off) { return off < limit; });
}

std::int32_t ReadAlbumCount(std::istream& in) {
  std::array<std::uint8_t, kHeaderSize> header{};
  in.read(reinterpret_cast<char*>(header.data()), kHeaderSize);
  if (in.gcount() != kHeaderSize) return -1;
  return static_cast<std::int32_t>(ReadLittleEndian32(header.data() + 4));
}

std::int64_t AlbumInfo::recordsOffset() const { return magicOffset + kHeaderSize; }

std::int64_t AlbumInfo::thumbnailsOffset() const { return recordsOffset() + std::int64_t{kRecordSize} * pictureCount; }

namespace {

// After the magic was located: the count, and whether the file holds all it promises.
std::optional<AlbumInfo> ReadLocatedAlbum(std::istream& in) {
  AlbumInfo info;
  info.magicOffset = static_cast<std::int64_t>(in.tellg());
  info.pictureCount = ReadAlbumCount(in);
  if (info.pictureCount < 0) return std::nullopt;
  if (!FitsLargestCartridge(info.magicOffset, info.pictureCount)) return std::nullopt;
  const auto recordsAt = in.tellg();
  in.seekg(0, std::ios::end);
  const auto fileSize = static_cast<std::int64_t>(in.tellg());
  if (AlbumEnd(info.magicOffset, info.pictureCount) > fileSize) return std::nullopt;
  in.seekg(recordsAt);
  if (!in) return std::nullopt;
  return info;
}

}  // namespace

std::optional<AlbumInfo> ReadAlbumInfo(std::istream& in, const ViewerImage& viewer) {
  if (!LocateAlbum(in, viewer)) return std::nullopt;
  return ReadLocatedAlbum(in);
}

std::optional<AlbumInfo> ReadAlbumInfo(const std::filesystem::path& file, const ViewerImage& viewer) {
  const auto in = OpenRegularStream(file);
  if (!in) return std::nullopt;
  return ReadAlbumInfo(*in, viewer);
}

std::optional<AlbumInfo> ReadCarriedAlbumInfo(std::istream& in) {
  if (!LocateCarriedAlbum(in)) return std::nullopt;
  return ReadLocatedAlbum(in);
}

std::optional<AlbumContentReader> AlbumContentReader::Open(const std::filesystem::path& file,
                                                           const ViewerImage& viewer) {
  std::optional<AlbumContentReader> reader(std::in_place);
  reader->in_ = OpenRegularStream(file);
  if (!reader->in_) return std::nullopt;
  const auto info = ReadAlbumInfo(*reader->in_, viewer);
  if (!info) return std::nullopt;
  reader->info_ = *info;
  return reader;
}

std::optional<AlbumContentReader> AlbumContentReader::Open(const std::filesystem::path& file) {
  std::optional<AlbumContentReader> reader(std::in_place);
  reader->in_ = OpenRegularStream(file);
  if (!reader->in_) return std::nullopt;
  const auto info = ReadCarriedAlbumInfo(*reader->in_);
  if (!info) return std::nullopt;
  reader->info_ = *info;
  return reader;
}

bool AlbumContentReader::ReadRecord(std::int32_t i, std::uint8_t* record) {
  if (i < 0 || i >= info_.pictureCount) return false;
  in_->clear();
  in_->seekg(info_.recordsOffset() + std::int64_t{kRecordSize} * i);
  in_->read(reinterpret_cast<char*>(record), kRecordSize);
  return in_->gcount() == kRecordSize;
}

bool AlbumContentReader::ReadThumbnailRow(std::int64_t y, std::uint8_t* row) {
  if (y < 0 || y >= StripCount(info_.pictureCount) * kThumbHeight) return false;
  in_->clear();
  in_->seekg(info_.thumbnailsOffset() + std::int64_t{kStripRowBytes} * y);
  in_->read(reinterpret_cast<char*>(row), kStripRowBytes);
  return in_->gcount() == kStripRowBytes;
}

std::optional<AlbumContents> ReadAlbumContents(const std::filesystem::path& file, const ViewerImage& viewer) {
  auto reader = AlbumContentReader::Open(file, viewer);
  if (!reader) return std::nullopt;
  AlbumContents contents;
  contents.info = reader->info();
  const std::int32_t count = contents.info.pictureCount;
  const std::int64_t rows = StripCount(count) * kThumbHeight;
  try {
    contents.records.resize(static_cast<std::size_t>(kRecordSize) * static_cast<std::size_t>(count));
    contents.thumbnails.resize(static_cast<std::size_t>(ThumbnailAreaSize(count)));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  for (std::int32_t i = 0; i < count; ++i)
    if (!reader->ReadRecord(i, contents.records.data() + std::size_t{kRecordSize} * i)) return std::nullopt;
  for (std::int64_t y = 0; y < rows; ++y)
    if (!reader->ReadThumbnailRow(y, contents.thumbnails.data() + kStripRowBytes * y)) return std::nullopt;
  return contents;
}

}  // namespace album

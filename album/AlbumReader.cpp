/*
 * Finds an album behind a known viewer and checks that the file can hold what its count promises.
 * The functions hand on the stream's position: locating stops at the magic, reading the count
 * stops at the first record, and the contents are read from there. Calling them in another order
 * would read the wrong bytes.
 */
#include "AlbumReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>

#include "AlbumLayout.h"
#include "ByteOrder.h"

namespace album {

namespace {

bool IsMagic(const char* block) {
  // The casts matter: tolower is undefined for negative values, which a plain char may hold.
  for (std::size_t i = 0; i < kMagic.size(); ++i) {
    const auto c = static_cast<unsigned char>(block[i]);
    if (std::tolower(c) != std::tolower(static_cast<unsigned char>(kMagic[i]))) return false;
  }
  return true;
}

bool ReadBlock(std::istream& in, std::array<char, kBlockSize>& block) {
  in.read(block.data(), kBlockSize);
  // A partial block at the end of the file counts as a failure, so the scan ends there.
  return in.gcount() == kBlockSize;
}

constexpr std::size_t kViewerIdFirst = 4;
constexpr std::size_t kViewerIdEnd = 68;

}  // namespace

bool LocateAlbum(std::istream& in, const ViewerImage& viewer) {
  // An empty viewer has nothing to identify its albums by; it recognises none.
  if (viewer.bytes.size() < kViewerIdEnd) return false;
  std::array<char, kBlockSize> block{};
  std::int64_t off = 0;
  if (!ReadBlock(in, block)) return false;
  // The viewer's size plus one block, but at least 0x10000. With that minimum and 512-byte blocks,
  // the last one tested starts at 0xFE00.
  const std::int64_t limit = std::max<std::int64_t>(std::int64_t{viewer.rawSize} + kBlockSize, 0x10000);
  for (;;) {
    if (off >= limit) return false;
    // The viewer is compared in the first block only; a file made with another viewer is turned
    // away before any scanning.
    if (off == 0 && std::memcmp(block.data() + kViewerIdFirst, viewer.bytes.data() + kViewerIdFirst,
                                kViewerIdEnd - kViewerIdFirst) != 0)
      return false;
    off += kBlockSize;
    if (IsMagic(block.data())) {
      // The whole block has been read, so step back to its start, where the magic is.
      in.seekg(-kBlockSize, std::ios::cur);
      return static_cast<bool>(in);
    }
    if (!ReadBlock(in, block)) return false;
  }
}

std::int32_t ReadAlbumCount(std::istream& in) {
  std::array<std::uint8_t, kHeaderSize> header{};
  in.read(reinterpret_cast<char*>(header.data()), kHeaderSize);
  if (in.gcount() != kHeaderSize) return -1;
  // A stored count with its top bit set turns negative here, so callers reject it with the same
  // test as a failed read.
  return static_cast<std::int32_t>(ReadLittleEndian32(header.data() + 4));
}

std::int64_t AlbumInfo::recordsOffset() const { return magicOffset + kHeaderSize; }

std::int64_t AlbumInfo::thumbnailsOffset() const {
  return recordsOffset() + std::int64_t{kRecordSize} * pictureCount;
}

std::optional<AlbumInfo> ReadAlbumInfo(std::istream& in, const ViewerImage& viewer) {
  if (!LocateAlbum(in, viewer)) return std::nullopt;
  AlbumInfo info;
  info.magicOffset = static_cast<std::int64_t>(in.tellg());
  info.pictureCount = ReadAlbumCount(in);
  if (info.pictureCount < 0) return std::nullopt;
  // Remembered because measuring the file moves the stream to its end.
  const auto recordsAt = in.tellg();
  in.seekg(0, std::ios::end);
  const auto fileSize = static_cast<std::int64_t>(in.tellg());
  if (AlbumEnd(info.magicOffset, info.pictureCount) > fileSize) return std::nullopt;
  in.seekg(recordsAt);
  if (!in) return std::nullopt;
  return info;
}

std::optional<AlbumInfo> ReadAlbumInfo(const std::filesystem::path& file, const ViewerImage& viewer) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return ReadAlbumInfo(in, viewer);
}

std::optional<AlbumContents> ReadAlbumContents(const std::filesystem::path& file, const ViewerImage& viewer) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  auto info = ReadAlbumInfo(in, viewer);
  if (!info) return std::nullopt;
  AlbumContents contents;
  contents.info = *info;
  // The count has been checked against the file's size, so a damaged one cannot ask for more
  // memory than the file has bytes.
  contents.records.resize(static_cast<std::size_t>(kRecordSize) * static_cast<std::size_t>(info->pictureCount));
  contents.thumbnails.resize(static_cast<std::size_t>(ThumbnailAreaSize(info->pictureCount)));
  in.read(reinterpret_cast<char*>(contents.records.data()), static_cast<std::streamsize>(contents.records.size()));
  // Needs no seek, as the thumbnails start where the records end.
  in.read(reinterpret_cast<char*>(contents.thumbnails.data()),
          static_cast<std::streamsize>(contents.thumbnails.size()));
  // A failure in either read ends up here; partly filled contents are not returned.
  if (!in) return std::nullopt;
  return contents;
}

}  // namespace album

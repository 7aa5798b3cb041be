// Recognising an album inside a ROM file and reading what it holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <vector>

#include "album/format/ViewerImage.h"

namespace album {

// Scans 512-byte blocks below the limit for the magic "Kav!" (any letter case), after checking
// bytes 4..67 (the start of the handheld's logo) against the viewer's. On success the stream
// stands at the magic.
bool LocateAlbum(std::istream& in, const ViewerImage& viewer);

// The same, through the viewer the file carries instead of one loaded: its first block must
// hold a handheld header (the logo), and the magic is looked for up to 64 KiB, or up to the
// length our own viewer's trailer gives plus 512 when the file starts with our viewer.
bool LocateCarriedAlbum(std::istream& in);

// After LocateAlbum: skips the magic and reads the picture count; the stream is left at the
// first picture record. Gives -1 when the count cannot be read.
std::int32_t ReadAlbumCount(std::istream& in);

struct AlbumInfo {
  std::int64_t magicOffset = 0;  // the padded size of the viewer it was built with
  std::int32_t pictureCount = 0;
  std::int64_t recordsOffset() const;
  std::int64_t thumbnailsOffset() const;
};

// LocateAlbum + ReadAlbumCount, rejecting a damaged album: a negative count, or one the
// file is too short to hold. On success the stream stands at the first picture record.
std::optional<AlbumInfo> ReadAlbumInfo(std::istream& in, const ViewerImage& viewer);
std::optional<AlbumInfo> ReadAlbumInfo(const std::filesystem::path& file, const ViewerImage& viewer);
// ReadAlbumInfo through LocateCarriedAlbum.
std::optional<AlbumInfo> ReadCarriedAlbumInfo(std::istream& in);

// A recognised album whose pictures are read one at a time: memory for one record at a time,
// however many pictures the album claims.
class AlbumContentReader {
 public:
  [[nodiscard]] static std::optional<AlbumContentReader> Open(const std::filesystem::path& file,
                                                              const ViewerImage& viewer);
  // An album found through the viewer it carries.
  [[nodiscard]] static std::optional<AlbumContentReader> Open(const std::filesystem::path& file);
  const AlbumInfo& info() const { return info_; }
  // Record i (from 0) into record, kRecordSize bytes; false when it cannot be read.
  [[nodiscard]] bool ReadRecord(std::int32_t i, std::uint8_t* record);
  // Row y (from 0) of the thumbnail area, strips one after another, into row: kStripRowBytes bytes.
  [[nodiscard]] bool ReadThumbnailRow(std::int64_t y, std::uint8_t* row);

 private:
  std::unique_ptr<std::istream> in_;  // a regular file, never a pipe or device
  AlbumInfo info_;
};

// Whole pieces of a recognised album, for small albums; nothing when the album cannot be
// read whole or there is no memory for it.
struct AlbumContents {
  AlbumInfo info;
  std::vector<std::uint8_t> records;     // pictureCount records
  std::vector<std::uint8_t> thumbnails;  // the thumbnail area
};
std::optional<AlbumContents> ReadAlbumContents(const std::filesystem::path& file, const ViewerImage& viewer);

}  // namespace album

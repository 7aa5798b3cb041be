// Recognising an album inside a ROM file and reading what it holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <vector>

#include "ViewerImage.h"

namespace album {

// Scans 512-byte blocks below the limit for the magic "Kav!" (any letter case), after checking
// bytes 4..67 against the viewer's. On success the stream stands at the magic.
bool LocateAlbum(std::istream& in, const ViewerImage& viewer);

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

// Whole pieces of a recognised album, for people who want their pictures back.
struct AlbumContents {
  AlbumInfo info;
  std::vector<std::uint8_t> records;     // pictureCount records
  std::vector<std::uint8_t> thumbnails;  // the thumbnail area
};
std::optional<AlbumContents> ReadAlbumContents(const std::filesystem::path& file, const ViewerImage& viewer);

}  // namespace album

// What one row of the picture list stands for: a picture file or an earlier album ROM.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "album/build/AlbumBuild.h"

namespace picturelist {

// The format of a list row that is an album ROM rather than a picture FreeImage reads.
inline constexpr std::int32_t kAlbumFormat = -1;

struct PictureEntry {
  std::filesystem::path path;          // as it was added; never changed afterwards
  std::int32_t format = kAlbumFormat;  // an id of album/picture/PictureFormats.h, or kAlbumFormat for an album ROM
  std::int32_t bpp = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t pictureCount = 0;  // album pictures this row contributes
  bool allowLarge = false;        // the person said yes to taking this very large picture

  bool IsAlbum() const { return format == kAlbumFormat; }
};

// The row as a build reads it.
album::BuildItem BuildItemOf(const PictureEntry& entry);

// The kind of an entry as the "Type" column and the info panel name it.
const char* TypeText(std::int32_t format);

// The list's text for a path: its file name, upper-cased.
std::string RowText(const std::filesystem::path& path);

}  // namespace picturelist

// The rows a build walks: what each holds, and the list that gives them in album order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "album/format/AlbumLayout.h"

namespace album {

// A picture to convert, or an earlier album whose pictures are copied as they are.
enum class BuildItemKind { Picture, Album };

struct BuildItem {
  std::filesystem::path path;
  BuildItemKind kind = BuildItemKind::Album;
  std::int32_t format = -1;  // a picture's id in album/picture/PictureFormats.h
  std::int32_t pictureCount = 0;
  bool allowLarge = false;  // the person took this picture although it is very large

  bool IsAlbum() const { return kind == BuildItemKind::Album; }
};

// The list a build walks, row by row, in album order.
class BuildList {
 public:
  virtual ~BuildList() = default;
  virtual std::int32_t RowCount() const = 0;
  virtual BuildItem Row(std::int32_t row) const = 0;
  // The counting pass has read the row's picture count afresh.
  virtual void SetPictureCount(std::int32_t row, std::int32_t count) = 0;
};

}  // namespace album

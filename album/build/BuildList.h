// The rows a build walks: what each holds, and the list that gives them in album order.
#pragma once

#include <cstdint>
#include <string>

#include "album/format/AlbumLayout.h"

namespace album {

struct BuildItem {
  std::string path;
  std::int32_t format = kAlbumFormat;  // FreeImage format of a picture, or kAlbumFormat
  std::int32_t pictureCount = 0;
  bool allowLarge = false;  // the person took this picture although it is very large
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

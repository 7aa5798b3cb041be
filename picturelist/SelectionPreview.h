// The preview of one selected row: the picture itself, or an album's first sixteen thumbnails.
#pragma once

#include <cstdint>
#include <optional>

#include "album/base/FreeImageBitmap.h"
#include "album/format/ViewerImage.h"
#include "picturelist/PictureEntry.h"
#include "picturelist/SelectionInfo.h"

namespace picturelist {

inline constexpr std::int32_t kAlbumSheetWidth = 240;
inline constexpr std::int32_t kAlbumSheetHeight = 148;  // four strips of 37 rows

// A 32-bit bitmap whose first row in memory is the top row, or null when the file no longer
// gives one. Refreshes the entry from the file: size and depth of a picture, count and depth
// (8) of an album. With `reducedTo`, a picture may come smaller, its longer side no shorter
// than that (see album::DecodeOptions).
album::FreeImageBitmap PreparePreviewBitmap(PictureEntry& entry, const album::ViewerImage& viewer,
                                            std::int32_t reducedTo = 0);

struct ScaledPreview {
  PreviewPlacement placement;
  album::FreeImageBitmap bitmap;  // placement.width x placement.height, 32-bit, top row first; null if
                                  // a side came out as 0 (the area is then only filled black)
};

// The prepared bitmap scaled with the box filter into an area of the given size.
ScaledPreview ScalePreview(FIBITMAP* prepared, std::int32_t areaWidth, std::int32_t areaHeight);

}  // namespace picturelist

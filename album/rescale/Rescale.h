// Rescaling 24- and 32-bit bitmaps to exactly the bytes FreeImage_Rescale gives, in a fraction
// of its time: the same weights, passes, sums and rounding, summed for several pixels at once.
// The source may be read turned and cut, so that no turned or cut copy has to be made first.
#pragma once

#include <FreeImage.h>

#include <cstdint>

#include "album/base/FreeImageBitmap.h"

namespace album {

// What a rescale reads: a bitmap, optionally seen turned a quarter counter-clockwise (as
// FreeImage_Rotate(bitmap, 90.0, nullptr) shows it), of which the rows [top, bottom) and the
// columns [left, right) are kept, counted from the top left of the (turned) picture. bottom < 0
// keeps every row, right < 0 every column.
struct RescaleSource {
  FIBITMAP* bitmap = nullptr;
  bool quarterTurn = false;
  std::int32_t top = 0;
  std::int32_t bottom = -1;
  std::int32_t left = 0;
  std::int32_t right = -1;
};

// Width and height of the picture a source shows (turned and cut).
std::int32_t SourceWidth(const RescaleSource& source);
std::int32_t SourceHeight(const RescaleSource& source);

// The bytes of FreeImage_Rescale(picture the source shows, width, height, filter). Standard
// 24- and 32-bit bitmaps with FILTER_BOX or FILTER_LANCZOS3 are rescaled here, spreading the
// rows over up to `threads` threads; anything else goes to FreeImage itself. Null where
// FreeImage would give no image, or when the source rows are out of range.
[[nodiscard]] FreeImageBitmap Rescale(const RescaleSource& source, std::int32_t width, std::int32_t height,
                                      FREE_IMAGE_FILTER filter, unsigned threads = 1);

// True when Rescale does the work itself rather than handing it to FreeImage.
bool RescalesNatively(FIBITMAP* bitmap, FREE_IMAGE_FILTER filter);

}  // namespace album

// Where a picture lands on a screen of a given size: which part of it is kept and how large it
// is drawn. The record's and the thumbnail's shapes follow the same rule.
#pragma once

#include <cstdint>

#include "album/convert/ConversionSettings.h"

namespace album {

struct ShapePlan {
  // The kept part of the picture, in pixels from its top left corner: [left, right) x [top, bottom).
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  // The size the kept part is scaled to, centred on a black target of the full size.
  std::int32_t placedWidth = 0, placedHeight = 0;
  bool crops() const { return top != 0 || left != 0; }
};

// The classic crop of a w x h picture: rows [top, bottom) are kept of what is taller than 3:2.
struct CropBand {
  std::int32_t top = 0;
  std::int32_t bottom = 0;
  bool crops = false;
};
CropBand ComputeCropBand(std::int32_t width, std::int32_t height);

// The plan for a width x height picture on a targetWidth x targetHeight screen. Classic and fill
// crop to the screen's 3:2 (classic only what is taller); fit keeps everything.
ShapePlan PlanShape(PictureShape shape, std::int32_t width, std::int32_t height, std::int32_t targetWidth,
                    std::int32_t targetHeight);

}  // namespace album

#include "album/convert/ScreenShape.h"

#include <algorithm>

#include "album/format/AlbumLayout.h"

namespace album {

CropBand ComputeCropBand(std::int32_t width, std::int32_t height) {
  // In 64 bits: width x 160 overflows 32 bits from 13.4 million pixels wide. At least one row:
  // a picture one pixel wide keeps its middle row rather than nothing.
  const std::int64_t band = std::max<std::int64_t>(1, (std::int64_t{width} * kScreenHeight) / kScreenWidth);
  if (band >= height) return {0, height, false};
  const auto top = static_cast<std::int32_t>((height - band) / 2);
  return {top, height - top, true};
}

ShapePlan PlanShape(PictureShape shape, std::int32_t width, std::int32_t height, std::int32_t targetWidth,
                    std::int32_t targetHeight) {
  ShapePlan plan{0, 0, width, height, targetWidth, targetHeight};
  const std::int64_t w = width, h = height;
  if (shape == PictureShape::Fit) {
    // Scaled by the smaller of the two ratios, never below one pixel.
    if (w * targetHeight >= h * targetWidth)
      plan.placedHeight = static_cast<std::int32_t>(std::max<std::int64_t>(1, (h * targetWidth + w / 2) / w));
    else
      plan.placedWidth = static_cast<std::int32_t>(std::max<std::int64_t>(1, (w * targetHeight + h / 2) / h));
    return plan;
  }
  // Both cropping shapes keep the screen's 3:2, whatever the target: the thumbnail shows what the
  // record shows.
  if (const CropBand band = ComputeCropBand(width, height); band.crops) {
    plan.top = band.top;
    plan.bottom = band.bottom;
  } else if (shape == PictureShape::Fill) {
    const std::int64_t keep = std::max<std::int64_t>(1, h * kScreenWidth / kScreenHeight);
    if (keep < w) {
      plan.left = static_cast<std::int32_t>((w - keep) / 2);
      plan.right = width - plan.left;
    }
  }
  return plan;
}

}  // namespace album

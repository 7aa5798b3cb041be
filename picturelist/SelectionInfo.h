// The "File Infos" text for the selection, and where the preview is drawn.
#pragma once

#include <cstdint>
#include <string>

#include "picturelist/PictureEntry.h"

namespace picturelist {

inline constexpr std::size_t kShownPathLength = 128;

// No entry: "< No Picture Selected >" or, with several rows selected, "< More than one ... >".
std::string SelectionInfoText(const PictureEntry* entry, bool severalSelected);

// A path longer than 128 characters as "..." and its last 125 characters.
std::string ShortenedPath(const std::string& path);

struct PreviewPlacement {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The picture at the largest size that fits the area with its proportions kept (both sides
// scaled by one factor), centred. Always inside the area; empty for an empty picture or area.
PreviewPlacement ComputePreviewPlacement(std::int32_t imageWidth, std::int32_t imageHeight, std::int32_t areaWidth,
                                         std::int32_t areaHeight);

}  // namespace picturelist

#include "picturelist/SelectionInfo.h"

#include "album/base/TextFormat.h"
#include "album/base/Utf8.h"

namespace picturelist {

std::string ShortenedPath(const std::string& path) {
  // Characters, not bytes: a UTF-8 character is never cut in half.
  std::size_t characters = 0;
  for (const char c : path) characters += album::ContinuesACharacter(c) ? 0 : 1;
  if (characters <= kShownPathLength) return path;
  // Three characters go to the dots. A path of 200 characters keeps its last 125, so the result is
  // again 128 long.
  std::size_t keep = kShownPathLength - 3;
  std::size_t start = path.size();
  while (keep > 0 && start > 0) {
    --start;
    // Only a character's first byte lowers keep, so the walk back ends on a first byte and the cut
    // falls between characters.
    if (!album::ContinuesACharacter(path[start])) --keep;
  }
  return "..." + path.substr(start);
}

std::string SelectionInfoText(const PictureEntry* entry, bool severalSelected) {
  if (!entry) return severalSelected ? "\n\n< More than one Picture Selected >" : "\n\n< No Picture Selected >";
  const std::string shown = ShortenedPath(entry->path);
  if (entry->IsAlbum())
    return album::FormatText("Path : %s\n# of Pictures : %ld\nFormat : %s", shown.c_str(),
                             static_cast<long>(entry->pictureCount), "256 Colors");
  return album::FormatText("Path : %s\nSize : %ld x %ld\nBpp : %ld\nFormat : %s", shown.c_str(),
                           static_cast<long>(entry->width), static_cast<long>(entry->height),
                           static_cast<long>(entry->bpp), TypeText(entry->format));
}

PreviewPlacement ComputePreviewPlacement(std::int32_t imageWidth, std::int32_t imageHeight, std::int32_t areaWidth,
                                         std::int32_t areaHeight) {
  // One factor for both sides, the smaller of the two that fit: the picture keeps its shape
  // in an area of any shape (a circle stays round), and lies centred inside it. 64-bit
  // products, so that a 45 MP picture in a wide area cannot overflow.
  PreviewPlacement placement;
  if (imageWidth <= 0 || imageHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return placement;
  const std::int64_t iw = imageWidth, ih = imageHeight, aw = areaWidth, ah = areaHeight;
  if (iw * ah >= ih * aw) {  // the width is the side that fits
    placement.width = areaWidth;
    placement.height = static_cast<std::int32_t>(ih * aw / iw);
  } else {
    placement.height = areaHeight;
    placement.width = static_cast<std::int32_t>(iw * ah / ih);
  }
  placement.x = (areaWidth - placement.width) / 2;
  placement.y = (areaHeight - placement.height) / 2;
  return placement;
}

}  // namespace picturelist

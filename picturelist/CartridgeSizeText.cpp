/*
 * Looks up the display text of a cartridge size; the range test precedes the array access, so -1
 * or a too-large index reads entry 0.
 */
#include "picturelist/CartridgeSizeText.h"

#include <array>

#include "album/format/AlbumLayout.h"

namespace picturelist {

namespace {
constexpr std::array<std::string_view, album::kCartridgeSizeCount> kSizeTexts = {
    "2MB (16Mb)", "4MB (32Mb)", "8MB (64Mb)", "16MB (128Mb)", "32MB (256Mb)",
};
}  // namespace

std::string_view CartridgeSizeText(int sizeIndex) {
  return kSizeTexts[(sizeIndex >= 0 && sizeIndex < album::kCartridgeSizeCount) ? sizeIndex : 0];
}

}  // namespace picturelist

// How the cartridge sizes are named where the person picks one or reads of one.
#pragma once

#include <string_view>

namespace picturelist {

// The text of a cartridge size (album::CartridgeSizeBytes' index 0..4), e.g. "32MB (256Mb)";
// anything else is named as size 0.
std::string_view CartridgeSizeText(int sizeIndex);

}  // namespace picturelist

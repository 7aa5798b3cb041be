// Deciding what a path is: a picture FreeImage decodes, or an album ROM for our viewer.
#pragma once

#include "PictureEntry.h"
#include "album/BuildProgress.h"
#include "album/ViewerImage.h"

namespace picturelist {

inline constexpr std::int32_t kLargePictureSide = 8192;

// Fills the entry from its path. True means the entry belongs on the list. A picture wider
// or higher than 8192 pixels is accepted only if the person says yes.
bool ProbePictureEntry(PictureEntry& entry, const album::ViewerImage& viewer, album::Prompter& prompter);

}  // namespace picturelist

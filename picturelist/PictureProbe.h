// Deciding what a path is: a picture we decode, or an album ROM for our viewer.
#pragma once

#include <filesystem>

#include "album/build/Prompter.h"
#include "album/decode/PictureDecode.h"
#include "album/format/ViewerImage.h"
#include "picturelist/PictureEntry.h"

namespace picturelist {

inline constexpr std::int32_t kLargePictureSide = album::kLargePictureSide;

struct ExaminedPicture {
  PictureEntry entry;
  // Read for a picture (a large one if album::IsLargePicture of the entry's size) and for an
  // album for this viewer; NotAPicture for what is neither.
  album::PictureFileStatus status = album::PictureFileStatus::NotAPicture;
  // Why it is not taken, for a person, where there is more to say: the header's reason
  // (NotReadableHere: "HEIC: cannot be read on this machine (...)"; OutOfResources: what ran out),
  // an album cut short.
  std::string reason;
};
// A new entry for the path, filled from the file's header (no pixels are decoded), asking
// nobody; safe to run on any thread.
ExaminedPicture ExaminePath(const std::filesystem::path& path, const album::ViewerImage& viewer);

// The person's part of probing: the large-picture question. A yes is kept in the entry so
// that the build takes the picture too. True: the entry belongs on the list.
bool DecideProbe(PictureEntry& entry, album::PictureFileStatus status, album::Prompter& prompter);

// Fills the entry from its path. True means the entry belongs on the list. A picture wider
// or higher than 8192 pixels is accepted only if the person says yes.
bool ProbePictureEntry(PictureEntry& entry, const album::ViewerImage& viewer, album::Prompter& prompter);

}  // namespace picturelist

// Deciding what a path is: a picture we decode, or an album ROM for our viewer.
#pragma once

#include <filesystem>

#include "PictureEntry.h"
#include "album/build/Prompter.h"
#include "album/decode/PictureDecode.h"
#include "album/format/ViewerImage.h"

namespace picturelist {

inline constexpr std::int32_t kLargePictureSide = album::kLargePictureSide;

enum class ProbeVerdict {
  Rejected,    // neither a picture nor an album for this viewer
  Unreadable,  // not a regular file, not readable, or a picture that does not decode
  Accepted,
  LargePicture,      // a picture wider or higher than 8192 pixels: the person decides
  ReaderFailed,      // the format's reader crashed or ran out of time on it
  TooLargeToDecode,  // its reader needed more memory than a picture of its size may take
  NotReadableHere,   // a picture format this machine's decoders cannot read
};

struct ExaminedPicture {
  PictureEntry entry;
  ProbeVerdict verdict = ProbeVerdict::Rejected;
  std::string reason;  // NotReadableHere: "HEIC: cannot be read on this machine (...)"
};
// A new entry for the path, filled from the file's header (no pixels are decoded), asking
// nobody; safe to run on any thread.
ExaminedPicture ExaminePath(const std::filesystem::path& path, const album::ViewerImage& viewer);

// The person's part of probing: the large-picture question. A yes is kept in the entry so
// that the build takes the picture too.
bool DecideProbe(PictureEntry& entry, ProbeVerdict verdict, album::Prompter& prompter);

// Fills the entry from its path. True means the entry belongs on the list. A picture wider
// or higher than 8192 pixels is accepted only if the person says yes.
bool ProbePictureEntry(PictureEntry& entry, const album::ViewerImage& viewer, album::Prompter& prompter);

}  // namespace picturelist

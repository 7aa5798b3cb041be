// What became of a picture file: the one status from the picture reader's answer (where it is
// this enum's value, checked on arrival) through the decoded picture and its header to the
// picture list's outcomes and the command line. Where a status comes with words for a person,
// they are in the `reason` beside it; what a decoder found wrong in the file is in `damage`.
#pragma once

#include <cstdint>

namespace album {

enum class PictureFileStatus : std::int32_t {
  Read = 1,              // the header (or for DecodePicture the whole picture) was read
  NotARegularFile = 2,   // missing, a folder, a pipe or a device: never opened for reading
  NotAPicture = 3,       // no format FreeImage reads claims it, by content or by name
  Unreadable = 4,        // a picture format, but its header (or pixels) could not be read
  TooLarge = 5,          // wider or higher than kLargePictureSide and not allowed
  ReaderFailed = 6,      // the format's reader crashed, ran out of time or gave nonsense
  TooLargeToDecode = 7,  // more pixels than any picture is decoded with, or its reader needed
                         // more memory than a picture of its size may take
  OutOfResources = 8,    // this machine ran out of memory, descriptors or processes: no
                         // picture can be read now (SystemErrors.h)
  NotReadableHere = 9,   // a format known by its header that this machine's decoders cannot read
  ReaderMissing = 10,    // the picture reader program is not where the programs look for it
};

// What a picture reader may answer of a picture; any other value from one is no answer.
inline constexpr bool ReaderMayAnswer(PictureFileStatus status) {
  switch (status) {
    case PictureFileStatus::Read:
    case PictureFileStatus::Unreadable:
    case PictureFileStatus::TooLarge:
    case PictureFileStatus::TooLargeToDecode:
    case PictureFileStatus::OutOfResources:
    case PictureFileStatus::NotReadableHere: return true;
    default: return false;
  }
}

}  // namespace album

// Writing a whole album ROM from an ordered list of pictures and earlier albums.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "album/build/BuildList.h"
#include "album/build/BuildProgress.h"
#include "album/build/Prompter.h"
#include "album/format/AlbumLayout.h"
#include "album/format/Captions.h"
#include "album/format/ViewerImage.h"

namespace album {

struct LeftOutPicture {
  std::string path;
  std::string reason;
};

enum class BuildOutcome {
  Written,              // the album reached the destination
  OverCapacity,         // more pictures than the cartridge holds; nothing written
  TemporaryFileFailed,  // no new file can be made beside the destination; nothing converted
  Stopped,              // the progress went away (the person stopped the build)
  OutOfMemory,          // no memory for the thumbnail area or the build itself
  NothingConverted,     // not one row gave a picture: an empty album is nobody's album
  WriteFailed,          // writing the temporary file failed (a full disk, say)
  CopyFailed,           // the finished album could not be put in the destination's place
  ResourceExhausted,    // memory, open files or processes ran out while reading a row; nothing written
  ReaderMissing,        // the picture reader program is nowhere the programs know; nothing converted
};

struct BuildReport {
  BuildOutcome outcome = BuildOutcome::Written;
  std::int32_t counted = 0;             // pictures counted before writing
  std::int32_t written = 0;             // picture records in the album
  std::vector<LeftOutPicture> leftOut;  // rows that gave no record although they were on the list
  std::vector<LeftOutPicture> damaged;  // pictures taken as far as their damaged files decode
  std::string detail;                   // what the system said about a failure
  bool ok() const { return outcome == BuildOutcome::Written; }
  // Written, with every row of the list in it and none of them damaged.
  bool complete() const { return ok() && leftOut.empty() && damaged.empty(); }
};

// Counting pass: album rows by their stored counts, picture rows as 1, missing files as 0.
std::int32_t CountAlbumPictures(BuildList& list, const ViewerImage& viewer);

// What a build says when the list holds more pictures than `capacity`.
void WarnOverCapacity(Prompter& prompter, std::int32_t capacity);

struct BodyResult {
  BuildOutcome outcome = BuildOutcome::Written;  // Written, Stopped, OutOfMemory or ResourceExhausted
  std::string detail;                            // for ResourceExhausted: what ran out, and where
  std::int32_t written = 0;
  std::vector<LeftOutPicture> leftOut;
  std::vector<LeftOutPicture> damaged;
  std::vector<PictureCaption> captions;  // one for each record, when the progress asks for captions
};

// Writes the picture records of every row and then the thumbnail area (of the records
// actually written). Never places more than total thumbnails.
BodyResult WriteAlbumBody(std::ostream& out, std::int32_t total, BuildList& list, const ViewerImage& viewer,
                          BuildProgress& progress);

// The whole build into a new file beside the destination (see ReplacementFile), which takes
// the destination's place only as a complete album. A destination that cannot be written is
// found before any picture is converted.
BuildReport BuildAlbum(const std::filesystem::path& destination, BuildList& list, const ViewerImage& viewer,
                       std::int32_t capacity, BuildProgress& progress, Prompter& prompter);

// One line for a person: what happened, and for a failure, why.
std::string DescribeBuild(const BuildReport& report);

}  // namespace album

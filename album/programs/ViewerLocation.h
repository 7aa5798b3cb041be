// Where the viewer image is looked for, in order: the working directory, $ZELVIK_VIEWER, the
// data folder installed beside the programs (bin/../share/zelvik-album-viewer), then the
// program's own folder (the build folder, where viewer.bin is made), so that an install under
// any prefix and the build tree's programs find their viewer from whatever folder they start in.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "album/format/ViewerImage.h"

namespace album {

inline constexpr const char* kViewerVariable = "ZELVIK_VIEWER";

// The places to look at, in order. `variable` is the value of $ZELVIK_VIEWER (null or empty
// when unset); `program` is the running program's own file.
[[nodiscard]] std::vector<std::filesystem::path> ViewerPlaces(const std::filesystem::path& workingDirectory,
                                                              const char* variable,
                                                              const std::filesystem::path& program);

// ViewerPlaces for this process: its working directory, environment and /proc/self/exe.
[[nodiscard]] std::vector<std::filesystem::path> ViewerPlaces();

// A file that is there but cannot head an album, and why.
struct ViewerRefusal {
  std::filesystem::path place;
  std::string reason;  // "its header is wrong (...)", "it is empty", ...
};

// "viewer.bin in /x is not a viewer program: its header is wrong (...)"
[[nodiscard]] std::string DescribeRefusal(const ViewerRefusal& refusal);

struct ViewerSearch {
  ViewerLoadResult loaded;                    // NotOpened when no place gave a viewer
  std::filesystem::path file;                 // the place it was read from; empty when none
  std::vector<std::filesystem::path> places;  // every place looked at, in order
  std::vector<ViewerRefusal> skipped;         // places found only by looking and refused, in order
  std::optional<ViewerRefusal> refused;       // the named place, when it is missing or refused
  bool ok() const { return loaded.ok() && !refused; }
};

// Reads and checks the places in order; the first viewer program wins. A place found only by
// looking that fails is skipped (and told in `skipped`); the `named` place, which the person
// chose, ends the search when it fails, missing included.
[[nodiscard]] ViewerSearch FindViewerImage(std::vector<std::filesystem::path> places,
                                           const std::filesystem::path& named = {});
// This process's places, $ZELVIK_VIEWER named.
[[nodiscard]] ViewerSearch FindViewerImage();
// One file the person named (--viewer, a chosen viewer): read and checked, nothing else.
[[nodiscard]] ViewerSearch LoadNamedViewer(const std::filesystem::path& file);

// "  PLACE" lines, one per place, for the messages that say where the viewer was looked for;
// a place that was refused says why: "  PLACE (not a viewer program: REASON)".
[[nodiscard]] std::string ViewerPlacesText(const std::vector<std::filesystem::path>& places,
                                           const std::vector<ViewerRefusal>& refusals = {});
// Every place of the search that was there and refused: those skipped, then the named one.
[[nodiscard]] std::vector<ViewerRefusal> ViewerRefusals(const ViewerSearch& search);

}  // namespace album

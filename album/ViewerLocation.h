// Where the viewer image is looked for, in order: the working directory, $ZELVIK_VIEWER, then
// the data folder installed beside the programs (bin/../share/zelvik-album-builder), so that an
// install under any prefix finds its own viewer from whatever folder it is started in.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ViewerImage.h"

namespace album {

inline constexpr const char* kViewerVariable = "ZELVIK_VIEWER";

// The places to look at, in order. `variable` is the value of $ZELVIK_VIEWER (null or empty
// when unset); `program` is the running program's own file.
[[nodiscard]] std::vector<std::filesystem::path> ViewerPlaces(const std::filesystem::path& workingDirectory,
                                                              const char* variable,
                                                              const std::filesystem::path& program);

// ViewerPlaces for this process: its working directory, environment and /proc/self/exe.
[[nodiscard]] std::vector<std::filesystem::path> ViewerPlaces();

struct ViewerSearch {
  ViewerLoadResult loaded;                   // NotOpened when no place could be opened
  std::filesystem::path file;                // the place it was read from; empty when none
  std::vector<std::filesystem::path> places; // every place looked at, in order
};

// Reads the first of `places` that opens as a file. A file that opens but reads short stops
// the search: it is the viewer the person put there, and it is damaged.
[[nodiscard]] ViewerSearch FindViewerImage(std::vector<std::filesystem::path> places);
[[nodiscard]] ViewerSearch FindViewerImage();

// "  PLACE" lines, one per place, for the messages that say where the viewer was looked for.
[[nodiscard]] std::string ViewerPlacesText(const std::vector<std::filesystem::path>& places);

}  // namespace album

/*
 * Builds an ordered list of candidate paths, then tries each until one opens. The search result
 * keeps the whole list, so a failure message can name the places.
 */
#include "ViewerLocation.h"

#include <algorithm>
#include <cstdlib>

#include "album/ProjectInfo.h"

namespace album {

namespace fs = std::filesystem;

std::vector<fs::path> ViewerPlaces(const fs::path& workingDirectory, const char* variable, const fs::path& program) {
  std::vector<fs::path> places;
  // Keeps the first of equal paths, so running from the data folder itself does not list it twice.
  const auto add = [&places](const fs::path& place) {
    if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
  };
  add(workingDirectory / kViewerFileName);
  if (variable && *variable) add(fs::absolute(variable));
  if (!program.empty()) {
    // Normalising works on the text alone: /opt/bin/../share becomes /opt/share, which also lets
    // the duplicate check match it.
    add((program.parent_path() / fs::path(kDataFolderFromPrograms) / kViewerFileName).lexically_normal());
  }
  return places;
}

std::vector<fs::path> ViewerPlaces() {
  std::error_code ec;
  fs::path workingDirectory = fs::current_path(ec);
  if (ec) workingDirectory = ".";
  // The kernel names the program's real file: a link to it from another bin folder still
  // leads to the data installed with the program.
  fs::path program = fs::read_symlink("/proc/self/exe", ec);
  // An empty program path drops the installed place from the list; the other places are still
  // tried.
  if (ec) program.clear();
  return ViewerPlaces(workingDirectory, std::getenv(kViewerVariable), program);
}

ViewerSearch FindViewerImage(std::vector<fs::path> places) {
  ViewerSearch search;
  search.places = std::move(places);
  for (const fs::path& place : search.places) {
    ViewerLoadResult loaded = ReadViewerImage(place);
    // Only NotOpened moves on. Any other status, a damaged file included, ends the loop and
    // records its place.
    if (loaded.status == ViewerLoadStatus::NotOpened) continue;
    search.loaded = std::move(loaded);
    search.file = place;
    break;
  }
  return search;
}

ViewerSearch FindViewerImage() { return FindViewerImage(ViewerPlaces()); }

std::string ViewerPlacesText(const std::vector<fs::path>& places) {
  std::string text;
  for (const fs::path& place : places) {
    if (!text.empty()) text += '\n';
    text += "  " + place.string();
  }
  return text;
}

}  // namespace album

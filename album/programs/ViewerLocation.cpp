/*
 * Builds an ordered list of places without repeats, then walks it, looking at each, loading it and
 * checking its bytes until one can head an album. A failure at a place nobody named is noted or
 * passed over and the walk goes on; a failure at the named one stops it. The result carries the
 * whole list and the refusals, from which the text functions make messages.
 */
#include "album/programs/ViewerLocation.h"

#include <algorithm>
#include <cstdlib>

#include "album/base/ProjectInfo.h"
#include "album/format/ViewerCheck.h"
#include "album/programs/RunningProgram.h"

namespace album {

namespace fs = std::filesystem;

std::vector<fs::path> ViewerPlaces(const fs::path& workingDirectory, const char* variable, const fs::path& program) {
  std::vector<fs::path> places;
  // Equal paths are kept once, at their earliest position: in /a with the variable naming
  // /a/viewer.bin, the list has that place first and not again.
  const auto add = [&places](const fs::path& place) {
    if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
  };
  add(workingDirectory / kViewerFileName);
  if (variable && *variable) add(fs::absolute(variable));
  if (!program.empty()) {
    add((program.parent_path() / fs::path(kDataFolderFromPrograms) / kViewerFileName).lexically_normal());
    add((program.parent_path() / kViewerFileName).lexically_normal());
  }
  return places;
}

std::vector<fs::path> ViewerPlaces() {
  std::error_code ec;
  fs::path workingDirectory = fs::current_path(ec);
  // Without a current folder the first place becomes relative, ./viewer.bin.
  if (ec) workingDirectory = ".";
  return ViewerPlaces(workingDirectory, std::getenv(kViewerVariable), RunningProgram());
}

namespace {

// Why the loaded file cannot head an album, or nothing.
std::optional<std::string> WhyNotAViewer(const ViewerLoadResult& loaded) {
  switch (loaded.status) {
    case ViewerLoadStatus::Loaded: {
      const ViewerVerdict verdict =
          CheckViewerProgram(std::span<const std::uint8_t>(loaded.image.bytes.data(), loaded.image.rawSize));
      if (verdict.ok) return std::nullopt;
      return verdict.reason;
    }
    case ViewerLoadStatus::NotOpened: return std::string("it cannot be opened");
    case ViewerLoadStatus::ReadShort: return std::string("it could not be read whole");
    case ViewerLoadStatus::TooLarge: return std::string("it is larger than the largest cartridge (32 MB)");
    case ViewerLoadStatus::NotRegular: return std::string("it is not a regular file");
  }
  return std::string("it cannot be read");
}

// Why nothing at the place can be a viewer (nothing there, a folder), or nothing when a
// file is there. Only looked at, never opened.
std::optional<std::string> WhyNothingThere(const fs::path& place) {
  std::error_code ec;
  const fs::file_status status = fs::status(place, ec);
  // A status that cannot be had, as when a parent folder is closed to this user, counts as
  // missing.
  if (ec || !fs::exists(status)) return std::string("there is no such file");
  if (fs::is_directory(status)) return std::string("it is a folder");
  return std::nullopt;
}

}  // namespace

std::string DescribeRefusal(const ViewerRefusal& refusal) {
  // A bare file name has no parent, which would leave the folder blank in the message.
  const fs::path folder = refusal.place.has_parent_path() ? refusal.place.parent_path() : fs::path(".");
  return refusal.place.filename().string() + " in " + folder.string() + " is not a viewer program: " + refusal.reason;
}

ViewerSearch FindViewerImage(std::vector<fs::path> places, const fs::path& named) {
  ViewerSearch search;
  search.places = std::move(places);
  for (const fs::path& place : search.places) {
    // Paths are compared as written, so the named one must be spelled as in the list; two
    // spellings of one file do not match, and its failure would not end the search.
    const bool isNamed = !named.empty() && place == named;
    if (std::optional<std::string> why = WhyNothingThere(place)) {
      if (!isNamed) continue;
      search.refused = ViewerRefusal{place, std::move(*why)};
      // The file is set for a refused place too, so success is told by ok(), not by this field.
      search.file = place;
      break;
    }
    ViewerLoadResult loaded = ReadViewerImage(place);
    if (std::optional<std::string> why = WhyNotAViewer(loaded)) {
      if (!isNamed) {
        search.skipped.push_back({place, std::move(*why)});
        continue;
      }
      search.refused = ViewerRefusal{place, std::move(*why)};
      search.file = place;
      break;
    }
    search.loaded = std::move(loaded);
    search.file = place;
    break;
  }
  return search;
}

ViewerSearch FindViewerImage() {
  const char* variable = std::getenv(kViewerVariable);
  // Made absolute in the same way as in ViewerPlaces(), so that the two compare equal.
  return FindViewerImage(ViewerPlaces(), variable && *variable ? fs::absolute(variable) : fs::path());
}

// With the file as both the only place and the named one, a missing file is refused, not passed
// over silently.
ViewerSearch LoadNamedViewer(const fs::path& file) { return FindViewerImage({file}, file); }

std::string ViewerPlacesText(const std::vector<fs::path>& places, const std::vector<ViewerRefusal>& refusals) {
  std::string text;
  for (const fs::path& place : places) {
    if (!text.empty()) text += '\n';
    text += "  " + place.string();
    const auto refusal =
        std::find_if(refusals.begin(), refusals.end(), [&place](const ViewerRefusal& r) { return r.place == place; });
    if (refusal != refusals.end()) text += " (not a viewer program: " + refusal->reason + ")";
  }
  return text;
}

std::vector<ViewerRefusal> ViewerRefusals(const ViewerSearch& search) {
  std::vector<ViewerRefusal> refusals = search.skipped;
  if (search.refused) refusals.push_back(*search.refused);
  return refusals;
}

}  // namespace album

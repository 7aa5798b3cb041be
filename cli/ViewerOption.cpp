#include "cli/ViewerOption.h"

#include <sys/stat.h>

#include <cerrno>

#include "album/base/TextFormat.h"
#include "album/programs/ViewerLocation.h"
#include "cli/Commands.h"

namespace cli {

std::optional<album::ViewerImage> LoadViewerOption(const std::filesystem::path& file) {
  // A missing file is told as every missing file is.
  if (struct stat status{}; file != album::kViewerFileName && ::stat(file.c_str(), &status) != 0) {
    PrintError("--viewer " + album::ShownName(file.string()) + ": " + CannotAccess(errno));
    return std::nullopt;
  }
  // A file named with --viewer is read as it is; the default name is looked for in every place
  // the viewer may be.
  album::ViewerSearch search = file == album::kViewerFileName ? album::FindViewerImage() : album::LoadNamedViewer(file);
  // A place that only happened to hold something else is passed over, but never silently.
  for (const album::ViewerRefusal& skipped : search.skipped)
    PrintError("warning: " + album::DescribeRefusal(skipped) + "; looking further");
  if (search.refused) {
    PrintError(album::DescribeRefusal(*search.refused));
    return std::nullopt;
  }
  if (search.loaded.ok()) return std::move(search.loaded.image);
  PrintError("cannot find the viewer " + album::ShownName(file.string()) +
             " (the program that heads every album; see --viewer)\n" + "looked in:\n" +
             album::ViewerPlacesText(search.places, search.skipped));
  return std::nullopt;
}

}  // namespace cli

#include "ViewerOption.h"

#include "Commands.h"
#include "album/ViewerLocation.h"

namespace cli {

std::optional<album::ViewerImage> LoadViewerOption(const std::string& file, std::filesystem::path* foundAt) {
  // A file named with --viewer is read as it is; the default name is looked for in every place
  // the viewer may be.
  album::ViewerSearch search = file == album::kViewerFileName
                                   ? album::FindViewerImage()
                                   : album::FindViewerImage({std::filesystem::path(file)});
  switch (search.loaded.status) {
    case album::ViewerLoadStatus::Loaded:
      if (foundAt) *foundAt = search.file;
      return std::move(search.loaded.image);
    case album::ViewerLoadStatus::NotOpened:
      PrintError("cannot find the viewer " + file + " (the program that heads every album; see --viewer)\n" +
                 "looked in:\n" + album::ViewerPlacesText(search.places));
      return std::nullopt;
    case album::ViewerLoadStatus::ReadShort:
      PrintError("could not read the whole of " + search.file.string());
      return std::nullopt;
    case album::ViewerLoadStatus::TooLarge:
      PrintError(file + " is larger than the largest cartridge (32 MB); it cannot be a viewer");
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace cli

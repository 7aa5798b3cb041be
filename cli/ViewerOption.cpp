#include "ViewerOption.h"

#include "Commands.h"

namespace cli {

std::optional<album::ViewerImage> LoadViewerOption(const std::string& file) {
  album::ViewerLoadResult loaded = album::ReadViewerImage(file);
  switch (loaded.status) {
    case album::ViewerLoadStatus::Loaded:
      return std::move(loaded.image);
    case album::ViewerLoadStatus::NotOpened:
      PrintError("File not found : " + file + " (the viewer program that heads every album; see --viewer)");
      return std::nullopt;
    case album::ViewerLoadStatus::ReadShort:
      PrintError("could not read the whole of " + file);
      return std::nullopt;
    case album::ViewerLoadStatus::TooLarge:
      PrintError(file + " is larger than the largest cartridge (32 MB); it cannot be a viewer");
      return std::nullopt;
  }
  return std::nullopt;
}

bool TakeViewerOption(std::vector<std::string>& args, std::string& viewer) {
  for (auto it = args.begin(); it != args.end(); ++it) {
    if (*it != "--viewer") continue;
    if (it + 1 == args.end()) {
      PrintError("option --viewer needs a value");
      return false;
    }
    viewer = *(it + 1);
    args.erase(it, it + 2);
    return true;
  }
  return true;
}

}  // namespace cli

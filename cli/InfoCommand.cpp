#include <cstdio>

#include "CommandLine.h"
#include "Commands.h"
#include "ViewerOption.h"
#include "album/AlbumLayout.h"
#include "album/AlbumReader.h"

namespace cli {

namespace {
constexpr const char* kInfoUsage =
    "usage: zelvik-album info FILE.gba [--viewer FILE]\n"
    "\n"
    "Tells whether FILE.gba is an album for the viewer (default viewer.bin), how many pictures\n"
    "it holds, and how many pictures fit on each cartridge size with that viewer.\n"
    "Exit status 0 for an album, 1 otherwise.\n";
}  // namespace

int RunInfo(const Arguments& given) {
  Arguments args = given;
  std::string viewerFile = album::kViewerFileName;
  if (!TakeViewerOption(args, viewerFile)) return kExitUsage;
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kInfoUsage, stdout);
    return kExitOk;
  }
  if (args.size() != 1 || (!args[0].empty() && args[0][0] == '-')) {
    std::fputs(kInfoUsage, stderr);
    return kExitUsage;
  }
  const std::string& file = args[0];
  const auto viewer = LoadViewerOption(viewerFile);
  if (!viewer) return kExitFailure;

  const auto info = album::ReadAlbumInfo(file, *viewer);
  if (info)
    std::printf("%s: an album for %s with %ld pictures\n", file.c_str(), viewerFile.c_str(),
                static_cast<long>(info->pictureCount));
  else
    std::printf("%s: not an album for %s\n", file.c_str(), viewerFile.c_str());
  std::printf("viewer %s: %lu bytes, album at %lu\n", viewerFile.c_str(), static_cast<unsigned long>(viewer->rawSize),
              static_cast<unsigned long>(viewer->paddedSize));
  for (int size = 0; size < album::kCartridgeSizeCount; ++size) {
    const std::string text(album::CartridgeSizeText(size));
    std::printf("  %-13s %4ld pictures\n", text.c_str(),
                static_cast<long>(album::ComputeCapacity(size, static_cast<std::int32_t>(viewer->paddedSize))));
  }
  return info ? kExitOk : kExitFailure;
}

}  // namespace cli

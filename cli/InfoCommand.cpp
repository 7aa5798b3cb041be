#include <cstdio>

#include "CommandLine.h"
#include "Commands.h"
#include "ViewerOption.h"
#include "album/AlbumLayout.h"
#include "album/AlbumReader.h"
#include "album/TextFormat.h"

namespace cli {

int RunInfo(const Options& options) {
  if (options.operands.size() != 1) return UsageError("info takes one file");
  const std::string& file = options.operands[0];
  if (const std::string why = WhyUnreadable(file); !why.empty()) {
    PrintError(album::ShownName(file) + ": " + why);
    return kExitFailure;
  }
  const auto viewer = LoadViewerOption(options.viewer);
  if (!viewer) return kExitFailure;

  const auto info = album::ReadAlbumInfo(file, *viewer);
  if (info)
    std::printf("%s: an album for %s with %ld pictures\n", file.c_str(), options.viewer.c_str(),
                static_cast<long>(info->pictureCount));
  else
    std::printf("%s: not an album for %s\n", file.c_str(), options.viewer.c_str());
  std::printf("viewer %s: %lu bytes, album at %lu\n", options.viewer.c_str(), static_cast<unsigned long>(viewer->rawSize),
              static_cast<unsigned long>(viewer->paddedSize));
  for (int size = 0; size < album::kCartridgeSizeCount; ++size) {
    const std::string text(album::CartridgeSizeText(size));
    std::printf("  %-13s %4ld pictures\n", text.c_str(),
                static_cast<long>(album::ComputeCapacity(size, static_cast<std::int32_t>(viewer->paddedSize))));
  }
  return info ? kExitOk : kExitFailure;
}

}  // namespace cli

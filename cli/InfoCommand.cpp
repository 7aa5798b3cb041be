#include <cstdio>

#include "CommandLine.h"
#include "Commands.h"
#include "Facts.h"
#include "ViewerOption.h"
#include "album/AlbumLayout.h"
#include "album/AlbumReader.h"
#include "album/TextFormat.h"

namespace cli {

int RunInfo(const Options& options) {
  if (options.operands.size() != 1) return UsageError("info takes one file");
  const std::string& file = options.operands[0];
  if (const std::string why = WhyUnreadable(file); !why.empty()) {
    PrintError(file + ": " + why);
    return kExitFailure;
  }
  std::filesystem::path viewerFile;
  const auto viewer = LoadViewerOption(options.viewer, &viewerFile);
  if (!viewer) return kExitFailure;

  // What info tells, in the order it tells it; a new fact is one more Add.
  const auto info = album::ReadAlbumInfo(file, *viewer);
  Facts facts;
  facts.Add("file", file);
  facts.Add("album", info.has_value(),
            info ? file + ": an album with " + CountOf(info->pictureCount, "picture", "pictures")
                 : file + ": not an album for this viewer");
  facts.Add("pictures", info ? info->pictureCount : 0);
  facts.Add("viewer", viewerFile.string(),
            "viewer " + viewerFile.string() + ": " + CountOf(static_cast<long>(viewer->rawSize), "byte", "bytes") +
                ", album at " + std::to_string(viewer->paddedSize));
  facts.Add("viewer_bytes", viewer->rawSize);
  facts.Add("album_offset", viewer->paddedSize);
  Json capacity = Json::array();
  std::string capacityLines = "pictures that fit on each cartridge size:";
  for (int size = 0; size < album::kCartridgeSizeCount; ++size) {
    const long pictures = album::ComputeCapacity(size, static_cast<std::int32_t>(viewer->paddedSize));
    capacity.push_back({{"megabytes", album::CartridgeSizeBytes(size) / (1024 * 1024)}, {"pictures", pictures}});
    capacityLines += album::FormatText("\n  %-13s %4ld", std::string(album::CartridgeSizeText(size)).c_str(), pictures);
  }
  facts.Add("capacity", std::move(capacity), capacityLines);
  if (options.json)
    facts.PrintJson(stdout);
  else
    facts.PrintText(stdout);
  return info ? kExitOk : kExitFailure;
}

}  // namespace cli

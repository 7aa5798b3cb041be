#include <cstdio>

#include "CommandLine.h"
#include "Commands.h"
#include "album/AlbumInspect.h"
#include "album/AlbumLayout.h"
#include "album/TextFormat.h"
#include "album/ViewerImage.h"

namespace cli {

namespace {

const char* TrailerText(album::AlbumTrailerState state) {
  switch (state) {
    case album::AlbumTrailerState::Missing:
      return "none (an album made before trailers)";
    case album::AlbumTrailerState::Whole:
      return "whole";
    case album::AlbumTrailerState::Damaged:
      return "damaged (it does not agree with the album)";
  }
  return "";
}

std::string HeaderText(const album::CartridgeHeader& header) {
  if (header.valid()) return "valid (logo, complement, entry branch)";
  std::string wrong;
  const auto add = [&wrong](const char* what) { wrong += (wrong.empty() ? "" : ", ") + std::string(what); };
  if (!header.logo) add("logo wrong");
  if (!header.complement) add("complement byte wrong");
  if (!header.branch) add("no entry branch");
  return "not valid (" + wrong + "): the handheld will not start it";
}

}  // namespace

// One fact a line. The album is found through the viewer it carries: no viewer.bin is needed.
int RunInfo(const Options& options) {
  if (options.operands.size() != 1) return UsageError("info takes one file");
  const std::string& file = options.operands[0];
  if (const std::string why = WhyUnreadable(file); !why.empty()) {
    PrintError(album::ShownName(file) + ": " + why);
    return kExitFailure;
  }
  const auto album = album::InspectAlbum(file);
  if (!album) {
    std::printf("%s: not an album for %s\n", file.c_str(), album::kViewerFileName);
    return kExitFailure;
  }
  std::printf("%s: an album for %s with %ld pictures\n", file.c_str(), album::kViewerFileName,
              static_cast<long>(album->pictureCount));
  std::printf("header: %s\n", HeaderText(album->header).c_str());
  std::printf("title: %s\n", album->header.title.c_str());
  std::printf("game code: %s\n", album->header.gameCode.c_str());
  std::printf("save type: %s\n", album->saveType.empty() ? "none found" : album->saveType.c_str());
  std::printf("viewer: %ld bytes, album at %ld\n", static_cast<long>(album->viewerSize),
              static_cast<long>(album->magicOffset));
  if (album->header.ours())
    std::printf("viewer whole: %s\n", album->viewerFault ? ("no, " + *album->viewerFault).c_str() : "yes");
  std::printf("album: %ld bytes\n", static_cast<long>(album->albumLength));
  if (album->cutShort()) {
    std::printf("cut short: yes, the file has %ld bytes of the %ld its %ld pictures need\n",
                static_cast<long>(album->fileSize), static_cast<long>(album->albumEnd()),
                static_cast<long>(album->pictureCount));
  } else {
    std::printf("cut short: no\n");
    std::printf("trailer: %s\n", TrailerText(album->trailer));
    std::printf("padding: %ld bytes\n", static_cast<long>(album->paddingBytes));
    if (album->otherBytesAfter > 0)
      std::printf("other bytes after the album: %ld\n", static_cast<long>(album->otherBytesAfter));
  }
  std::printf("file: %ld bytes\n", static_cast<long>(album->fileSize));
  for (int size = 0; size < album::kCartridgeSizeCount; ++size) {
    const std::string text(album::CartridgeSizeText(size));
    std::printf("  %-13s %4ld pictures\n", text.c_str(),
                static_cast<long>(album::ComputeCapacity(size, static_cast<std::int32_t>(album->magicOffset))));
  }
  return album->sound() ? kExitOk : kExitFailure;
}

}  // namespace cli

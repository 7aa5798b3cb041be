#include <cstdio>
#include <filesystem>

#include "CommandLine.h"
#include "Commands.h"
#include "ViewerOption.h"
#include "album/AlbumLayout.h"
#include "album/AlbumPictures.h"
#include "album/AlbumReader.h"
#include "album/TextFormat.h"

namespace cli {

namespace {
constexpr const char* kExtractUsage =
    "usage: zelvik-album extract FILE.gba DIR [--viewer FILE]\n"
    "\n"
    "Writes each picture of the album as DIR/picture-NNNN.png, as the handheld shows it, and\n"
    "the thumbnail strips as DIR/thumbnails.png.\n";

bool SavePng(FIBITMAP* bitmap, const std::filesystem::path& file) {
  if (bitmap && FreeImage_Save(FIF_PNG, bitmap, file.c_str(), 0)) return true;
  PrintError("could not write " + file.string());
  return false;
}
}  // namespace

int RunExtract(const Arguments& given) {
  Arguments args = given;
  std::string viewerFile = album::kViewerFileName;
  if (!TakeViewerOption(args, viewerFile)) return kExitUsage;
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kExtractUsage, stdout);
    return kExitOk;
  }
  if (args.size() != 2) {
    std::fputs(kExtractUsage, stderr);
    return kExitUsage;
  }
  const album::FreeImageLibrary freeImage;
  const auto viewer = LoadViewerOption(viewerFile);
  if (!viewer) return kExitFailure;

  auto contents = album::AlbumContentReader::Open(args[0], *viewer);
  if (!contents) {
    PrintError(args[0] + ": not an album for " + viewerFile);
    return kExitFailure;
  }
  const std::filesystem::path folder = args[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    PrintError("could not create " + folder.string() + ": " + ec.message());
    return kExitFailure;
  }
  const std::int32_t count = contents->info().pictureCount;
  std::vector<std::uint8_t> record(album::kRecordSize);
  for (std::int32_t i = 0; i < count; ++i) {
    if (!contents->ReadRecord(i, record.data())) {
      PrintError(args[0] + ": could not read picture " + std::to_string(i + 1));
      return kExitFailure;
    }
    const album::FreeImageBitmap picture = album::RecordToBitmap(record.data());
    if (!SavePng(picture.get(), folder / album::FormatText("picture-%04ld.png", static_cast<long>(i + 1))))
      return kExitFailure;
  }
  if (count > 0) {
    const album::FreeImageBitmap sheet = album::ThumbnailsToBitmap(*contents);
    if (!SavePng(sheet.get(), folder / "thumbnails.png")) return kExitFailure;
  }
  std::printf("%ld pictures written to %s\n", static_cast<long>(count), folder.c_str());
  return kExitOk;
}

}  // namespace cli

#include <cstdio>
#include <filesystem>
#include <optional>

#include "CommandLine.h"
#include "Commands.h"
#include "ConsolePrompter.h"
#include "ConsoleProgress.h"
#include "InterruptCleanup.h"
#include "album/AlbumBuild.h"
#include "album/AlbumLayout.h"
#include "album/FreeImageBitmap.h"
#include "album/ViewerImage.h"
#include "picturelist/PictureList.h"
#include "ViewerOption.h"

namespace cli {

namespace {

constexpr const char* kBuildUsage =
    "usage: zelvik-album build -o OUT.gba [--size 2|4|8|16|32] [--no-rotate] [--viewer FILE]\n"
    "                          [--allow-large] INPUT...\n"
    "\n"
    "Builds one album from the inputs, in the order given: picture files, folders (walked with\n"
    "their sub-folders) and albums built earlier.\n"
    "\n"
    "  -o, --output OUT.gba  where to write the album; replaced only by a complete album\n"
    "  --size MB             cartridge size in megabytes: 2, 4, 8, 16 or 32 (default 32)\n"
    "  --no-rotate           keep portrait pictures upright instead of turning them\n"
    "  --viewer FILE         the viewer program that heads the album (default viewer.bin)\n"
    "  --allow-large         take pictures wider or higher than 8192 pixels\n";

struct BuildOptions {
  std::string output;
  int sizeIndex = album::kDefaultCartridgeSizeIndex;
  bool autoRotate = true;
  std::string viewer = album::kViewerFileName;
  bool allowLarge = false;
  std::vector<std::string> inputs;
};

// Gives the options, or the exit status when there is nothing to build.
std::optional<BuildOptions> ParseBuildOptions(const Arguments& args, int& status) {
  BuildOptions options;
  bool onlyInputs = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string* {
      if (i + 1 < args.size()) return &args[++i];
      PrintError("option " + arg + " needs a value");
      return nullptr;
    };
    if (onlyInputs || arg.empty() || arg[0] != '-' || arg == "-") {
      options.inputs.push_back(arg);
    } else if (arg == "--") {
      onlyInputs = true;
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kBuildUsage, stdout);
      status = kExitOk;
      return std::nullopt;
    } else if (arg == "-o" || arg == "--output") {
      const std::string* v = value();
      if (!v) break;
      options.output = *v;
    } else if (arg == "--size") {
      const std::string* v = value();
      if (!v) break;
      options.sizeIndex = -1;
      try {
        std::size_t used = 0;
        const int megabytes = std::stoi(*v, &used);
        if (used == v->size()) options.sizeIndex = album::CartridgeSizeIndexOfMegabytes(megabytes);
      } catch (const std::exception&) {
      }
      if (options.sizeIndex < 0) {
        PrintError("--size takes 2, 4, 8, 16 or 32, not '" + *v + "'");
        status = kExitUsage;
        return std::nullopt;
      }
    } else if (arg == "--no-rotate") {
      options.autoRotate = false;
    } else if (arg == "--viewer") {
      const std::string* v = value();
      if (!v) break;
      options.viewer = *v;
    } else if (arg == "--allow-large") {
      options.allowLarge = true;
    } else {
      PrintError("unknown option " + arg);
      std::fputs(kBuildUsage, stderr);
      status = kExitUsage;
      return std::nullopt;
    }
  }
  if (options.output.empty() || options.inputs.empty()) {
    PrintError(options.output.empty() ? "no output file given (-o OUT.gba)" : "no pictures, folders or albums given");
    std::fputs(kBuildUsage, stderr);
    status = kExitUsage;
    return std::nullopt;
  }
  return options;
}

}  // namespace

int RunBuild(const Arguments& args) {
  int status = kExitUsage;
  const auto options = ParseBuildOptions(args, status);
  if (!options) return status;
  RemoveTemporaryFileOnInterrupt();

  // Every input must be there before anything is added or written.
  for (const std::string& input : options->inputs) {
    std::error_code ec;
    if (!std::filesystem::exists(input, ec)) {
      PrintError("no such file or folder: " + input);
      return kExitFailure;
    }
  }

  // Find out before converting anything whether the album could be saved at all.
  const std::filesystem::path output = options->output;
  const std::filesystem::path outputFolder = output.has_parent_path() ? output.parent_path() : ".";
  if (std::error_code ec; !std::filesystem::is_directory(outputFolder, ec) || std::filesystem::is_directory(output, ec)) {
    PrintError("cannot write " + options->output + ": " +
               (std::filesystem::is_directory(output, ec) ? "it is a folder" : "no such folder " + outputFolder.string()));
    return kExitFailure;
  }

  const album::FreeImageLibrary freeImage;
  const auto viewer = LoadViewerOption(options->viewer);
  if (!viewer) return kExitFailure;

  ConsolePrompter prompter(options->allowLarge ? std::set<std::string>{"Large Picture"} : std::set<std::string>{});
  picturelist::PlainPictureRows rows;
  picturelist::PictureListEvents events;
  picturelist::PictureList list(rows, *viewer, prompter, events);
  list.SetCartridgeSize(options->sizeIndex);

  for (const std::string& input : options->inputs) {
    std::error_code ec;
    const bool folder = std::filesystem::is_directory(input, ec);
    const std::int32_t rowsBefore = rows.Count();
    const int declinedBefore = prompter.declined();
    const std::int32_t goOn =
        list.AddPath(input, folder ? picturelist::DroppedKind::Folder : picturelist::DroppedKind::File);
    if (!folder && goOn != 0 && rows.Count() == rowsBefore)
      PrintError("skipped " + input +
                 (prompter.declined() != declinedBefore ? ": larger than 8192 pixels (--allow-large takes it)"
                                                        : ": not a picture, nor an album for this viewer"));
  }
  if (rows.Count() == 0) {
    PrintError("There is no Picture in your List");
    return kExitFailure;
  }

  ConsoleProgress progress(options->autoRotate);
  const album::BuildReport report =
      album::BuildAlbum(options->output, list, *viewer, list.pictureCapacity(), progress, prompter);
  for (const album::LeftOutPicture& picture : report.leftOut)
    PrintError("left out " + picture.path + ": " + picture.reason);
  PrintError(album::DescribeBuild(report) + (report.ok() ? " to " + options->output : ""));
  return report.ok() ? kExitOk : kExitFailure;
}

}  // namespace cli

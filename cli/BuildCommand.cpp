#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "CommandLine.h"
#include "Commands.h"
#include "ConsolePrompter.h"
#include "ConsoleProgress.h"
#include "InterruptCleanup.h"
#include "ViewerOption.h"
#include "album/AlbumBuild.h"
#include "album/AlbumReader.h"
#include "album/FreeImageBitmap.h"
#include "album/ViewerImage.h"
#include "picturelist/PictureList.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

// The inputs named after the options, then those of --files-from, one per line.
std::optional<std::vector<std::string>> GatherInputs(const Options& options) {
  std::vector<std::string> inputs = options.operands;
  if (options.filesFrom.empty()) return inputs;
  // A pipe is welcome here (a list made on the fly by the shell).
  std::ifstream file;
  if (options.filesFrom != "-") {
    std::error_code ec;
    if (!fs::is_directory(options.filesFrom, ec)) file.open(options.filesFrom);
    if (!file.is_open()) {
      PrintError("cannot read the list " + options.filesFrom);
      return std::nullopt;
    }
  }
  std::istream& in = options.filesFrom == "-" ? std::cin : file;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) inputs.push_back(line);
  }
  return inputs;
}

bool Inside(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  const fs::path parent = fs::weakly_canonical(file, ec).parent_path();
  const fs::path walked = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  return std::mismatch(walked.begin(), walked.end(), parent.begin(), parent.end()).first == walked.end();
}

// Why the album may not be written at the destination, or nothing. An input is never
// destroyed; an album there is replaced, as rebuilding is the usual case; any other file
// only with --force.
std::string RefuseDestination(const std::string& output, const std::vector<std::string>& inputs,
                              const album::ViewerImage& viewer, bool force) {
  std::error_code ec;
  const fs::path outputFolder = fs::path(output).has_parent_path() ? fs::path(output).parent_path() : ".";
  if (fs::is_directory(output, ec)) return "it is a folder";
  if (!fs::is_directory(outputFolder, ec)) return "no such folder " + outputFolder.string();
  struct stat status {};
  if (::stat(output.c_str(), &status) != 0) return {};  // a new file
  for (const std::string& input : inputs)
    if (!fs::is_directory(input, ec) && fs::equivalent(input, output, ec)) return "it is one of the inputs";
  if (!S_ISREG(status.st_mode)) return "it is not a regular file";
  if (album::ReadAlbumInfo(output, viewer)) return {};
  for (const std::string& input : inputs)
    if (fs::is_directory(input, ec) && Inside(output, input))
      return "it lies in the input folder " + input + " and is not an album";
  return force ? std::string() : "it exists and is not an album (--force replaces it)";
}

std::string Reason(const picturelist::PathOutcome& item) {
  std::string reason = item.detail.empty() ? picturelist::DescribeOutcome(item.outcome) : item.detail;
  if (item.outcome == picturelist::AddOutcome::DeclinedTooLarge) reason += " (--allow-large takes it)";
  return reason;
}

}  // namespace

int RunBuild(const Options& options) {
  if (options.output.empty()) return UsageError("no output file given (-o OUT.gba)");
  const auto inputs = GatherInputs(options);
  if (!inputs) return kExitFailure;
  if (inputs->empty()) return UsageError("no pictures, folders or albums given");
  RemoveTemporaryFileOnInterrupt();

  // Every input must be there before anything is added or written.
  for (const std::string& input : *inputs) {
    struct stat status {};
    if (::stat(input.c_str(), &status) != 0) {
      PrintError("no such file or folder: " + input);
      return kExitFailure;
    }
  }

  const album::FreeImageLibrary freeImage;
  const auto viewer = LoadViewerOption(options.viewer);
  if (!viewer) return kExitFailure;
  // Found out before converting anything.
  if (const std::string why = RefuseDestination(options.output, *inputs, *viewer, options.force); !why.empty()) {
    PrintError("cannot write " + options.output + ": " + why);
    return kExitFailure;
  }

  ConsolePrompter prompter(options.allowLarge ? std::set{album::QuestionId::LargePicture} : std::set<album::QuestionId>{},
                           options.verbosity);
  picturelist::PlainPictureRows rows;
  picturelist::PictureListEvents events;
  picturelist::PictureList list(rows, *viewer, prompter, events);
  list.SetCartridgeSize(options.sizeIndex);
  list.SkipFile(options.output);

  std::vector<picturelist::PathToAdd> paths;
  for (const std::string& input : *inputs) {
    std::error_code ec;
    paths.push_back({input, fs::is_directory(input, ec) ? picturelist::DroppedKind::Folder : picturelist::DroppedKind::File});
  }
  const picturelist::AddReport added = list.AddPaths(paths);
  for (const picturelist::PathOutcome& item : added.paths)
    if (item.outcome != picturelist::AddOutcome::Added && item.outcome != picturelist::AddOutcome::BuildDestination)
      PrintError("left out " + item.path + ": " + Reason(item));
  if (rows.Count() == 0) {
    PrintError("There is no Picture in your List");
    return kExitFailure;
  }

  if (!options.conversion.IsClassic() && options.verbosity != Verbosity::Quiet)
    PrintError("pictures made " + album::DescribeSettings(options.conversion));
  ConsoleProgress progress(options.autoRotate, options.conversion, options.verbosity, options.jobs);
  const album::BuildReport report =
      album::BuildAlbum(options.output, list, *viewer, list.pictureCapacity(), progress, prompter);
  for (const album::LeftOutPicture& picture : report.leftOut)
    PrintError("left out " + picture.path + ": " + picture.reason);
  for (const album::LeftOutPicture& picture : report.damaged)
    PrintError("damaged " + picture.path + ": " + picture.reason);
  if (!report.ok()) {
    PrintError(album::DescribeBuild(report));
    return kExitFailure;
  }
  if (options.verbosity != Verbosity::Quiet)
    PrintError(album::DescribeBuild(report) + " to " + options.output);
  const bool everyInput = added.AllAdded() && report.leftOut.empty() && report.damaged.empty();
  return everyInput ? kExitOk : kExitLeftOut;
}

}  // namespace cli

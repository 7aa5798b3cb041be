#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "album/base/FreeImageBitmap.h"
#include "album/base/TextFormat.h"
#include "album/build/AlbumBuild.h"
#include "album/files/FileReplace.h"
#include "album/format/AlbumReader.h"
#include "album/format/Captions.h"
#include "album/format/ViewerImage.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ConsoleProgress.h"
#include "cli/ConsolePrompter.h"
#include "cli/Facts.h"
#include "cli/FilesFrom.h"
#include "cli/InterruptCleanup.h"
#include "cli/ViewerOption.h"
#include "picturelist/PictureList.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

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
// A link the build would not follow, or a file it could not replace in the end, is refused
// here, before anything else and whatever --force says.
std::string RefuseDestination(const fs::path& output, const std::vector<fs::path>& inputs,
                              const album::ViewerImage& viewer, bool force) {
  std::error_code ec;
  const fs::path outputFolder = output.has_parent_path() ? output.parent_path() : ".";
  if (!fs::is_directory(outputFolder, ec)) return "no such folder " + album::ShownName(outputFolder.string());
  fs::path target;
  if (const std::error_code refused = album::ResolveDestination(output, target)) {
    if (refused == std::errc::is_a_directory) return "it is a folder";
    return refused.message();
  }
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0) return {};  // a new file
  for (const fs::path& input : inputs)
    if (!fs::is_directory(input, ec) && fs::equivalent(input, target, ec)) return "it is one of the inputs";
  if (!S_ISREG(status.st_mode)) return "it is not a regular file";
  if (album::ReadAlbumInfo(target, viewer)) return {};
  for (const fs::path& input : inputs)
    if (fs::is_directory(input, ec) && Inside(target, input))
      return "it lies in the input folder " + album::ShownName(input.native()) + " and is not an album";
  return force ? std::string() : "it exists and is not an album (--force replaces it)";
}

std::string Reason(const picturelist::PathOutcome& item) {
  std::string reason = item.reason.empty() ? picturelist::DescribeOutcome(item) : item.reason;
  if (item.outcome == picturelist::AddOutcome::Refused && item.status == album::PictureFileStatus::TooLarge)
    reason += " (--allow-large takes it)";
  return reason;
}

// The usage errors of build's options alone, before any input is looked at; kExitOk for none.
int CheckBuildOptions(const Options& options) {
  if (options.output.empty()) return UsageError("no output file given (-o OUT.gba)");
  // The album is written beside its destination and then put in its place, and its thumbnails
  // go in after the pictures: a pipe can take neither.
  if (options.output == "-")
    return UsageError("an album cannot go to standard output (-o -): name a file (-o ./- for one called '-')");
  if (options.nullSeparated && options.filesFrom.empty()) return UsageError("-0 (--null) goes with --files-from");
  return kExitOk;
}

// Whether every input is there, before anything is added or written; the first missing one is told.
bool InputsThere(const std::vector<fs::path>& inputs) {
  for (const fs::path& input : inputs) {
    struct stat status {};
    if (::stat(input.c_str(), &status) != 0) {
      PrintError(album::ShownName(input.native()) + ": " + CannotAccess(errno));
      return false;
    }
  }
  return true;
}

std::vector<picturelist::PathToAdd> PathsToAdd(const std::vector<fs::path>& inputs) {
  std::vector<picturelist::PathToAdd> paths;
  for (const fs::path& input : inputs) {
    std::error_code ec;
    paths.push_back(
        {input, fs::is_directory(input, ec) ? picturelist::DroppedKind::Folder : picturelist::DroppedKind::File});
  }
  return paths;
}

// Each input left out or damaged, told on stderr as it is known, and kept for --json.
class ToldInputs {
 public:
  void LeftOut(const std::string& path, const std::string& reason) { Tell(leftOut_, "left out", path, reason); }
  void Damaged(const std::string& path, const std::string& reason) { Tell(damaged_, "damaged", path, reason); }
  // The two lists, as the last facts of the report.
  void AddTo(Facts& facts) {
    facts.Add("left_out", std::move(leftOut_));
    facts.Add("damaged", std::move(damaged_));
  }

 private:
  static void Tell(Json& told, const char* what, const std::string& path, const std::string& reason) {
    PrintError(std::string(what) + " " + album::ShownName(path) + ": " + reason);
    told.push_back({{"path", path}, {"reason", reason}});
  }

  Json leftOut_ = Json::array();
  Json damaged_ = Json::array();
};

// The report: as JSON on standard output with --json, and as text on stderr when shown.
void PrintReport(const Facts& facts, const Options& options, bool shown) {
  if (options.json) facts.PrintJson(stdout);
  if (shown) facts.PrintText(stderr, "zelvik-album: ");
}

// Writes the album of the list's pictures, telling what was left out or damaged on the way.
album::BuildReport WriteAlbum(const Options& options, picturelist::PictureList& list, const album::ViewerImage& viewer,
                              ConsolePrompter& prompter, ToldInputs& told) {
  if (!options.conversion.IsClassic() && options.verbosity != Verbosity::Quiet)
    PrintError("pictures made " + album::DescribeSettings(options.conversion));
  ConsoleProgress progress(options.autoRotate, options.conversion, options.verbosity, options.jobs);
  progress.SetPadding(options.padding);
  if (options.captions) progress.SetCaptionsName(album::AlbumNameFor(options.output, options.albumName.value_or("")));
  album::BuildReport report =
      album::BuildAlbum(options.output, list, viewer, list.pictureCapacity(), progress, prompter);
  for (const album::LeftOutPicture& picture : report.leftOut) told.LeftOut(picture.path, picture.reason);
  for (const album::LeftOutPicture& picture : report.damaged) told.Damaged(picture.path, picture.reason);
  return report;
}

}  // namespace

int RunBuild(const Options& options) {
  if (const int status = CheckBuildOptions(options); status != kExitOk) return status;
  const GatheredInputs gathered = GatherInputs(options);
  if (gathered.status != kExitOk) return gathered.status;
  const std::vector<fs::path>& inputs = gathered.inputs;
  if (inputs.empty()) return UsageError("no pictures, folders or albums given");
  RemoveTemporaryFileOnInterrupt();
  if (!InputsThere(inputs)) return kExitFailure;

  const album::FreeImageLibrary freeImage;
  const auto viewer = LoadViewerOption(options.viewer);
  if (!viewer) return kExitFailure;
  // Found out before converting anything.
  if (const std::string why = RefuseDestination(options.output, inputs, *viewer, options.force); !why.empty()) {
    PrintError("cannot write " + album::ShownName(options.output.native()) + ": " + why);
    return kExitFailure;
  }

  ConsolePrompter prompter(
      options.allowLarge ? std::set{album::QuestionId::LargePicture} : std::set<album::QuestionId>{},
      options.verbosity);
  picturelist::PlainPictureRows rows;
  picturelist::PictureListEvents events;
  picturelist::PictureList list(rows, *viewer, prompter, events);
  list.SetCartridgeSize(options.sizeIndex);
  list.SkipFile(options.output);
  ToldInputs told;
  const picturelist::AddReport added = list.AddPaths(PathsToAdd(inputs));
  for (const picturelist::PathOutcome& item : added.paths)
    if (item.outcome != picturelist::AddOutcome::Added && item.outcome != picturelist::AddOutcome::BuildDestination &&
        !picturelist::AddReport::RanOut(item))
      told.LeftOut(item.path, Reason(item));
  Facts facts;
  facts.Add("output", options.output.native());
  const auto nothingWritten = [&](const std::string& why) {
    facts.Add("written", false, why);
    facts.Add("pictures", 0);
    told.AddTo(facts);
    PrintReport(facts, options, true);
    return kExitFailure;
  };
  // Running out while adding is the machine's trouble, as it is in the build: no album is made
  // that lacks a picture for no fault of its own, and the old one stays.
  if (added.RanOutOfResources()) {
    const picturelist::PathOutcome& stopped = added.paths.back();
    return nothingWritten("adding the pictures ran out of resources: " + stopped.reason + " reading " +
                          album::ShownName(stopped.path) + "; nothing was written");
  }
  // A script needs the list of what was left out most when it is everything.
  if (rows.Count() == 0) return nothingWritten("no pictures to put in the album; nothing was written");

  const album::BuildReport report = WriteAlbum(options, list, *viewer, prompter, told);
  const std::string outcome =
      AsClause(album::DescribeBuild(report)) + (report.ok() ? " to " + album::ShownName(options.output.native()) : "");
  facts.Add("written", report.ok(), outcome);
  facts.Add("pictures", report.ok() ? report.written : 0);
  told.AddTo(facts);
  PrintReport(facts, options, !report.ok() || options.verbosity != Verbosity::Quiet);
  if (!report.ok()) return kExitFailure;
  const bool everyInput = added.AllAdded() && report.complete();
  return everyInput ? kExitOk : kExitLeftOut;
}

}  // namespace cli

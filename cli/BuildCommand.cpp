#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "CommandLine.h"
#include "Commands.h"
#include "ConsoleProgress.h"
#include "ConsolePrompter.h"
#include "Facts.h"
#include "InterruptCleanup.h"
#include "ViewerOption.h"
#include "album/base/FreeImageBitmap.h"
#include "album/base/TextFormat.h"
#include "album/build/AlbumBuild.h"
#include "album/files/FileReplace.h"
#include "album/format/AlbumReader.h"
#include "album/format/Captions.h"
#include "album/format/ViewerImage.h"
#include "picturelist/PictureList.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

// Opens the list --files-from names, or says why not. A pipe the shell made (<(find ...)) is
// welcome; a named pipe or a device is refused at once, as opening or reading it could wait
// for ever for a writer that never comes (standard input stays the way to read one).
int OpenList(const std::string& name, std::string& whyNot) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    whyNot = CannotAccess(errno);
    return -1;
  }
  struct stat status {};
  struct statfs filesystem {};
  if (::fstat(fd, &status) != 0 || ::fstatfs(fd, &filesystem) != 0) {
    whyNot = std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    whyNot = "it is a folder";
  } else if (S_ISFIFO(status.st_mode) && filesystem.f_type != PIPEFS_MAGIC) {
    whyNot = "it is a named pipe, which may wait for ever for a writer (give it on standard input: --files-from -)";
  } else if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
    whyNot = "it is a device, not a list of files";
  } else if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) {
    whyNot = "it is not a regular file";
  } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) {
    return fd;
  } else {
    whyNot = std::strerror(errno);
  }
  ::close(fd);
  return -1;
}

// The inputs named after the options, then those of --files-from: one per line, or each ended
// by a NUL with --null (names may hold line ends). Nothing after a usage error or an unreadable list.
struct GatheredInputs {
  std::vector<std::string> inputs;
  int status = kExitOk;
};

GatheredInputs GatherInputs(const Options& options) {
  GatheredInputs gathered{options.operands};
  if (options.filesFrom.empty()) return gathered;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(nullptr, std::fclose);
  if (options.filesFrom != "-") {
    std::string whyNot;
    const int fd = OpenList(options.filesFrom, whyNot);
    if (fd >= 0) file.reset(::fdopen(fd, "r"));
    if (!file) {
      if (fd >= 0) ::close(fd);
      PrintError("--files-from " + album::ShownName(options.filesFrom) + ": " + whyNot);
      gathered.status = kExitFailure;
      return gathered;
    }
  }
  std::FILE* in = file ? file.get() : stdin;
  const int end = options.nullSeparated ? '\0' : '\n';
  char* buffer = nullptr;  // grown by getdelim, freed on every way out
  const std::unique_ptr<char*, void (*)(char**)> freeBuffer(&buffer, [](char** held) { std::free(*held); });
  std::size_t capacity = 0;
  for (ssize_t length; (length = ::getdelim(&buffer, &capacity, end, in)) >= 0;) {
    std::string name(buffer, static_cast<std::size_t>(length));
    if (!name.empty() && name.back() == end) name.pop_back();
    if (!options.nullSeparated) {
      if (!name.empty() && name.back() == '\r') name.pop_back();
      if (name.find('\0') != std::string::npos) {
        // Read as lines, a list made by find -print0 would lose every name but the first.
        gathered.status = UsageError("--files-from " + album::ShownName(options.filesFrom) +
                                     ": the list holds NUL characters: give -0 (--null) to read it");
        return gathered;
      }
    }
    if (!name.empty()) gathered.inputs.push_back(std::move(name));
  }
  return gathered;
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
// A link the build would not follow, or a file it could not replace in the end, is refused
// here, before anything else and whatever --force says.
std::string RefuseDestination(const std::string& output, const std::vector<std::string>& inputs,
                              const album::ViewerImage& viewer, bool force) {
  std::error_code ec;
  const fs::path outputFolder = fs::path(output).has_parent_path() ? fs::path(output).parent_path() : ".";
  if (!fs::is_directory(outputFolder, ec)) return "no such folder " + album::ShownName(outputFolder.string());
  fs::path target;
  if (const std::error_code refused = album::ResolveDestination(output, target)) {
    if (refused == std::errc::is_a_directory) return "it is a folder";
    return refused.message();
  }
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0) return {};  // a new file
  for (const std::string& input : inputs)
    if (!fs::is_directory(input, ec) && fs::equivalent(input, target, ec)) return "it is one of the inputs";
  if (!S_ISREG(status.st_mode)) return "it is not a regular file";
  if (album::ReadAlbumInfo(target, viewer)) return {};
  for (const std::string& input : inputs)
    if (fs::is_directory(input, ec) && Inside(target, input))
      return "it lies in the input folder " + album::ShownName(input) + " and is not an album";
  return force ? std::string() : "it exists and is not an album (--force replaces it)";
}

std::string Reason(const picturelist::PathOutcome& item) {
  std::string reason = item.reason.empty() ? picturelist::DescribeOutcome(item) : item.reason;
  if (item.outcome == picturelist::AddOutcome::Refused && item.status == album::PictureFileStatus::TooLarge)
    reason += " (--allow-large takes it)";
  return reason;
}

}  // namespace

int RunBuild(const Options& options) {
  if (options.output.empty()) return UsageError("no output file given (-o OUT.gba)");
  // The album is written beside its destination and then put in its place, and its thumbnails
  // go in after the pictures: a pipe can take neither.
  if (options.output == "-")
    return UsageError("an album cannot go to standard output (-o -): name a file (-o ./- for one called '-')");
  if (options.nullSeparated && options.filesFrom.empty()) return UsageError("-0 (--null) goes with --files-from");
  const GatheredInputs gathered = GatherInputs(options);
  if (gathered.status != kExitOk) return gathered.status;
  const std::vector<std::string>& inputs = gathered.inputs;
  if (inputs.empty()) return UsageError("no pictures, folders or albums given");
  RemoveTemporaryFileOnInterrupt();

  // Every input must be there before anything is added or written.
  for (const std::string& input : inputs) {
    struct stat status {};
    if (::stat(input.c_str(), &status) != 0) {
      PrintError(album::ShownName(input) + ": " + CannotAccess(errno));
      return kExitFailure;
    }
  }

  const album::FreeImageLibrary freeImage;
  const auto viewer = LoadViewerOption(options.viewer);
  if (!viewer) return kExitFailure;
  // Found out before converting anything.
  if (const std::string why = RefuseDestination(options.output, inputs, *viewer, options.force); !why.empty()) {
    PrintError("cannot write " + album::ShownName(options.output) + ": " + why);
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

  std::vector<picturelist::PathToAdd> paths;
  for (const std::string& input : inputs) {
    std::error_code ec;
    paths.push_back(
        {input, fs::is_directory(input, ec) ? picturelist::DroppedKind::Folder : picturelist::DroppedKind::File});
  }
  // Each input left out or damaged is told on stderr as it is known, and kept for --json.
  Json leftOut = Json::array();
  Json damaged = Json::array();
  const auto tell = [](Json& told, const char* what, const std::string& path, const std::string& reason) {
    PrintError(std::string(what) + " " + album::ShownName(path) + ": " + reason);
    told.push_back({{"path", path}, {"reason", reason}});
  };
  const picturelist::AddReport added = list.AddPaths(paths);
  for (const picturelist::PathOutcome& item : added.paths)
    if (item.outcome != picturelist::AddOutcome::Added && item.outcome != picturelist::AddOutcome::BuildDestination &&
        !picturelist::AddReport::RanOut(item))
      tell(leftOut, "left out", item.path, Reason(item));
  Facts facts;
  facts.Add("output", options.output);
  const auto nothingWritten = [&](const std::string& why) {
    facts.Add("written", false, why);
    facts.Add("pictures", 0);
    facts.Add("left_out", std::move(leftOut));
    facts.Add("damaged", std::move(damaged));
    if (options.json) facts.PrintJson(stdout);
    facts.PrintText(stderr, "zelvik-album: ");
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

  if (!options.conversion.IsClassic() && options.verbosity != Verbosity::Quiet)
    PrintError("pictures made " + album::DescribeSettings(options.conversion));
  ConsoleProgress progress(options.autoRotate, options.conversion, options.verbosity, options.jobs);
  progress.SetPadding(options.padding);
  if (options.captions) progress.SetCaptionsName(album::AlbumNameFor(options.output, options.albumName.value_or("")));
  const album::BuildReport report =
      album::BuildAlbum(options.output, list, *viewer, list.pictureCapacity(), progress, prompter);
  for (const album::LeftOutPicture& picture : report.leftOut) tell(leftOut, "left out", picture.path, picture.reason);
  for (const album::LeftOutPicture& picture : report.damaged) tell(damaged, "damaged", picture.path, picture.reason);

  const std::string outcome =
      AsClause(album::DescribeBuild(report)) + (report.ok() ? " to " + album::ShownName(options.output) : "");
  facts.Add("written", report.ok(), outcome);
  facts.Add("pictures", report.ok() ? report.written : 0);
  facts.Add("left_out", std::move(leftOut));
  facts.Add("damaged", std::move(damaged));
  if (options.json) facts.PrintJson(stdout);
  if (!report.ok() || options.verbosity != Verbosity::Quiet) facts.PrintText(stderr, "zelvik-album: ");
  if (!report.ok()) return kExitFailure;
  const bool everyInput = added.AllAdded() && report.complete();
  return everyInput ? kExitOk : kExitLeftOut;
}

}  // namespace cli

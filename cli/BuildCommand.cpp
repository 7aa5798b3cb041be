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
#include <memory>
#include <filesystem>
#include <optional>

#include "CommandLine.h"
#include "Commands.h"
#include "ConsolePrompter.h"
#include "ConsoleProgress.h"
#include "InterruptCleanup.h"
#include "ViewerOption.h"
#include "album/AlbumBuild.h"
#include "album/AlbumReader.h"
#include "album/FileReplace.h"
#include "album/FreeImageBitmap.h"
#include "album/TextFormat.h"
#include "album/ViewerImage.h"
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
    whyNot = std::strerror(errno);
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

// The inputs named after the options, then those of --files-from, one per line.
std::optional<std::vector<std::string>> GatherInputs(const Options& options) {
  std::vector<std::string> inputs = options.operands;
  if (options.filesFrom.empty()) return inputs;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(nullptr, std::fclose);
  if (options.filesFrom != "-") {
    std::string whyNot;
    const int fd = OpenList(options.filesFrom, whyNot);
    if (fd >= 0) file.reset(::fdopen(fd, "r"));
    if (!file) {
      if (fd >= 0) ::close(fd);
      PrintError("cannot read the list " + album::ShownName(options.filesFrom) + ": " + whyNot);
      return std::nullopt;
    }
  }
  std::FILE* in = file ? file.get() : stdin;
  char* buffer = nullptr;
  std::size_t capacity = 0;
  for (ssize_t length; (length = ::getline(&buffer, &capacity, in)) >= 0;) {
    std::string line(buffer, static_cast<std::size_t>(length));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) inputs.push_back(std::move(line));
  }
  std::free(buffer);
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
      PrintError(errno == ENOENT ? "no such file or folder: " + album::ShownName(input)
                                 : "cannot read " + album::ShownName(input) + ": " + std::strerror(errno));
      return kExitFailure;
    }
  }

  const album::FreeImageLibrary freeImage;
  const auto viewer = LoadViewerOption(options.viewer);
  if (!viewer) return kExitFailure;
  // Found out before converting anything.
  if (const std::string why = RefuseDestination(options.output, *inputs, *viewer, options.force); !why.empty()) {
    PrintError("cannot write " + album::ShownName(options.output) + ": " + why);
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
      PrintError("left out " + album::ShownName(item.path) + ": " + Reason(item));
  if (rows.Count() == 0) {
    PrintError("There is no Picture in your List");
    return kExitFailure;
  }

  if (!options.conversion.IsClassic() && options.verbosity != Verbosity::Quiet)
    PrintError("pictures made " + album::DescribeSettings(options.conversion));
  ConsoleProgress progress(options.autoRotate, options.conversion, options.verbosity, options.jobs);
  progress.SetPadding(options.padding);
  const album::BuildReport report =
      album::BuildAlbum(options.output, list, *viewer, list.pictureCapacity(), progress, prompter);
  for (const album::LeftOutPicture& picture : report.leftOut)
    PrintError("left out " + album::ShownName(picture.path) + ": " + picture.reason);
  for (const album::LeftOutPicture& picture : report.damaged)
    PrintError("damaged " + album::ShownName(picture.path) + ": " + picture.reason);
  if (!report.ok()) {
    PrintError(album::DescribeBuild(report));
    return kExitFailure;
  }
  if (options.verbosity != Verbosity::Quiet)
    PrintError(album::DescribeBuild(report) + " to " + album::ShownName(options.output));
  const bool everyInput = added.AllAdded() && report.leftOut.empty() && report.damaged.empty();
  return everyInput ? kExitOk : kExitLeftOut;
}

}  // namespace cli

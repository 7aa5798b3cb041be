#include "cli/CommandLine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "album/base/ProcessSetup.h"
#include "album/base/ProjectInfo.h"
#include "album/base/TextFormat.h"
#include "album/files/FileReplace.h"
#include "cli/Commands.h"
#include "cli/Options.h"

namespace cli {

std::string AsClause(std::string sentence) {
  if (!sentence.empty() && sentence[0] >= 'A' && sentence[0] <= 'Z')
    sentence[0] = static_cast<char>(sentence[0] - 'A' + 'a');
  return sentence;
}

std::string CountOf(long count, std::string_view singular, std::string_view plural) {
  return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

std::string CannotAccess(int error) {
  return error == ENOENT ? "no such file or folder" : std::string("cannot read it: ") + std::strerror(error);
}

namespace {

std::string WhyUnreadable(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return CannotAccess(errno);
  if (S_ISDIR(status.st_mode)) return "it is a folder";
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return CannotAccess(errno);
  ::close(fd);
  return {};
}

}  // namespace

bool ToldUnreadable(const std::string& file) {
  const std::string why = WhyUnreadable(file);
  if (!why.empty()) PrintError(album::ShownName(file) + ": " + why);
  return !why.empty();
}

namespace {

int RunCommand(const Arguments& words) {
  // Options every command takes may come before its name too (zelvik-album -q build ...).
  const ParsedOptions leading = ParseLeadingOptions(words);
  if (!leading.options) return leading.status;
  const std::vector<std::string>& rest = leading.options->operands;
  if (rest.empty()) return UsageError("no command given");
  Arguments args(words.begin(), words.end() - static_cast<std::ptrdiff_t>(rest.size()));
  args.insert(args.end(), rest.begin() + 1, rest.end());
  const std::string& name = rest.front();
  if (name == "help") {
    // help COMMAND is COMMAND --help.
    if (rest.size() > 2) return UsageError("help takes one command");
    if (rest.size() == 1) {
      PrintHelp(stdout);
      return kExitOk;
    }
    const auto command = FindCommand(rest[1]);
    if (!command) return UnknownCommand(rest[1]);
    PrintCommandHelp(*command, stdout);
    return kExitOk;
  }
  const auto command = FindCommand(name);
  if (!command) return UnknownCommand(name);
  const ParsedOptions parsed = ParseOptions(*command, args);
  if (!parsed.options) return parsed.status;
  switch (*command) {
    case Command::Build: return RunBuild(*parsed.options);
    case Command::Info: return RunInfo(*parsed.options);
    case Command::Extract: return RunExtract(*parsed.options);
  }
  return kExitUsage;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  // A closed pipe (build ... 2>&1 | head -1) or a file-size limit is a write error to report,
  // the work taken back; and a message nobody reads stops nothing.
  album::TakeWriteSignalsAsErrors();
  album::OpenClosedStandardStreams();
  const int status = RunCommand(Arguments(argv + 1, argv + argc));
  // A report that did not reach standard output (a full disk, a closed pipe) is no success,
  // whatever the command did; the album a build wrote stays.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && !std::ferror(stdout)) return status;
  PrintError(error != 0 ? std::string("write error: ") + std::strerror(error) : "write error");
  return kExitFailure;
}

}  // namespace cli

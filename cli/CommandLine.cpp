#include "CommandLine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "Options.h"
#include "Suggest.h"
#include "album/FileReplace.h"
#include "album/ProjectInfo.h"

namespace cli {

std::string AsClause(std::string sentence) {
  if (!sentence.empty() && sentence[0] >= 'A' && sentence[0] <= 'Z')
    sentence[0] = static_cast<char>(sentence[0] - 'A' + 'a');
  return sentence;
}

std::string CountOf(long count, std::string_view singular, std::string_view plural) {
  return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

std::string WhyUnreadable(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0)
    return errno == ENOENT ? "no such file" : std::string("cannot read it: ") + std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return "it is a folder";
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::string("cannot read it: ") + std::strerror(errno);
  ::close(fd);
  return {};
}

int RunCommandLine(int argc, char** argv) {
  // A closed pipe (build ... 2>&1 | head -1) or a file-size limit is a write error to report,
  // the work taken back; and a message nobody reads stops nothing.
  album::TakeWriteSignalsAsErrors();
  album::OpenClosedStandardStreams();
  if (argc < 2) return UsageError("no command given");
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    PrintHelp(stdout);
    return kExitOk;
  }
  if (command == "--version") {
    std::fputs(album::VersionText("zelvik-album").c_str(), stdout);
    return kExitOk;
  }
  const Arguments args(argv + 2, argv + argc);
  using Runner = int (*)(const Options&);
  const struct {
    const char* name;
    Command command;
    Runner run;
  } commands[] = {
      {"build", Command::Build, RunBuild}, {"info", Command::Info, RunInfo}, {"extract", Command::Extract, RunExtract}};
  std::vector<std::string_view> names;
  for (const auto& [name, id, run] : commands) {
    names.push_back(name);
    if (command != name) continue;
    const ParsedOptions parsed = ParseOptions(id, args);
    return parsed.options ? run(*parsed.options) : parsed.status;
  }
  const std::string closest = ClosestWord(command, names);
  return UsageError("unknown command '" + command + "'", closest.empty() ? closest : "'" + closest + "'");
}

}  // namespace cli

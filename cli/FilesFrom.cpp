#include "cli/FilesFrom.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "album/base/LibraryHandle.h"
#include "album/base/TextFormat.h"
#include "cli/Commands.h"

namespace cli {

namespace {

// Opens the list --files-from names, or says why not. A pipe the shell made (<(find ...)) is
// welcome; a named pipe or a device is refused at once, as opening or reading it could wait
// for ever for a writer that never comes (standard input stays the way to read one).
int OpenList(const std::filesystem::path& name, std::string& whyNot) {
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

}  // namespace

GatheredInputs GatherInputs(const Options& options) {
  GatheredInputs gathered{{options.operands.begin(), options.operands.end()}};
  if (options.filesFrom.empty()) return gathered;
  album::LibraryHandle<std::FILE, std::fclose> file;
  if (options.filesFrom != "-") {
    std::string whyNot;
    const int fd = OpenList(options.filesFrom, whyNot);
    if (fd >= 0) file.reset(::fdopen(fd, "r"));
    if (!file) {
      if (fd >= 0) ::close(fd);
      PrintError("--files-from " + album::ShownName(options.filesFrom.native()) + ": " + whyNot);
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
        gathered.status = UsageError("--files-from " + album::ShownName(options.filesFrom.native()) +
                                     ": the list holds NUL characters: give -0 (--null) to read it");
        return gathered;
      }
    }
    if (!name.empty()) gathered.inputs.emplace_back(std::move(name));
  }
  return gathered;
}

}  // namespace cli

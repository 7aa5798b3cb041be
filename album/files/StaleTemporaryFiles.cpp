/*
 * Makes the names of temporary files and removes abandoned ones by reading the same shape back, so
 * a change to the shape must be made on both sides. The sweep goes from cheap tests to strict
 * ones: the name, the file's type and owner, its identity once opened, its lock, then its identity
 * again. A file that fails a test is left alone, and no failure is reported.
 */
#include "album/files/StaleTemporaryFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "album/base/Descriptor.h"
#include "album/base/Utf8.h"
#include "album/files/PosixCalls.h"

namespace album {

namespace fs = std::filesystem;

namespace {

// A number as std::to_string writes it: digits, no leading zero, no sign.
bool WrittenNumber(std::string_view text) {
  // Ten digits hold the largest 32-bit value, 4294967295.
  return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string_view::npos &&
         (text.size() == 1 || text[0] != '0');
}

}  // namespace

std::string TemporaryPrefix(const std::string& name) {
  constexpr std::size_t kMostOfTheName = 200;
  // With ten digits for each number the whole name is at most 1 + 200 + 1 + 10 + 1 + 10 + 5 = 228
  // bytes. A three-byte character starting at byte 199 would be split at 200, so the cut moves
  // back to 199.
  std::size_t length = std::min(name.size(), kMostOfTheName);
  while (length > 0 && length < name.size() && ContinuesACharacter(name[length])) --length;
  return "." + name.substr(0, length) + ".";
}

std::string TemporaryName(const std::string& prefix, pid_t pid, unsigned n) {
  return prefix + std::to_string(pid) + "." + std::to_string(n) + ".part";
}

void RemoveStaleTemporaryFiles(const fs::path& folder, const std::string& prefix) {
  constexpr std::string_view suffix = ".part";
  const Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory) return;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    // The strict length test keeps prefix and suffix from overlapping and leaves something between
    // them.
    if (entry.size() <= prefix.size() + suffix.size() || entry.compare(0, prefix.size(), prefix) != 0 ||
        entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string_view middle =
        std::string_view(entry).substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
    // For a destination "a", ".a.5.12.0.part" belongs to "a.5": its middle "5.12.0" splits into
    // "5" and "12.0", and the second is no number.
    const std::size_t dot = middle.find('.');
    if (dot == std::string_view::npos || !WrittenNumber(middle.substr(0, dot)) ||
        !WrittenNumber(middle.substr(dot + 1)))
      continue;
    struct stat named {};
    if (::fstatat(directory.get(), entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid())
      continue;
    const Descriptor file(
        ::openat(directory.get(), entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!file || ::fstat(file.get(), &opened) != 0 || !SameFile(opened, named)) continue;
    // The lock belongs to the open file, not the process, so a replacement under way in this same
    // process is refused too. Not waiting keeps a live writer from stalling the sweep.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a live writer's, or no lock to tell
    // Still the file examined (not one put in its place since): removed while the lock is held.
    if (::fstatat(directory.get(), entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, named))
      ::unlinkat(directory.get(), entry.c_str(), 0);
  }
}

}  // namespace album

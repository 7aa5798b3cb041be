#include "album/files/FileReplace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <string>

#include "album/files/DescriptorWriteBuffer.h"
#include "album/files/DestinationWalk.h"
#include "album/files/PosixCalls.h"
#include "album/files/StaleTemporaryFiles.h"

namespace album {

namespace fs = std::filesystem;

namespace {

// The one temporary file a signal may have to take away.
// A fixed buffer and a lock-free flag: all a signal handler may touch. One replacement at a time
// is covered; the command line writes one album per run.
static_assert(std::atomic<int>::is_always_lock_free);
constexpr int kFree = 0, kFilling = 1, kHeld = 2;
std::atomic<int> inFlightState{kFree};
char inFlightPath[PATH_MAX];

bool RegisterInFlight(const fs::path& file) {
  const std::string& text = file.native();
  if (text.size() >= sizeof inFlightPath) return false;
  int expected = kFree;
  if (!inFlightState.compare_exchange_strong(expected, kFilling)) return false;
  std::memcpy(inFlightPath, text.c_str(), text.size() + 1);
  inFlightState.store(kHeld);
  return true;
}

void UnregisterInFlight() { inFlightState.store(kFree); }

// The permissions a new file gets here: 0666 less the umask, read without changing it where
// /proc tells it. Without /proc the mask is read by setting it and put back at once; a file
// another thread makes in between is made more private, never less.
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Umask:", 0) == 0) return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  const mode_t mask = ::umask(077);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

struct ReplacementFile::State {
  fs::path target;
  fs::path folder;
  std::string prefix;  // of the temporary file's name
  ReplaceOptions options;
  int fd = -1;
  fs::path temporary;  // empty while the file has no name
  bool registered = false;
  DescriptorWriteBuffer buffer;
  std::ostream out{&buffer};

  void Name(const fs::path& path) {
    temporary = path;
    registered = RegisterInFlight(path);
  }
  void Unname() {
    if (registered) UnregisterInFlight();
    registered = false;
    temporary.clear();
  }
  // Gives the file a fresh hidden name in its folder: for an unnamed file by linking it there.
  std::error_code CreateNamed(bool linkUnnamed) {
    for (unsigned n = 0; n < 100000; ++n) {
      const fs::path candidate = folder / TemporaryName(prefix, ::getpid(), n);
      if (linkUnnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
          Name(candidate);
          return {};
        }
      } else {
        fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
          if (LockedUnderItsName(candidate)) {
            Name(candidate);
            return {};
          }
          ::close(fd);  // a cleanup took it between its making and its locking: try another name
          fd = -1;
          continue;
        }
      }
      if (errno != EEXIST) return LastError();
    }
    return {EEXIST, std::system_category()};
  }
  // The lock that tells other writers' cleanups this file is alive. A cleanup holds it only
  // for the moment it removes a leftover; after waiting for it, the name must still be ours.
  bool LockedUnderItsName(const fs::path& name) const {
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) return true;  // no locks here: no cleanup can take it either
    }
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 && SameFile(opened, named);
  }
  // The finished file under the destination's name: replacing what is there, or only where
  // nothing is.
  std::error_code Place() const {
    if (options.replaceExisting) {
      if (::rename(temporary.c_str(), target.c_str()) != 0) return LastError();
      return {};
    }
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return LastError();
    // A filesystem without that kind of rename: a second name fails the same way if taken.
    if (::link(temporary.c_str(), target.c_str()) != 0) return LastError();
    ::unlink(temporary.c_str());
    return {};
  }
};

ReplacementFile::ReplacementFile() : state_(std::make_unique<State>()) {}

ReplacementFile::~ReplacementFile() { Discard(); }

std::error_code ReplacementFile::Open(const fs::path& destination, const ReplaceOptions& options) {
  Discard();
  State& s = *state_;
  s.options = options;
  if (const std::error_code ec = ResolveDestination(destination, options.followLinks, s.target)) return ec;
  s.folder = s.target.parent_path();
  s.prefix = TemporaryPrefix(s.target.filename().string());
  RemoveStaleTemporaryFiles(s.folder, s.prefix);

  // An unnamed file cannot be left behind by a kill; it is named only when it is complete.
  // Linking it needs /proc; without it, or where the filesystem has none, the file is named.
  if (options.naming == TemporaryNaming::UnnamedWhereOffered && ::access("/proc/self/fd", X_OK) == 0) {
    s.fd = ::open(s.folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (s.fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return LastError();
    if (s.fd >= 0) ::flock(s.fd, LOCK_EX);  // no one else can reach it yet: never waits
  }
  if (s.fd < 0) {
    if (const std::error_code created = s.CreateNamed(false)) return created;
  }
  s.buffer.Attach(s.fd);
  s.out.clear();
  return {};
}

std::ostream& ReplacementFile::stream() { return state_->out; }

bool ReplacementFile::ReadBack(std::uint64_t offset, std::uint8_t* bytes, std::size_t size) {
  State& s = *state_;
  s.out.flush();
  if (s.buffer.error()) return false;
  while (size > 0) {
    const ssize_t got = ::pread(s.fd, bytes, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    offset += static_cast<std::uint64_t>(got);
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

std::error_code ReplacementFile::Truncate(std::uint64_t length) {
  State& s = *state_;
  s.out.flush();
  if (s.buffer.error()) return s.buffer.error();
  if (::ftruncate(s.fd, static_cast<off_t>(length)) != 0) return LastError();
  return {};
}

std::error_code ReplacementFile::Commit() {
  State& s = *state_;
  if (s.fd < 0) return {EBADF, std::system_category()};
  s.out.flush();
  if (s.buffer.error()) return s.buffer.error();
  if (!s.out) return {EIO, std::system_category()};

  // The new album is the builder's own. One that replaces the builder's own file keeps its
  // permissions and group, so a private album stays private; one that replaces another's
  // (root's build over a user's album) never inherits them: given back to that user, or left
  // writable by all, it could be rewritten behind the builder's back. It is a new file with
  // the permissions the umask gives, as any file the builder makes. Never set-id bits: an
  // album is no program.
  mode_t mode = NewFileMode();
  if (struct stat old{}; ::lstat(s.target.c_str(), &old) == 0 && S_ISREG(old.st_mode) && old.st_uid == ::geteuid()) {
    if (::fchown(s.fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // A group the builder is not in: the file keeps the builder's own.
    }
    mode = old.st_mode & 0777;
  }
  if (::fchmod(s.fd, mode) != 0) return LastError();
  if (::fsync(s.fd) != 0) return LastError();
  if (s.temporary.empty()) {
    if (const std::error_code named = s.CreateNamed(true)) return named;
  }
  if (const std::error_code placed = s.Place()) return placed;
  s.Unname();
  ::close(s.fd);
  s.fd = -1;
  // The rename itself reaches the disk with the folder.
  if (const int folder = ::open(s.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

void ReplacementFile::Discard() {
  State& s = *state_;
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  if (!s.temporary.empty()) ::unlink(s.temporary.c_str());
  s.Unname();
}

const fs::path& ReplacementFile::target() const { return state_->target; }

const fs::path& ReplacementFile::temporaryPath() const { return state_->temporary; }

void RemoveTemporaryFileInFlight() noexcept {
  if (inFlightState.load() == kHeld) ::unlink(inFlightPath);
}

}  // namespace album

#include "album/files/FileReplace.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <fstream>
#include <streambuf>
#include <string>

#include "album/base/Utf8.h"

namespace album {

namespace fs = std::filesystem;

namespace {

std::error_code LastError() { return {errno, std::system_category()}; }

// Errors of our own making, where no system error says it as well.
enum class Refusal {
  NotARegularFile = 1,
  SharedFolderLink,
  DanglingLink,
  OthersFileInSharedFolder,
};
class ReplaceCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "replace"; }
  std::string message(int code) const override {
    switch (static_cast<Refusal>(code)) {
      case Refusal::NotARegularFile: return "not a regular file";
      case Refusal::SharedFolderLink:
        return "it is a link in a folder all may write to, made by another user; such a link is not followed";
      case Refusal::DanglingLink: return "it is a link to a file that does not exist; no file is made through it";
      case Refusal::OthersFileInSharedFolder:
        return "it belongs to another user in a folder all may write to, where only they may replace it";
    }
    return "refused";
  }
};
std::error_code Refused(Refusal why) {
  static const ReplaceCategory category;
  return {static_cast<int>(why), category};
}

// A descriptor closed when it goes.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int descriptor) : fd(descriptor) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// --- the one temporary file a signal may have to take away ------------------------------------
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

// --- a seekable output stream over a descriptor, keeping the first write error -----------------
class DescriptorBuffer : public std::streambuf {
 public:
  void Attach(int fd) {
    fd_ = fd;
    error_.clear();
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  const std::error_code& error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!Flush()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    if (count < static_cast<std::streamsize>(buffer_.size())) return std::streambuf::xsputn(data, count);
    if (!Flush() || !WriteAll(data, static_cast<std::size_t>(count))) return 0;
    return count;
  }
  int sync() override { return Flush() ? 0 : -1; }
  pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    if (!Flush()) return pos_type(off_type(-1));
    const int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(fd_, offset, whence);
    if (at < 0) {
      error_ = LastError();
      return pos_type(off_type(-1));
    }
    return pos_type(at);
  }
  pos_type seekpos(pos_type position, std::ios_base::openmode mode) override {
    return seekoff(off_type(position), std::ios_base::beg, mode);
  }

 private:
  bool WriteAll(const char* data, std::size_t size) {
    while (size > 0 && !error_) {
      const ssize_t put = ::write(fd_, data, size);
      if (put < 0) {
        if (errno != EINTR) error_ = LastError();
        continue;
      }
      data += put;
      size -= static_cast<std::size_t>(put);
    }
    return !error_;
  }
  bool Flush() {
    const bool ok = !error_ && WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return ok;
  }

  int fd_ = -1;
  std::array<char, 1 << 16> buffer_{};
  std::error_code error_;
};

// The rule the kernel applies where fs.protected_symlinks is on, applied here whatever the
// setting: in a sticky folder that all may write to, anyone may plant a link, so only a link
// of the caller's own or of the folder's owner is followed.
bool MayFollowLink(const struct stat& link, const struct stat& folder) {
  if (link.st_uid == ::geteuid()) return true;
  if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return folder.st_uid == link.st_uid;
}

// Whether this process may remove or replace other users' files in a sticky folder.
bool MayOverrideOwnership() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> data{};
  if (::syscall(SYS_capget, &header, data.data()) != 0) return ::geteuid() == 0;
  return (data[0].effective & (1u << CAP_FOWNER)) != 0;
}

// Walks the destination one name at a time, as the kernel would, so that each link met, in
// the folders on the way as at the end, is judged in the folder it lies in. followLast false
// takes a link at the end as the name to replace.
std::error_code WalkDestination(const fs::path& destination, bool followLast, fs::path& target, struct stat& entry,
                                bool& exists) {
  std::error_code ec;
  const fs::path start = fs::absolute(destination, ec);
  if (ec) return ec;
  const fs::path relative = start.relative_path();
  std::deque<fs::path> rest(relative.begin(), relative.end());
  fs::path walked = start.root_path();
  bool lastFromLink = false;  // the final name is what a link at the end points at
  int links = 0;
  while (!rest.empty()) {
    const fs::path name = rest.front();
    rest.pop_front();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      walked = walked.parent_path();  // walked holds no link, so its parent is the real one
      continue;
    }
    const fs::path next = walked / name;
    if (::lstat(next.c_str(), &entry) != 0) {
      if (errno != ENOENT || !rest.empty()) return LastError();
      if (lastFromLink) return Refused(Refusal::DanglingLink);
      target = next;  // a new file
      exists = false;
      return {};
    }
    if (S_ISLNK(entry.st_mode) && (followLast || !rest.empty())) {
      struct stat folder {};
      if (::stat(walked.c_str(), &folder) != 0) return LastError();
      if (!MayFollowLink(entry, folder)) return Refused(Refusal::SharedFolderLink);
      if (++links > 40) return {ELOOP, std::system_category()};
      const fs::path link = fs::read_symlink(next, ec);
      if (ec) return ec;
      if (rest.empty()) lastFromLink = true;
      if (link.is_absolute()) walked = link.root_path();
      const fs::path linkRest = link.relative_path();
      rest.insert(rest.begin(), linkRest.begin(), linkRest.end());
      continue;
    }
    if (!rest.empty() && !S_ISDIR(entry.st_mode)) return {ENOTDIR, std::system_category()};
    walked = next;
    if (rest.empty()) {
      if (S_ISDIR(entry.st_mode)) return {EISDIR, std::system_category()};
      if (!S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) return Refused(Refusal::NotARegularFile);
      target = next;
      exists = true;
      return {};
    }
  }
  return {EISDIR, std::system_category()};  // the destination named a folder ("/", "a/..")
}

// What would make the final rename fail, found now rather than after the work: a name the
// folder's filesystem cannot hold, another user's file in a sticky folder.
std::error_code CheckReplaceable(const fs::path& target, const struct stat* existing) {
  const fs::path folderPath = target.parent_path();
  struct stat folder {};
  if (::stat(folderPath.c_str(), &folder) != 0) return LastError();
  const long nameMax = ::pathconf(folderPath.c_str(), _PC_NAME_MAX);
  if (nameMax > 0 && target.filename().native().size() > static_cast<std::size_t>(nameMax))
    return {ENAMETOOLONG, std::system_category()};
  if (existing && (folder.st_mode & S_ISVTX) != 0 && existing->st_uid != ::geteuid() && folder.st_uid != ::geteuid() &&
      !MayOverrideOwnership())
    return Refused(Refusal::OthersFileInSharedFolder);
  return {};
}

std::error_code Resolve(const fs::path& destination, bool followLinks, fs::path& target) {
  if (destination.empty()) return {ENOENT, std::system_category()};
  struct stat entry {};
  bool exists = false;
  if (const std::error_code ec = WalkDestination(destination, followLinks, target, entry, exists)) return ec;
  return CheckReplaceable(target, exists ? &entry : nullptr);
}

// ".NAME." of the temporary files for a destination NAME: cut, at a character's start, so that
// the whole temporary name stays within the 255 bytes a file name may have.
std::string TemporaryPrefix(const std::string& name) {
  constexpr std::size_t kMostOfTheName = 200;
  std::size_t length = std::min(name.size(), kMostOfTheName);
  while (length > 0 && length < name.size() && ContinuesACharacter(name[length])) --length;
  return "." + name.substr(0, length) + ".";
}

std::string TemporaryName(const std::string& prefix, pid_t pid, unsigned n) {
  return prefix + std::to_string(pid) + "." + std::to_string(n) + ".part";
}

// A number as std::to_string writes it: digits, no leading zero, no sign.
bool WrittenNumber(std::string_view text) {
  return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string_view::npos &&
         (text.size() == 1 || text[0] != '0');
}

// A build killed on its way leaves its named temporary file; the next writer of the same
// destination removes it. Only a file that is surely such a leftover goes: a regular file of
// ours, of exactly the shape TemporaryName makes, that no writer holds locked. The lock, not a
// process id, tells a live writer: its id means nothing in another PID namespace sharing the
// folder (a container).
void RemoveStaleTemporaryFiles(const fs::path& folder, const std::string& prefix) {
  constexpr std::string_view suffix = ".part";
  const Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.fd < 0) return;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry.size() <= prefix.size() + suffix.size() || entry.compare(0, prefix.size(), prefix) != 0 ||
        entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string_view middle =
        std::string_view(entry).substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
    const std::size_t dot = middle.find('.');
    if (dot == std::string_view::npos || !WrittenNumber(middle.substr(0, dot)) ||
        !WrittenNumber(middle.substr(dot + 1)))
      continue;
    struct stat named {};
    if (::fstatat(directory.fd, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid())
      continue;
    const Descriptor file(
        ::openat(directory.fd, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (file.fd < 0 || ::fstat(file.fd, &opened) != 0 || !SameFile(opened, named)) continue;
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) continue;  // a live writer's, or no lock to tell
    // Still the file examined (not one put in its place since): removed while the lock is held.
    if (::fstatat(directory.fd, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(opened, named))
      ::unlinkat(directory.fd, entry.c_str(), 0);
  }
}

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
  DescriptorBuffer buffer;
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

std::error_code ResolveDestination(const fs::path& destination, fs::path& target) {
  return Resolve(destination, true, target);
}

std::error_code ReplacementFile::Open(const fs::path& destination, TemporaryNaming naming) {
  ReplaceOptions options;
  options.naming = naming;
  return Open(destination, options);
}

std::error_code ReplacementFile::Open(const fs::path& destination, const ReplaceOptions& options) {
  Discard();
  State& s = *state_;
  s.options = options;
  if (const std::error_code ec = Resolve(destination, options.followLinks, s.target)) return ec;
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

void OpenClosedStandardStreams() {
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is this one, as the lower ones are open.
    ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
}

void TakeWriteSignalsAsErrors() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace album

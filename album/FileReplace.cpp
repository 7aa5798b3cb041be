#include "FileReplace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <streambuf>
#include <string>

namespace album {

namespace fs = std::filesystem;

namespace {

std::error_code LastError() { return {errno, std::system_category()}; }

// Errors of our own making, where no system error says it as well.
class ReplaceCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "replace"; }
  std::string message(int) const override { return "not a regular file"; }
};
std::error_code NotARegularFile() {
  static const ReplaceCategory category;
  return {1, category};
}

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

// The file the destination finally names: links followed, each relative one from its own folder.
std::error_code FollowLinks(fs::path path, fs::path& target) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno != ENOENT) return LastError();
      target = path;  // a new file (or the missing target of a link) is made here
      return {};
    }
    if (S_ISDIR(status.st_mode)) return {EISDIR, std::system_category()};
    if (S_ISREG(status.st_mode)) {
      target = path;
      return {};
    }
    if (!S_ISLNK(status.st_mode)) return NotARegularFile();  // a device or pipe is never replaced
    std::error_code ec;
    const fs::path link = fs::read_symlink(path, ec);
    if (ec) return ec;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return {ELOOP, std::system_category()};
}

std::string TemporaryName(const std::string& name, pid_t pid, unsigned n) {
  return "." + name + "." + std::to_string(pid) + "." + std::to_string(n) + ".part";
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.size() < 12 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A build killed on its way leaves its named temporary file; the next writer of the same
// destination removes those whose process is gone. Other names are never touched.
void RemoveStaleTemporaryFiles(const fs::path& folder, const std::string& name) {
  const std::string prefix = "." + name + ".";
  constexpr std::string_view suffix = ".part";
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry.size() <= prefix.size() + suffix.size() || entry.compare(0, prefix.size(), prefix) != 0 ||
        entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string_view middle =
        std::string_view(entry).substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
    const std::size_t dot = middle.find('.');
    if (dot == std::string_view::npos || !AllDigits(middle.substr(0, dot)) || !AllDigits(middle.substr(dot + 1)))
      continue;
    const long long pid = std::stoll(std::string(middle.substr(0, dot)));
    if (pid <= 1 || pid > INT_MAX || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
    ::unlink(it->path().c_str());
  }
}

// The permissions a new file gets here: 0666 less the umask, read without changing it.
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Umask:", 0) == 0) return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  return 0644;
}

}  // namespace

struct ReplacementFile::State {
  fs::path target;
  fs::path folder;
  std::string name;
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
      const fs::path candidate = folder / TemporaryName(name, ::getpid(), n);
      if (linkUnnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
          Name(candidate);
          return {};
        }
      } else {
        fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
          Name(candidate);
          return {};
        }
      }
      if (errno != EEXIST) return LastError();
    }
    return {EEXIST, std::system_category()};
  }
};

ReplacementFile::ReplacementFile() : state_(std::make_unique<State>()) {}

ReplacementFile::~ReplacementFile() { Discard(); }

std::error_code ReplacementFile::Open(const fs::path& destination, TemporaryNaming naming) {
  Discard();
  State& s = *state_;
  if (destination.empty()) return {ENOENT, std::system_category()};
  if (const std::error_code ec = FollowLinks(destination, s.target)) return ec;
  std::error_code ec;
  s.folder = fs::absolute(s.target.has_parent_path() ? s.target.parent_path() : fs::path("."), ec);
  if (ec) return ec;
  s.name = s.target.filename().string();
  RemoveStaleTemporaryFiles(s.folder, s.name);

  // An unnamed file cannot be left behind by a kill; it is named only when it is complete.
  // Linking it needs /proc; without it, or where the filesystem has none, the file is named.
  if (naming == TemporaryNaming::UnnamedWhereOffered && ::access("/proc/self/fd", X_OK) == 0) {
    s.fd = ::open(s.folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (s.fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return LastError();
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

  // A file being replaced keeps its owner and permissions: a private album stays private.
  mode_t mode = NewFileMode();
  if (struct stat old {}; ::stat(s.target.c_str(), &old) == 0) {
    if (::fchown(s.fd, old.st_uid, old.st_gid) != 0) {
      // Only the owner or the system's administrator may give a file away; it stays ours.
    }
    mode = old.st_mode & 07777;
  }
  if (::fchmod(s.fd, mode) != 0) return LastError();
  if (::fsync(s.fd) != 0) return LastError();
  if (s.temporary.empty()) {
    if (const std::error_code named = s.CreateNamed(true)) return named;
  }
  if (::rename(s.temporary.c_str(), s.target.c_str()) != 0) return LastError();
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

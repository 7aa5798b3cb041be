#include "FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <string>
#include <utility>

namespace album {

namespace {

std::error_code LastError() { return {errno, std::system_category()}; }

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  std::error_code close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? std::error_code{} : LastError();
  }

 private:
  int fd_;
};

std::error_code CopyAll(int from, int to) {
  std::array<char, 1 << 16> buffer;
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got == 0) return {};
    if (got < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      done += put;
    }
  }
}

}  // namespace

std::error_code ReplaceFileWithCopy(const std::filesystem::path& source, const std::filesystem::path& destination) {
  FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) return LastError();

  // A fresh name beside the destination, created with the usual mode for new files.
  const std::filesystem::path folder = destination.has_parent_path() ? destination.parent_path() : ".";
  static std::atomic<unsigned> attempt{0};
  std::filesystem::path partial;
  FileDescriptor out(-1);
  while (!out.valid()) {
    partial = folder / ("." + destination.filename().string() + "." + std::to_string(::getpid()) + "." +
                        std::to_string(attempt++) + ".part");
    out = FileDescriptor(::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!out.valid() && errno != EEXIST) return LastError();
  }

  std::error_code error = CopyAll(in.get(), out.get());
  // A file being replaced keeps its permissions: a private album stays private.
  if (struct stat existing {}; !error && ::stat(destination.c_str(), &existing) == 0 &&
                               ::fchmod(out.get(), existing.st_mode & 07777) != 0)
    error = LastError();
  if (!error && ::fsync(out.get()) != 0) error = LastError();
  if (const std::error_code closed = out.close(); !error) error = closed;
  if (!error && ::rename(partial.c_str(), destination.c_str()) != 0) error = LastError();
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
  }
  return error;
}

}  // namespace album

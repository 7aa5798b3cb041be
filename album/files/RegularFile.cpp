/*
 * Opens a path without blocking, checks what was opened on the descriptor itself, and wraps it as
 * a seekable input stream. The descriptor passes from OpenRegularFile to a RegularFileStream,
 * whose buffer closes it. Reading and seeking share one rule: the descriptor's position is the end
 * of the buffered bytes, so the stream's own position is that less what is not yet taken.
 */
#include "album/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace album {

RegularFileOpening OpenRegularFile(const std::filesystem::path& path) {
  RegularFileOpening opening;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    opening.error = errno;
    // A folder cannot be opened for reading as a file at all.
    opening.notRegular = opening.error == EISDIR;
    return opening;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    opening.error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    opening.notRegular = true;
  } else if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    opening.error = errno;
  } else {
    // The one exit that hands the descriptor out; the other outcomes fall through to the close,
    // with fd still -1.
    opening.fd = fd;
    return opening;
  }
  ::close(fd);
  return opening;
}

DescriptorReadBuffer::~DescriptorReadBuffer() {
  if (fd_ >= 0) ::close(fd_);
}

DescriptorReadBuffer::int_type DescriptorReadBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  ssize_t got;
  do got = ::read(fd_, buffer_.data(), buffer_.size());
  while (got < 0 && errno == EINTR);
  // A read error looks like the end of the file to the stream.
  if (got <= 0) return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
  return traits_type::to_int_type(*gptr());
}

// Large reads go straight into the caller's memory, past what is buffered.
std::streamsize DescriptorReadBuffer::xsgetn(char* data, std::streamsize count) {
  std::streamsize done = std::min<std::streamsize>(count, egptr() - gptr());
  if (done > 0) {
    std::memcpy(data, gptr(), static_cast<std::size_t>(done));
    gbump(static_cast<int>(done));
  }
  // With 100 bytes buffered, a request for 70000 leaves 69900, at least the buffer's 65536, and
  // reads directly; a request for 1000 leaves 900 and refills the buffer through underflow.
  if (count - done < static_cast<std::streamsize>(buffer_.size()))
    return done + std::streambuf::xsgetn(data + done, count - done);
  while (done < count) {
    const ssize_t got = ::read(fd_, data + done, static_cast<std::size_t>(count - done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += got;
  }
  return done;
}

DescriptorReadBuffer::pos_type DescriptorReadBuffer::seekoff(off_type offset, std::ios_base::seekdir dir,
                                                             std::ios_base::openmode) {
  // What is buffered but not yet taken lies before the descriptor's own position.
  if (dir == std::ios_base::cur) offset -= egptr() - gptr();
  // After a first fill of 65536 bytes with 100 taken, a move of 0 from the current place becomes
  // -65436 and lands on 100.
  const int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
  const off_t at = ::lseek(fd_, offset, whence);
  setg(buffer_.data(), buffer_.data(), buffer_.data());
  return at < 0 ? pos_type(off_type(-1)) : pos_type(at);
}

DescriptorReadBuffer::pos_type DescriptorReadBuffer::seekpos(pos_type position, std::ios_base::openmode mode) {
  return seekoff(off_type(position), std::ios_base::beg, mode);
}

// The base is built before buffer_, so it starts with no buffer and gets it here.
RegularFileStream::RegularFileStream(int fd) : std::istream(nullptr), buffer_(fd) { rdbuf(&buffer_); }

std::unique_ptr<RegularFileStream> OpenRegularStream(const std::filesystem::path& path, RegularFileOpening* opening) {
  RegularFileOpening opened = OpenRegularFile(path);
  // The caller's copy shows the same descriptor number, but the stream owns it: the caller must
  // not close it.
  if (opening) *opening = opened;
  if (opened.fd < 0) return nullptr;
  return std::make_unique<RegularFileStream>(opened.fd);
}

}  // namespace album

/*
 * Opens a path without blocking, then checks the descriptor itself and hands it on only if it is a
 * regular file. The stream wrapper takes over that descriptor and closes it.
 */
#include "album/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
    // A reader can tell refusal from failure: here error stays 0, and fd stays -1.
    opening.notRegular = true;
  } else if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    opening.error = errno;
  } else {
    opening.fd = fd;
    return opening;
  }
  ::close(fd);
  return opening;
}

// The base is built before buffer_, so it starts with no buffer; rdbuf() then attaches the
// finished one and clears the bad state a null buffer leaves.
RegularFileStream::RegularFileStream(int fd) : std::istream(nullptr), buffer_(fd, std::ios::in | std::ios::binary) {
  rdbuf(&buffer_);
}

std::unique_ptr<RegularFileStream> OpenRegularStream(const std::filesystem::path& path, RegularFileOpening* opening) {
  RegularFileOpening opened = OpenRegularFile(path);
  if (opening) *opening = opened;
  if (opened.fd < 0) return nullptr;
  return std::make_unique<RegularFileStream>(opened.fd);
}

}  // namespace album

// Files read as pictures or albums: regular files only, opened without ever waiting on a
// named pipe's writer or a device.
#pragma once

#include <ext/stdio_filebuf.h>

#include <filesystem>
#include <istream>
#include <memory>

namespace album {

struct RegularFileOpening {
  int fd = -1;              // open for reading (blocking again, close-on-exec), or -1
  bool notRegular = false;  // a pipe, a device, a folder, a socket: not opened for reading
  int error = 0;            // otherwise, why opening failed (errno)
};

// The pipe or device check is made on the descriptor itself, opened with O_NONBLOCK: opening
// a named pipe without it waits for a writer, and a check by name before opening could be
// overtaken by a swap of the file.
RegularFileOpening OpenRegularFile(const std::filesystem::path& path);

// A regular file as a binary input stream; its descriptor is closed with it.
class RegularFileStream : public std::istream {
 public:
  explicit RegularFileStream(int fd);

 private:
  __gnu_cxx::stdio_filebuf<char> buffer_;
};

// The file as a stream, or nothing (with why in `opening`) when it is no regular file or
// cannot be opened.
std::unique_ptr<RegularFileStream> OpenRegularStream(const std::filesystem::path& path,
                                                     RegularFileOpening* opening = nullptr);

}  // namespace album

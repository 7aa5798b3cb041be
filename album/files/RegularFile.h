// Files read as pictures or albums: regular files only, opened without ever waiting on a
// named pipe's writer or a device.
#pragma once

#include <array>
#include <filesystem>
#include <istream>
#include <memory>
#include <streambuf>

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

// A seekable, buffered input over a descriptor, which it closes.
class DescriptorReadBuffer : public std::streambuf {
 public:
  explicit DescriptorReadBuffer(int fd) : fd_(fd) {}
  ~DescriptorReadBuffer() override;
  DescriptorReadBuffer(const DescriptorReadBuffer&) = delete;
  DescriptorReadBuffer& operator=(const DescriptorReadBuffer&) = delete;

 protected:
  int_type underflow() override;
  std::streamsize xsgetn(char* data, std::streamsize count) override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode mode) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;

 private:
  int fd_;
  std::array<char, 64 * 1024> buffer_{};
};

// A regular file as a binary input stream; its descriptor is closed with it.
class RegularFileStream : public std::istream {
 public:
  explicit RegularFileStream(int fd);

 private:
  DescriptorReadBuffer buffer_;
};

// The file as a stream, or nothing (with why in `opening`) when it is no regular file or
// cannot be opened.
std::unique_ptr<RegularFileStream> OpenRegularStream(const std::filesystem::path& path,
                                                     RegularFileOpening* opening = nullptr);

}  // namespace album

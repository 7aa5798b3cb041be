// Internal to album/files/: a seekable output stream buffer over a descriptor, keeping the first
// write error.
#pragma once

#include <array>
#include <streambuf>
#include <system_error>

namespace album {

// Writes through to the descriptor it is attached to, which it does not own. After the first
// error nothing more is written, and the stream it serves goes bad.
class DescriptorWriteBuffer : public std::streambuf {
 public:
  void Attach(int fd);
  const std::error_code& error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;

 private:
  bool WriteAll(const char* data, std::size_t size);
  bool Flush();

  int fd_ = -1;
  std::array<char, 1 << 16> buffer_{};
  std::error_code error_;
};

}  // namespace album

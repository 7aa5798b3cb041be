/*
 * Gathers stream output in a 64 KiB buffer and passes it to a descriptor with write. A full
 * buffer, a sync, a seek or a large block sends the pending bytes out, so sync must come before
 * the descriptor is closed. The first failure stays in error_ and stops further writing until
 * Attach clears it.
 */
#include "album/files/DescriptorWriteBuffer.h"

#include <stdio.h>
#include <unistd.h>

#include "album/files/PosixCalls.h"

namespace album {

void DescriptorWriteBuffer::Attach(int fd) {
  fd_ = fd;
  error_.clear();
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorWriteBuffer::int_type DescriptorWriteBuffer::overflow(int_type c) {
  if (!Flush()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize DescriptorWriteBuffer::xsputn(const char* data, std::streamsize count) {
  // A block of 65536 bytes or more skips the buffer, after a flush that keeps the bytes in order.
  if (count < static_cast<std::streamsize>(buffer_.size())) return std::streambuf::xsputn(data, count);
  if (!Flush() || !WriteAll(data, static_cast<std::size_t>(count))) return 0;
  return count;
}

int DescriptorWriteBuffer::sync() { return Flush() ? 0 : -1; }

DescriptorWriteBuffer::pos_type DescriptorWriteBuffer::seekoff(off_type offset, std::ios_base::seekdir dir,
                                                               std::ios_base::openmode) {
  if (!Flush()) return pos_type(off_type(-1));
  const int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
  // With the buffer flushed, the descriptor's offset is the stream's position: 10 bytes pending at
  // offset 100 make SEEK_CUR report 110.
  const off_t at = ::lseek(fd_, offset, whence);
  if (at < 0) {
    error_ = LastError();
    return pos_type(off_type(-1));
  }
  return pos_type(at);
}

DescriptorWriteBuffer::pos_type DescriptorWriteBuffer::seekpos(pos_type position, std::ios_base::openmode mode) {
  return seekoff(off_type(position), std::ios_base::beg, mode);
}

bool DescriptorWriteBuffer::WriteAll(const char* data, std::size_t size) {
  while (size > 0 && !error_) {
    const ssize_t put = ::write(fd_, data, size);
    if (put < 0) {
      // An interrupted write leaves error_ clear, so the loop tries again.
      if (errno != EINTR) error_ = LastError();
      continue;
    }
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return !error_;
}

bool DescriptorWriteBuffer::Flush() {
  const bool ok = !error_ && WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // Emptied on failure too: pending bytes are dropped, not retried.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return ok;
}

}  // namespace album

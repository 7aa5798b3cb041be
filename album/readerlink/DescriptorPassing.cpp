/*
 * Carries a few bytes and up to kMostPassedDescriptors open descriptors in one message over a Unix
 * socket. Both directions build the same kind of msghdr: one iovec for the bytes and a control
 * buffer on the stack, used as far as the caller's count needs. Too many descriptors are refused
 * before the socket is touched.
 */
#include "album/readerlink/DescriptorPassing.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace album {

namespace {

// Room for the control part of a message with the most descriptors; a message uses as much of
// it as its own descriptors need, so that the kernel never hands over more than were asked for.
struct ControlBuffer {
  // Aligned as a cmsghdr because the CMSG macros lay the header out in place.
  alignas(cmsghdr) char bytes[CMSG_SPACE(sizeof(int) * kMostPassedDescriptors)] = {};
};

}  // namespace

ssize_t SendWithDescriptors(int socket, const void* bytes, std::size_t size, std::span<const int> fds) {
  if (fds.size() > kMostPassedDescriptors) {
    errno = EINVAL;
    return -1;
  }
  ControlBuffer control;
  iovec part{const_cast<void*>(bytes), size};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  // Without descriptors msg_control stays null and the message carries plain bytes.
  if (!fds.empty()) {
    message.msg_control = control.bytes;
    message.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    // CMSG_LEN leaves out the trailing padding CMSG_SPACE counts: 28 against 32 for three
    // descriptors on 64-bit Linux.
    header->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
    std::memcpy(CMSG_DATA(header), fds.data(), sizeof(int) * fds.size());
  }
  ssize_t sent = -1;
  do {
    sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent;
}

ssize_t ReceiveWithDescriptors(int socket, void* bytes, std::size_t size, std::span<int> fds, bool& received,
                               int flags) {
  received = false;
  if (fds.size() > kMostPassedDescriptors) {
    errno = EINVAL;
    return -1;
  }
  ControlBuffer control;
  iovec part{bytes, size};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control.bytes;
  message.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
  ssize_t got = -1;
  do {
    got = ::recvmsg(socket, &message, flags | MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return got;
  const cmsghdr* header = CMSG_FIRSTHDR(&message);
  // The byte count is returned even when this test fails, so a caller must look at received before
  // using fds.
  if (header && header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS &&
      header->cmsg_len == CMSG_LEN(sizeof(int) * fds.size())) {
    std::memcpy(fds.data(), CMSG_DATA(header), sizeof(int) * fds.size());
    received = true;
  }
  return got;
}

}  // namespace album

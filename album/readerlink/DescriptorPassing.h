// Bytes and open descriptors over a Unix socket in one message (SCM_RIGHTS): how the programs
// and their picture reader hand each other files without naming them.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <span>

namespace album {

// The most descriptors one message carries.
inline constexpr std::size_t kMostPassedDescriptors = 4;

// Sends the bytes with the descriptors (none or up to kMostPassedDescriptors), never raising
// SIGPIPE; tried again when a signal interrupts. The bytes sent, or -1 with errno set.
ssize_t SendWithDescriptors(int socket, const void* bytes, std::size_t size, std::span<const int> fds);

// Receives a message of at most `size` bytes. When it came with exactly fds.size()
// descriptors, they are stored in fds (close-on-exec) and `received` is true. flags are added
// to recvmsg's (MSG_DONTWAIT). Tried again when a signal interrupts. The bytes received, or
// -1 with errno set.
ssize_t ReceiveWithDescriptors(int socket, void* bytes, std::size_t size, std::span<int> fds, bool& received,
                               int flags = 0);

}  // namespace album

// A program confined as the picture reader is, that then tries what a decoder must never do
// and what decoding needs, and prints each outcome on a line: "open: Operation not permitted".
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "album/reader/ReaderConfinement.h"

namespace {
void Say(const char* what, bool done) { std::printf("%s: %s\n", what, done ? "done" : std::strerror(errno)); }
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  if (const std::string why = album::ConfineReader(); !why.empty()) {
    std::printf("not confined: %s\n", why.c_str());
    return 1;
  }
  const int opened = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  Say("open", opened >= 0);
  const int created = ::open("made-here", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  Say("create", created >= 0);
  const int network = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  Say("socket", network >= 0);
  char* noArguments[] = {nullptr};
  Say("exec", ::execve("/bin/true", noArguments, noArguments) == 0);
  // What decoding needs: memory in a file of its own, threads.
  const int memory = ::memfd_create("pixels", MFD_CLOEXEC);
  const bool grown = memory >= 0 && ::ftruncate(memory, 1 << 20) == 0;
  void* mapped = grown ? ::mmap(nullptr, 1 << 20, PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0) : MAP_FAILED;
  Say("memory file", mapped != MAP_FAILED);
  // A thread as the decoders' libraries start theirs (std::thread's state is a polymorphic
  // object whose type checks a sanitized build cannot make once confined).
  bool ran = false;
  pthread_t thread{};
  const bool started = ::pthread_create(
                           &thread, nullptr,
                           [](void* flag) -> void* {
                             *static_cast<bool*>(flag) = true;
                             return nullptr;
                           },
                           &ran) == 0;
  if (started) ::pthread_join(thread, nullptr);
  Say("thread", started && ran);
  std::fflush(stdout);
  // Ended at once, as the reader ends: a leak check at exit could not run under the filter.
  ::_exit(0);
}

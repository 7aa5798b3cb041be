// zelvik-decode: the picture reader process (album/PictureReader.h). Started by the programs,
// not by people.
#include <unistd.h>

#include <atomic>
#include <cstddef>

#include "album/PictureReaderChild.h"

namespace {
std::atomic<bool> allocationRefused{false};
bool AllocationFailed() { return allocationRefused.load(); }
}  // namespace

// Every allocation of the readers goes through these, so that a reader giving up because its
// memory limit refused an allocation is told from one that found the file damaged. Sanitizers
// bring their own allocator.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELVIK_SANITIZED_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZELVIK_SANITIZED_ALLOCATOR 1
#endif
#if !defined(ZELVIK_SANITIZED_ALLOCATOR)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* old, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

static void* Noted(void* allocated) {
  if (!allocated) allocationRefused = true;
  return allocated;
}
void* malloc(std::size_t size) { return Noted(__libc_malloc(size)); }
void* calloc(std::size_t count, std::size_t size) { return Noted(__libc_calloc(count, size)); }
void* realloc(void* old, std::size_t size) {
  void* allocated = __libc_realloc(old, size);
  if (!allocated && size != 0) allocationRefused = true;
  return allocated;
}
void* memalign(std::size_t alignment, std::size_t size) { return Noted(__libc_memalign(alignment, size)); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return Noted(__libc_memalign(alignment, size)); }
int posix_memalign(void** into, std::size_t alignment, std::size_t size) {
  void* allocated = Noted(__libc_memalign(alignment, size));
  if (!allocated) return 12;  // ENOMEM
  *into = allocated;
  return 0;
}
}
#endif

// Ends at once when the answer is written: nothing is left to clean up in a process that goes.
int main(int argc, char** argv) { ::_exit(album::PictureReaderMain(argc, argv, AllocationFailed)); }

// The picture reader's allocator: it stands in for malloc and its kin in zelvik-decode alone,
// which is why it lives here with the program's entry and in no library that another program
// links.
#include "ReaderAllocator.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
std::atomic<bool> allocationRefused{false};
bool AllocationFailed() { return allocationRefused.load(); }
void ForgetAllocationFailure() { allocationRefused = false; }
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
void __libc_free(void* block);
}

namespace {

// Blocks the size of a picture's pixels are memory files of their own: the bitmap a reader
// decodes into is then handed to the program as it lies, never copied.
constexpr std::size_t kSharedFrom = 1u << 20;
constexpr std::size_t kPage = 4096;

struct SharedBlock {
  void* address = nullptr;
  std::size_t size = 0;
  int fd = -1;
};
SharedBlock sharedBlocks[64];
// The last block freed, kept for the next picture's pixels: its pages are there already, so
// neither this process nor the program pays again for making and mapping them. Used again
// only for a block at least half its size (the program refuses a file much larger than the
// pixels it holds), and only once the program has let go of the picture it last held.
SharedBlock spare;
std::atomic_flag sharedLock = ATOMIC_FLAG_INIT;

class SharedLockHold {
 public:
  SharedLockHold() {
    while (sharedLock.test_and_set(std::memory_order_acquire)) {}
  }
  ~SharedLockHold() { sharedLock.clear(std::memory_order_release); }
};

// A block in a memory file of its own (zero-filled when asked, as a new one always is); nullptr when there is none to be had (the
// ordinary heap is asked then).
void* SharedAllocate(std::size_t size, bool zeroed) {
  const std::size_t rounded = (size + kPage - 1) / kPage * kPage;
  if (rounded < size) return nullptr;
  const SharedLockHold hold;
  if (spare.address && spare.size >= rounded && spare.size <= 2 * rounded) {
    for (SharedBlock& block : sharedBlocks) {
      if (block.address) continue;
      block = spare;
      spare = {};
      if (zeroed) std::memset(block.address, 0, block.size);
      return block.address;
    }
  }
  if (spare.address) {
    ::munmap(spare.address, spare.size);
    ::close(spare.fd);
    spare = {};
  }
  for (SharedBlock& block : sharedBlocks) {
    if (block.address) continue;
    const int fd = ::memfd_create("zelvik-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return nullptr;
    void* mapped = MAP_FAILED;
    // Populated at once: FreeImage clears every bitmap it allocates, and one call costs far
    // less than a page fault for every page.
    if (::ftruncate(fd, static_cast<off_t>(rounded)) == 0)
      mapped = ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (mapped == MAP_FAILED) {
      ::close(fd);
      return nullptr;
    }
    block = {mapped, rounded, fd};
    return mapped;
  }
  return nullptr;
}

// Frees a shared block; false when the address is not one.
bool SharedFree(void* address) {
  if (!address) return false;
  const SharedLockHold hold;
  for (SharedBlock& block : sharedBlocks) {
    if (block.address != address) continue;
    if (spare.address && spare.size <= block.size) {
      ::munmap(spare.address, spare.size);
      ::close(spare.fd);
      spare = {};
    }
    if (!spare.address) {
      spare = block;
    } else {
      ::munmap(block.address, block.size);
      ::close(block.fd);
    }
    block = {};
    return true;
  }
  return false;
}

void DropSpare() {
  const SharedLockHold hold;
  if (!spare.address) return;
  ::munmap(spare.address, spare.size);
  ::close(spare.fd);
  spare = {};
}

std::size_t SharedSize(const void* address) {
  const SharedLockHold hold;
  for (const SharedBlock& block : sharedBlocks)
    if (block.address == address) return block.size;
  return 0;
}

int SharedFileOf(const void* address, std::size_t size, std::size_t* offset) {
  const auto* start = static_cast<const std::uint8_t*>(address);
  const SharedLockHold hold;
  for (const SharedBlock& block : sharedBlocks) {
    const auto* blockStart = static_cast<const std::uint8_t*>(block.address);
    if (!blockStart || start < blockStart || start > blockStart + block.size ||
        size > block.size - static_cast<std::size_t>(start - blockStart))
      continue;
    *offset = static_cast<std::size_t>(start - blockStart);
    return block.fd;
  }
  return -1;
}

std::size_t SharedBytes() {
  std::size_t bytes = 0;
  const SharedLockHold hold;
  for (const SharedBlock& block : sharedBlocks) bytes += block.size;
  return bytes;
}

void* Noted(void* allocated) {
  if (!allocated) allocationRefused = true;
  return allocated;
}

void* Allocate(std::size_t size) {
  if (size >= kSharedFrom)
    if (void* shared = SharedAllocate(size, false)) return shared;
  return Noted(__libc_malloc(size));
}

}  // namespace

extern "C" {
void* malloc(std::size_t size) { return Allocate(size); }
void free(void* block) {
  if (!SharedFree(block)) __libc_free(block);
}
void* calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count >= kSharedFrom / size && count <= SIZE_MAX / size)
    if (void* shared = SharedAllocate(count * size, true)) return shared;
  return Noted(__libc_calloc(count, size));
}
void* realloc(void* old, std::size_t size) {
  if (const std::size_t oldSize = SharedSize(old)) {
    if (size == 0) {
      SharedFree(old);
      return nullptr;
    }
    void* moved = Allocate(size);
    if (moved) {
      std::memcpy(moved, old, std::min(oldSize, size));
      SharedFree(old);
    }
    return moved;
  }
  void* allocated = __libc_realloc(old, size);
  if (!allocated && size != 0) allocationRefused = true;
  return allocated;
}
void* memalign(std::size_t alignment, std::size_t size) {
  if (alignment <= kPage && size >= kSharedFrom)
    if (void* shared = SharedAllocate(size, false)) return shared;
  return Noted(__libc_memalign(alignment, size));
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** into, std::size_t alignment, std::size_t size) {
  void* allocated = memalign(alignment, size);
  if (!allocated) return 12;  // ENOMEM
  *into = allocated;
  return 0;
}
}
#else
namespace {
int SharedFileOf(const void*, std::size_t, std::size_t*) { return -1; }
std::size_t SharedBytes() { return 0; }
void DropSpare() {}
}  // namespace
#endif

album::ReaderAllocator TheReaderAllocator() {
  return {AllocationFailed, ForgetAllocationFailure, SharedFileOf, SharedBytes, DropSpare};
}

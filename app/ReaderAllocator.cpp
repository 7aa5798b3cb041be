// The picture reader's allocator: it stands in for malloc and its kin in zelvik-decode alone,
// which is why it lives here with the program's entry and in no library that another program
// links.
#include "app/ReaderAllocator.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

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
  std::size_t size = 0;       // of the file and its mapping
  std::size_t used = 0;       // asked for by the allocation it now holds
  std::size_t populated = 0;  // made present from the start: a decoder has written them
  int fd = -1;
};
SharedBlock sharedBlocks[64];
// The two largest blocks freed, kept for the next pictures' pixels: their pages are there
// already, so neither this process nor the program pays again for making them. A block is made
// twice the size asked for (only the part a picture uses ever gets pages), so a larger picture
// after it fits too; it is used again only for a block at least half its size (the program
// refuses a file much larger than the pixels it holds), and only once the program has let go
// of the picture it last held.
SharedBlock spares[2];
std::atomic_flag sharedLock = ATOMIC_FLAG_INIT;

class SharedLockHold {
 public:
  SharedLockHold() {
    while (sharedLock.test_and_set(std::memory_order_acquire)) {}
  }
  ~SharedLockHold() { sharedLock.clear(std::memory_order_release); }
};

void Release(SharedBlock& block) {
  ::munmap(block.address, block.size);
  ::close(block.fd);
  block = {};
}

void ReleaseSpares() {
  for (SharedBlock& spare : spares)
    if (spare.address) Release(spare);
}

// The first `bytes` of the block present at once: FreeImage clears every bitmap it allocates,
// and one call costs far less than a page fault for every page (where the kernel cannot, the
// pages come as they are written).
void Populate(SharedBlock& block, std::size_t bytes) {
  if (bytes <= block.populated) return;
  ::madvise(static_cast<std::uint8_t*>(block.address) + block.populated, bytes - block.populated, MADV_POPULATE_WRITE);
  block.populated = bytes;
}

// A new memory file of `size` bytes, mapped; false when there is none to be had.
bool MakeBlock(std::size_t size, SharedBlock& block) {
  const int fd = ::memfd_create("zelvik-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return false;
  void* mapped = MAP_FAILED;
  if (::ftruncate(fd, static_cast<off_t>(size)) == 0)
    mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) {
    ::close(fd);
    return false;
  }
  block = {mapped, size, 0, 0, fd};
  return true;
}

// A block in a memory file of its own (zero-filled when asked, as a new one always is); nullptr when there is none to be had (the
// ordinary heap is asked then).
void* SharedAllocate(std::size_t size, bool zeroed) {
  const std::size_t rounded = (size + kPage - 1) / kPage * kPage;
  if (rounded < size || rounded > SIZE_MAX / 2) return nullptr;
  const SharedLockHold hold;
  SharedBlock* slot = nullptr;
  for (SharedBlock& block : sharedBlocks)
    if (!block.address) {
      slot = &block;
      break;
    }
  if (!slot) return nullptr;
  SharedBlock* fitting = nullptr;
  for (SharedBlock& spare : spares)
    if (spare.address && spare.size >= rounded && spare.size <= 2 * rounded && (!fitting || spare.size < fitting->size))
      fitting = &spare;
  if (fitting) {
    *slot = std::exchange(*fitting, {});
    if (zeroed) std::memset(slot->address, 0, std::min(rounded, slot->populated));
  } else if (!MakeBlock(2 * rounded, *slot) && !MakeBlock(rounded, *slot)) {
    // Short of memory or address space: the spares go, and one more try at the size asked.
    ReleaseSpares();
    if (!MakeBlock(rounded, *slot)) return nullptr;
  }
  slot->used = rounded;
  Populate(*slot, rounded);
  return slot->address;
}

// Frees a shared block; false when the address is not one.
bool SharedFree(void* address) {
  if (!address) return false;
  const SharedLockHold hold;
  for (SharedBlock& block : sharedBlocks) {
    if (block.address != address) continue;
    // Kept in place of the smallest spare (or an empty place), else let go.
    SharedBlock* smallest = &spares[0];
    for (SharedBlock& spare : spares)
      if (!spare.address || (smallest->address && spare.size < smallest->size)) smallest = &spare;
    if (smallest->address && smallest->size >= block.size) {
      Release(block);
      return true;
    }
    if (smallest->address) Release(*smallest);
    *smallest = std::exchange(block, {});
    return true;
  }
  return false;
}

void DropSpare() {
  const SharedLockHold hold;
  ReleaseSpares();
}

std::size_t SpareBytes() {
  const SharedLockHold hold;
  return spares[0].size + spares[1].size;
}

std::size_t SharedSize(const void* address) {
  const SharedLockHold hold;
  for (const SharedBlock& block : sharedBlocks)
    if (block.address == address) return block.used;
  return 0;
}

int SharedFileOf(const void* address, std::size_t size, std::size_t* offset) {
  const auto* start = static_cast<const std::uint8_t*>(address);
  const SharedLockHold hold;
  for (const SharedBlock& block : sharedBlocks) {
    const auto* blockStart = static_cast<const std::uint8_t*>(block.address);
    if (!blockStart || start < blockStart || start > blockStart + block.used ||
        size > block.used - static_cast<std::size_t>(start - blockStart))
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
std::size_t SpareBytes() { return 0; }
}  // namespace
#endif

album::ReaderAllocator TheReaderAllocator() {
  // The reader's memory limit counts address space, and each thread a decoder starts would get
  // a malloc arena of its own, 64 MB of it: a 12 MP JPEG XL decoded on four threads or more ran
  // out before its pixels were made. One arena serves them all; what they ask of it is small
  // beside the pixels, which come from memory files.
  ::mallopt(M_ARENA_MAX, 1);
  return {AllocationFailed, ForgetAllocationFailure, SharedFileOf, SharedBytes, DropSpare, SpareBytes};
}

// The picture reader process's side of PictureReader.h, run by the program zelvik-decode.
#pragma once

#include <cstddef>

namespace album {

// What the reader's allocator tells.
struct ReaderAllocator {
  bool (*refused)();  // whether an allocation was refused since the last reset
  void (*reset)();
  // The memory file holding the size bytes at address, and where they start in it; -1 when
  // they do not lie in one.
  int (*fileOf)(const void* address, std::size_t size, std::size_t* offset);
  std::size_t (*sharedBytes)();  // in memory files now, not counting the spares
  void (*dropSpare)();           // the memory files kept for the next pictures, let go
  std::size_t (*spareBytes)();   // the address space those files take
};

// The reader's side: `zelvik-decode serve`, its socket on descriptor 3 (PictureReaderReply.h).
// Reads pictures until the socket is closed or a picture leaves it unfit for the next one.
int PictureReaderMain(int argc, char** argv, ReaderAllocator allocator);

}  // namespace album

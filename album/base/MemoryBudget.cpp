/*
 * Creates the shared budget once, on first use: 16 GiB of memory gives 8 GiB, and an unknown size
 * gives 2 GiB.
 */
#include "album/base/MemoryBudget.h"

#include <unistd.h>

namespace album {

MemoryBudget& MemoryBudget::Decoders() {
  static MemoryBudget budget([] {
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2
                                     : std::uint64_t{1} << 31;
  }());
  return budget;
}

}  // namespace album

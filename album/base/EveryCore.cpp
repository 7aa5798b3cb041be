/*
 * Counts the cores in this process's affinity mask, or the hardware threads if that fails, and
 * never returns 0.
 */
#include "album/base/EveryCore.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace album {

unsigned EveryCore() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace album

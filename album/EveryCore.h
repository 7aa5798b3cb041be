// How many conversions run at once when nobody says otherwise.
#pragma once

#include <sched.h>

#include <algorithm>
#include <thread>

namespace album {

// One conversion per core this process may run on (a process pinned to one core runs one:
// more would only take turns on it, each with a picture reader of its own).
inline unsigned EveryCore() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace album

// The page has no affinity to ask: as many conversions as the browser says it has cores.
#include <algorithm>
#include <thread>

#include "album/base/EveryCore.h"

namespace album {

unsigned EveryCore() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace album

// How many conversions run at once when nobody says otherwise.
#pragma once

#include <algorithm>
#include <thread>

namespace album {

// One conversion per core of this machine.
inline unsigned EveryCore() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace album

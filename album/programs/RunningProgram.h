// Where the running program's file is, as the kernel names it.
#pragma once

#include <filesystem>

namespace album {

// The real file of this program (/proc/self/exe): a link to it from another bin folder still
// leads to what was installed with it. Empty where /proc is not to be had (a chroot, some
// containers): callers then know no folder of their own, and must not guess one.
std::filesystem::path RunningProgram();

}  // namespace album

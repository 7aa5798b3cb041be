// The quality mode of zelvik-bench: how close each choice of conversion comes to the 24-bit
// picture, and what it costs, over the sample pictures and the pictures of any folders given.
#pragma once

#include <filesystem>
#include <vector>

namespace bench {

// Prints one table row per choice; gives the exit status.
int RunQualityBench(const std::vector<std::filesystem::path>& folders);

}  // namespace bench

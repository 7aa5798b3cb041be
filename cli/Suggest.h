// "Did you mean": the known word closest to a misspelt one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The candidate closest to word by letters added, dropped, changed or swapped, or nothing when
// none is close enough to be what was meant.
std::string ClosestWord(std::string_view word, const std::vector<std::string_view>& candidates);

}  // namespace cli

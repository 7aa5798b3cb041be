#include "cli/Suggest.h"

#include <algorithm>

namespace cli {

namespace {

// Edits from one word to the other, a swap of two neighbouring letters counting as one
// ("biuld" is one edit from "build").
std::size_t EditDistance(std::string_view a, std::string_view b) {
  const std::size_t columns = b.size() + 1;
  std::vector<std::size_t> d((a.size() + 1) * columns);
  const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * columns + j]; };
  for (std::size_t i = 0; i <= a.size(); ++i) at(i, 0) = i;
  for (std::size_t j = 0; j <= b.size(); ++j) at(0, j) = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
    }
  return at(a.size(), b.size());
}

}  // namespace

std::string ClosestWord(std::string_view word, const std::vector<std::string_view>& candidates) {
  // Up to a third of the word (rounded up) may be wrong, at least one letter and at most two.
  const std::size_t allowed = std::clamp<std::size_t>((word.size() + 2) / 3, 1, 2);
  std::string_view best;
  std::size_t bestDistance = allowed + 1;
  for (std::string_view candidate : candidates)
    if (const std::size_t distance = EditDistance(word, candidate); distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  return std::string(best);
}

}  // namespace cli

#include "picturelist/NaturalOrder.h"

#include <algorithm>
#include <cstdint>

#include "album/base/Utf8.h"

namespace picturelist {

namespace {

// Base letters of U+00C0..U+017F. '*' keeps the character as it is, '+' has a longer folding
// in Expansion.
constexpr std::string_view kBaseLetters =
    "aaaaaa+ceeeeiiiidnooooo*ouuuuy++"      // U+00C0..U+00DF
    "aaaaaa+ceeeeiiiidnooooo*ouuuuy*y"      // U+00E0..U+00FF
    "aaaaaaccccccccddddeeeeeeeeeegggggggg"  // U+0100..U+0123
    "hhhhiiiiiiiiii++jjkkklllllllllln"      // U+0124..U+0143
    "nnnnnnnnoooooo++rrrrrrsssssssstt"      // U+0144..U+0163
    "ttttuuuuuuuuuuuuwwyyyzzzzzzs";         // U+0164..U+017F
static_assert(kBaseLetters.size() == 0x180 - 0xC0);

const char* Expansion(char32_t c) {
  switch (c) {
    case 0xC6:
    case 0xE6: return "ae";
    case 0xDE: return "\xC3\xBE";  // Þ as þ
    case 0xDF: return "ss";
    case 0x132:
    case 0x133: return "ij";
    case 0x152:
    case 0x153: return "oe";
    default: return nullptr;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Compares the digit runs starting at a[i] and b[j] by their values and moves past them.
int CompareNumbers(std::string_view a, std::size_t& i, std::string_view b, std::size_t& j) {
  while (i < a.size() && a[i] == '0' && i + 1 < a.size() && IsDigit(a[i + 1])) ++i;
  while (j < b.size() && b[j] == '0' && j + 1 < b.size() && IsDigit(b[j + 1])) ++j;
  std::size_t endA = i, endB = j;
  while (endA < a.size() && IsDigit(a[endA])) ++endA;
  while (endB < b.size() && IsDigit(b[endB])) ++endB;
  // Without leading zeros, the longer run is the larger number; runs of one length compare as text.
  int result = endA - i < endB - j   ? -1
               : endA - i > endB - j ? 1
                                     : a.substr(i, endA - i).compare(b.substr(j, endB - j));
  i = endA;
  j = endB;
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

}  // namespace

std::string FoldForOrder(std::string_view name) {
  return album::MapUtf8(name, [](std::string& folded, char32_t c, std::string_view bytes) {
    if (c < 0x80) {
      folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    } else if (c >= 0xC0 && c < 0x180 && kBaseLetters[c - 0xC0] != '*') {
      const char base = kBaseLetters[c - 0xC0];
      if (base == '+') {
        folded += Expansion(c);
      } else {
        folded += base;
      }
    } else {
      folded.append(bytes);
    }
  });
}

bool NaturalLess(std::string_view a, std::string_view b) {
  const std::string foldedA = FoldForOrder(a), foldedB = FoldForOrder(b);
  const std::string_view x = foldedA, y = foldedB;
  std::size_t i = 0, j = 0;
  while (i < x.size() && j < y.size()) {
    if (IsDigit(x[i]) && IsDigit(y[j])) {
      if (const int numbers = CompareNumbers(x, i, y, j); numbers != 0) return numbers < 0;
      continue;
    }
    if (x[i] != y[j]) return static_cast<unsigned char>(x[i]) < static_cast<unsigned char>(y[j]);
    ++i;
    ++j;
  }
  if (i < x.size() || j < y.size()) return j < y.size();  // the shorter one first
  return a < b;                                           // alike in every way a person sees: the bytes decide
}

bool WalkPassesOver(std::string_view name) { return name.starts_with('.'); }

namespace {

std::vector<std::string_view> NamesOf(std::string_view path) {
  std::vector<std::string_view> names;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

}  // namespace

std::vector<std::size_t> WalkOrder(const std::vector<std::string>& paths) {
  std::vector<std::vector<std::string_view>> names;
  std::vector<std::size_t> order;
  names.reserve(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    names.push_back(NamesOf(paths[i]));
    if (!names.back().empty() && std::none_of(names.back().begin(), names.back().end(), WalkPassesOver))
      order.push_back(i);
  }
  // The first name two paths differ in decides, as it decides in the folder the walk meets them in.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::lexicographical_compare(names[a].begin(), names[a].end(), names[b].begin(), names[b].end(),
                                        [](std::string_view x, std::string_view y) { return NaturalLess(x, y); });
  });
  return order;
}

}  // namespace picturelist

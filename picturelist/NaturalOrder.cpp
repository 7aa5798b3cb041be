#include "NaturalOrder.h"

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

}  // namespace picturelist

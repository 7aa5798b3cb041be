/*
 * Turns printf patterns into strings and shortens long names for messages; the two functions are
 * independent of each other.
 */
#include "TextFormat.h"

#include <cstdarg>
#include <cstdio>

#include "Utf8.h"

namespace album {

std::string FormatText(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  va_list again;
  // The measuring pass uses up args, so the writing pass needs its own copy.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, pattern, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, pattern, again);
  va_end(again);
  return text;
}

std::string ShownName(std::string_view name) {
  constexpr std::size_t kLongest = 300, kEachEnd = 120;
  if (name.size() <= kLongest) return std::string(name);
  // name[headEnd] is the first byte left out: stepping back while it continues a character drops a
  // split character whole.
  std::size_t headEnd = kEachEnd;
  while (headEnd > 0 && ContinuesACharacter(name[headEnd])) --headEnd;
  std::size_t tailStart = name.size() - kEachEnd;
  while (tailStart < name.size() && ContinuesACharacter(name[tailStart])) ++tailStart;
  return std::string(name.substr(0, headEnd)) + "..." + std::string(name.substr(tailStart));
}

}  // namespace album

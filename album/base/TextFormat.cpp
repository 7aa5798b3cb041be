/*
 * Formats text by printf patterns and turns the raw bytes of a name into something a terminal can
 * show. ShownName has Shortened cut a long name, then walks the result with DecodeUtf8 and gathers
 * each run of plain characters or of escaped bytes in its own buffer. At most one buffer holds
 * anything at a time, since each kind closes the other's run before adding to its own.
 */
#include "album/base/TextFormat.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "album/base/Utf8.h"

namespace album {

// The text is formatted twice: once into nothing for its length, then into a string of that size.
// A pattern that fails to format gives an empty string.
std::string FormatText(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  va_list again;
  // The first pass uses up args, so the second needs a copy taken before it.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, pattern, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  // The extra byte is for the terminating null, which lands on the string's own.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, pattern, again);
  va_end(again);
  return text;
}

namespace {

std::string Shortened(std::string_view name) {
  constexpr std::size_t kLongest = 300, kEachEnd = 120;
  if (name.size() <= kLongest) return std::string(name);
  // Both cuts move so as to keep less, never more: 301 plain bytes become bytes 0 to 119, the dots
  // and bytes 181 to 300.
  std::size_t headEnd = kEachEnd;
  while (headEnd > 0 && ContinuesACharacter(name[headEnd])) --headEnd;
  std::size_t tailStart = name.size() - kEachEnd;
  while (tailStart < name.size() && ContinuesACharacter(name[tailStart])) ++tailStart;
  return std::string(name.substr(0, headEnd)) + "..." + std::string(name.substr(tailStart));
}

// A character no terminal shows as itself: C0 and C1 controls and DEL.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The escape $'...' writes the byte as.
std::string Escaped(unsigned char byte) {
  switch (byte) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\v': return "\\v";
    case '\f': return "\\f";
    case '\r': return "\\r";
  }
  // Three digits each time: ESC (0x1B) becomes \033.
  return FormatText("\\%03o", byte);
}

}  // namespace

std::string ShownName(std::string_view name) {
  const std::string text = Shortened(name);
  std::string shown;
  std::string quoted;   // the plain characters not yet closed in quotes
  std::string escapes;  // the bytes not yet written as $'...'
  bool any = false;
  const auto closeQuoted = [&] {
    if (quoted.empty()) return;
    shown += "'" + quoted + "'";
    quoted.clear();
  };
  const auto closeEscapes = [&] {
    if (escapes.empty()) return;
    shown += "$'" + escapes + "'";
    escapes.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 0;
    const char32_t c = DecodeUtf8(text, i, length);
    any = true;
    if (length == 0 || IsControl(c)) {
      closeQuoted();
      // Bytes that are not UTF-8 are escaped one at a time; a control of two bytes is escaped
      // whole, so U+0085 becomes \302\205.
      for (std::size_t end = i + std::max<std::size_t>(length, 1); i < end; ++i)
        escapes += Escaped(static_cast<unsigned char>(text[i]));
      continue;
    }
    closeEscapes();
    // A quote cannot stand inside single quotes: they are closed, the quote is escaped and they
    // open again, so it's becomes 'it'\''s'.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted.append(text, i, length);
    i += length;
  }
  closeQuoted();
  closeEscapes();
  return any ? shown : "''";
}

}  // namespace album

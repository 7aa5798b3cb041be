// UTF-8 text character by character: names of files are UTF-8 bytes, possibly not valid ones.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace album {

// Whether the byte carries on a character begun before it (and so no cut may fall before it).
inline bool ContinuesACharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The UTF-8 character at text[i] and its length; length 0 when the bytes there are not UTF-8.
char32_t DecodeUtf8(std::string_view text, std::size_t i, std::size_t& length);

// The character's UTF-8 bytes added to the end of out.
void AppendUtf8(std::string& out, char32_t c);

// The text character by character through change(out, c, bytes), which adds to out what
// stands for the character c written as bytes; bytes that are not UTF-8 are kept as they are.
template <typename Change>
std::string MapUtf8(std::string_view text, Change&& change) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 0;
    const char32_t c = DecodeUtf8(text, i, length);
    if (length == 0) {
      out += text[i++];
      continue;
    }
    change(out, c, text.substr(i, length));
    i += length;
  }
  return out;
}

}  // namespace album

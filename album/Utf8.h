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

}  // namespace album

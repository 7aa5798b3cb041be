#include "PictureEntry.h"

#include <FreeImage.h>
#include <locale.h>
#include <wctype.h>

#include "album/ModernDecode.h"

namespace picturelist {

album::BuildItem BuildItemOf(const PictureEntry& entry) {
  return {entry.path, entry.format, entry.pictureCount, entry.allowLarge};
}

const char* TypeText(std::int32_t format) {
  switch (format) {
    case album::kAlbumFormat: return "Zelvik Album";
    case FIF_BMP: return "Windows BMP";
    case FIF_ICO: return "Icon";
    case FIF_JPEG: return "Jpeg";
    case FIF_PNG: return "PNG";
    case FIF_TARGA: return "Targa";
    case FIF_TIFF: return "Tiff";
    case FIF_PSD: return "PhotoShop";
    case FIF_DDS: return "DirectX Surface";
    case FIF_GIF: return "Gif";
    default: {
      const char* modern = album::ModernFormatName(format);
      return modern ? modern : "Picture File";
    }
  }
}

namespace {

// Upper case for UTF-8 text, character by character; bytes that are not valid UTF-8 stay.
std::string ToUpperUtf8(const std::string& text) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    bool valid = length != 0 && i + length <= text.size();
    char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (!valid) {
      out += text[i++];
      continue;
    }
    const char32_t upper = length == 1 ? static_cast<char32_t>(c >= 'a' && c <= 'z' ? c - 32 : c)
                           : utf8      ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), utf8))
                                       : c;
    if (upper < 0x80) {
      out += static_cast<char>(upper);
    } else if (upper < 0x800) {
      out += static_cast<char>(0xC0 | (upper >> 6));
      out += static_cast<char>(0x80 | (upper & 0x3F));
    } else if (upper < 0x10000) {
      out += static_cast<char>(0xE0 | (upper >> 12));
      out += static_cast<char>(0x80 | ((upper >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (upper & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (upper >> 18));
      out += static_cast<char>(0x80 | ((upper >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((upper >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (upper & 0x3F));
    }
    i += length;
  }
  return out;
}

}  // namespace

std::string RowText(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return ToUpperUtf8(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace picturelist

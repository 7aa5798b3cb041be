/*
 * Derives from a list row what a build needs, the name of its type and its upper-cased file name.
 * A format of kAlbumFormat decides between album and picture throughout.
 */
#include "picturelist/PictureEntry.h"

#include <locale.h>
#include <wctype.h>

#include "album/base/Utf8.h"
#include "album/picture/PictureFormats.h"

namespace picturelist {

album::BuildItem BuildItemOf(const PictureEntry& entry) {
  const album::BuildItemKind kind = entry.IsAlbum() ? album::BuildItemKind::Album : album::BuildItemKind::Picture;
  return {entry.path, kind, entry.format, entry.pictureCount, entry.allowLarge};
}

const char* TypeText(std::int32_t format) {
  if (format == kAlbumFormat) return "Zelvik Album";
  const album::PictureFormat* picture = album::FindPictureFormat(format);
  return picture && picture->name ? picture->name : "Picture File";
}

namespace {

// Upper case for UTF-8 text, character by character; bytes that are not valid UTF-8 stay.
std::string ToUpperUtf8(const std::string& text) {
  // Made on the first call and kept for later ones. If newlocale fails it is null, and characters
  // beyond one byte keep their case.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return album::MapUtf8(text, [](std::string& out, char32_t c, std::string_view bytes) {
    const char32_t upper = bytes.size() == 1 ? static_cast<char32_t>(c >= 'a' && c <= 'z' ? c - 32 : c)
                           : utf8            ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), utf8))
                                             : c;
    album::AppendUtf8(out, upper);
  });
}

}  // namespace

std::string RowText(const std::filesystem::path& path) {
  const std::string& name = path.native();
  const auto slash = name.find_last_of('/');
  // Without a slash the whole path is the name; "a/b.jpg" gives "B.JPG".
  return ToUpperUtf8(slash == std::string::npos ? name : name.substr(slash + 1));
}

}  // namespace picturelist

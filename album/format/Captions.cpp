/*
 * Turns an album's name and its pictures' names and dates into the caption block that follows the
 * trailer, and reads that block back. Writing goes from UTF-8 to 16-bit codes to little-endian
 * bytes, with the header filled in once the entries are in place. Reading seeks past the pictures,
 * checks the trailer, and hands the album CRC found there, with the picture count, to the block
 * parser. Writer and reader must agree on the entry layout, so a change to one needs the same
 * change to the other.
 */
#include "album/format/Captions.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "album/base/ByteOrder.h"
#include "album/base/Utf8.h"
#include "album/format/AlbumLayout.h"

namespace album {

namespace {

// Printable ASCII, then U+00A0 up to the font's last code; 0x7F to 0x9F between them are control
// characters and left out.
bool InFont(char32_t c) { return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= CAPTION_CODE_LAST); }

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutCodes(std::vector<std::uint8_t>& out, const std::vector<std::uint16_t>& codes) {
  for (const std::uint16_t code : codes) Put16(out, code);
}

// The length counts codes, not bytes, so bytes must hold twice as many.
std::string CodesText(const std::uint8_t* bytes, std::uint32_t length) {
  std::vector<std::uint16_t> codes(length);
  for (std::uint32_t i = 0; i < length; ++i) codes[i] = ReadLittleEndian16(bytes + 2 * i);
  return CaptionCodesText(codes);
}

// Takes seven bytes: a 16-bit year, then month, day, hour, minute and second. Year 0 means no
// date, the counterpart of the default CaptionDate that MakeCaptionBlock writes for a picture
// without one.
std::optional<CaptionDate> DateOf(const std::uint8_t* bytes) {
  const CaptionDate date{ReadLittleEndian16(bytes), bytes[2], bytes[3], bytes[4], bytes[5], bytes[6]};
  if (date.year == 0) return std::nullopt;
  return date;
}

}  // namespace

std::vector<std::uint16_t> CaptionCodes(std::string_view text, std::size_t limit) {
  std::vector<std::uint16_t> codes;
  // The limit counts codes, and each pass takes a whole character, so a cut name does not end in
  // half of one.
  for (std::size_t i = 0; i < text.size() && codes.size() < limit;) {
    std::size_t length = 0;
    const char32_t c = DecodeUtf8(text, i, length);
    codes.push_back(length != 0 && InFont(c) ? static_cast<std::uint16_t>(c) : std::uint16_t{CAPTION_PLACEHOLDER});
    // Length 0 marks a byte that does not decode. Stepping one byte past it keeps the loop moving,
    // so three such bytes give three placeholders.
    i += length == 0 ? 1 : length;
  }
  return codes;
}

std::string CaptionCodesText(const std::vector<std::uint16_t>& codes) {
  std::string text;
  for (const std::uint16_t code : codes) AppendUtf8(text, InFont(code) ? char32_t{code} : U'\uFFFD');
  return text;
}

std::string AlbumNameFor(const std::filesystem::path& output, const std::string& given) {
  return given.empty() ? output.stem().string() : given;
}

std::string SafeFileStem(const std::string& name) {
  std::string_view stem = name;
  // Only the last extension goes: "a.tar.gz" becomes "a.tar". A dot in first place starts no
  // extension, so ".png" stays whole here and ends as "_png".
  if (const auto dot = stem.rfind('.'); dot != std::string_view::npos && dot > 0) stem = stem.substr(0, dot);
  std::string safe = MapUtf8(stem, [](std::string& out, char32_t c, std::string_view bytes) {
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F || c == U'\uFFFD')
      out += '_';
    else
      out += bytes;
  });
  // Done after the extension is gone: by now ".." has been cut to ".", which becomes "_".
  if (!safe.empty() && safe[0] == '.') safe[0] = '_';
  return safe;
}

std::string FormatCaptionDate(const CaptionDate& date) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month, date.day, date.hour,
                date.minute, date.second);
  return text;
}

// Entries are appended behind a zeroed header. The album's name comes first, as a length byte, a
// zero byte and its codes; each picture follows in album order, as seven date bytes, a length byte
// and its codes.
std::vector<std::uint8_t> MakeCaptionBlock(const AlbumCaptions& captions, std::uint32_t albumCrc) {
  std::vector<std::uint8_t> block(CAPTIONS_HEADER_BYTES, 0);
  const std::vector<std::uint16_t> name = CaptionCodes(captions.albumName, CAPTION_ALBUM_NAME_MAX);
  block.push_back(static_cast<std::uint8_t>(name.size()));
  block.push_back(0);
  PutCodes(block, name);
  for (const PictureCaption& picture : captions.pictures) {
    const CaptionDate date = picture.date.value_or(CaptionDate{});
    Put16(block, static_cast<std::uint32_t>(date.year));
    for (const int part : {date.month, date.day, date.hour, date.minute, date.second})
      block.push_back(static_cast<std::uint8_t>(part));
    const std::vector<std::uint16_t> codes = CaptionCodes(picture.name, CAPTION_FILE_NAME_MAX);
    block.push_back(static_cast<std::uint8_t>(codes.size()));
    PutCodes(block, codes);
  }
  // Zeros pad the block to a multiple of 4, so 37 bytes become 40. This comes before the size and
  // the sum are written, so that both take in the padding.
  block.resize((block.size() + 3) / 4 * 4, 0);
  for (int i = 0; i < 4; ++i) block[CAPTIONS_AT_MAGIC + i] = static_cast<std::uint8_t>(kCaptionsMagic[i]);
  block[CAPTIONS_AT_VERSION] = CAPTIONS_VERSION;
  block[CAPTIONS_AT_HEADER_SIZE] = CAPTIONS_HEADER_BYTES;
  WriteLittleEndian32(block.data() + CAPTIONS_AT_SIZE, static_cast<std::uint32_t>(block.size()));
  WriteLittleEndian32(block.data() + CAPTIONS_AT_COUNT, static_cast<std::uint32_t>(captions.pictures.size()));
  WriteLittleEndian32(block.data() + CAPTIONS_AT_ALBUM_CRC, albumCrc);
  // The sum goes in last, as it is taken over the finished block with the other header fields set.
  WriteLittleEndian32(block.data() + CAPTIONS_AT_OWN_SUM,
                      CaptionsOwnSum(block.data(), static_cast<std::uint32_t>(block.size())));
  return block;
}

std::optional<AlbumCaptions> ParseCaptionBlock(const std::uint8_t* bytes, std::size_t size, std::uint32_t pictures,
                                               std::uint32_t albumCrc) {
  // Clamped before the cast, since a size over 32 bits would otherwise wrap to a small one.
  const auto available = static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX));
  const std::uint32_t blockSize = CaptionsSize(bytes, available, pictures, albumCrc);
  if (blockSize == 0) return std::nullopt;
  CaptionCursor cursor{bytes, blockSize, 0};
  const std::uint8_t* date = nullptr;
  const std::uint8_t* codes = nullptr;
  std::uint32_t length = 0;
  // The cursor moves on with each call, so the album's name must be taken before the pictures. One
  // entry that cannot be read drops the whole result; no partial list is returned.
  if (!NextCaption(&cursor, &date, &codes, &length)) return std::nullopt;
  AlbumCaptions captions;
  captions.albumName = CodesText(codes, length);
  for (std::uint32_t i = 0; i < pictures; ++i) {
    if (!NextCaption(&cursor, &date, &codes, &length)) return std::nullopt;
    captions.pictures.push_back({CodesText(codes, length), DateOf(date)});
  }
  captions.blockBytes = blockSize;
  return captions;
}

std::int64_t CaptionsOffset(std::int32_t pictures) { return AlbumEnd(0, pictures) + TRAILER_BYTES; }

std::optional<AlbumCaptions> ReadAlbumCaptions(std::istream& in, std::int64_t magicOffset, std::int32_t pictures) {
  if (pictures < 0) return std::nullopt;
  // The block belongs to the album its trailer names by CRC.
  std::uint8_t trailer[TRAILER_BYTES];
  // The stream may arrive with its fail flag set by an earlier read, and a failed stream does not
  // seek.
  in.clear();
  in.seekg(AlbumEnd(magicOffset, pictures));
  if (!in.read(reinterpret_cast<char*>(trailer), TRAILER_BYTES)) return std::nullopt;
  for (int i = 0; i < 4; ++i)
    if (trailer[TRAILER_AT_MAGIC + i] != static_cast<std::uint8_t>(kTrailerMagic[i])) return std::nullopt;
  // The album CRC is used only from a trailer whose version carries one and whose own sum matches.
  if (trailer[TRAILER_AT_VERSION] < TRAILER_FIRST_CRC_VERSION ||
      TrailerOwnSum(trailer) != ReadLittleEndian32(trailer + TRAILER_AT_OWN_SUM))
    return std::nullopt;
  // The block's real size is not known yet, so the most that this many pictures can need is read.
  // Reaching the end of the file is normal here: gcount tells how many bytes count, and clearing
  // the flags leaves the stream usable for the caller.
  std::vector<std::uint8_t> block(CaptionsMaxSize(static_cast<std::uint32_t>(pictures)));
  in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
  const auto got = static_cast<std::size_t>(in.gcount());
  in.clear();
  return ParseCaptionBlock(block.data(), got, static_cast<std::uint32_t>(pictures),
                           ReadLittleEndian32(trailer + TRAILER_AT_ALBUM_CRC));
}

std::optional<AlbumCaptions> ReadAlbumCaptions(const std::filesystem::path& file, std::int64_t magicOffset,
                                               std::int32_t pictures) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return ReadAlbumCaptions(in, magicOffset, pictures);
}

}  // namespace album

/*
 * Finds the date a picture was taken in its Exif data. The first bytes choose a walker for the
 * container (JPEG, PNG, WebP, JPEG XL or HEIF), which locates the Exif payload and cuts it out as
 * a span; a TIFF file needs no walker. All paths end in the same TIFF lookup, which goes through
 * two directories to the date text and parses it. The spans point into the caller's buffer, which
 * must outlive them. Lengths and offsets come from the file, so they are compared with the bytes
 * at hand, and what does not fit gives no date.
 */
#include "album/picture/DateTaken.h"

#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

namespace album {

namespace {

using Bytes = std::span<const std::uint8_t>;
using namespace std::string_view_literals;

constexpr std::size_t kMaxSteps = 4096;  // boxes, chunks, segments or entries walked at most
constexpr std::uint16_t kExifIfdTag = 0x8769;
constexpr std::uint16_t kDateTimeOriginalTag = 0x9003;
constexpr std::uint16_t kAsciiType = 2;

// The number readers do not check bounds: the caller makes sure that all the bytes they take
// exist.
std::uint32_t Big32(Bytes b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}
std::uint16_t Big16(Bytes b, std::size_t at) { return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]); }
std::uint32_t Little32(Bytes b, std::size_t at) {
  return std::uint32_t{b[at + 3]} << 24 | std::uint32_t{b[at + 2]} << 16 | std::uint32_t{b[at + 1]} << 8 | b[at];
}

// The first test keeps the subtraction from wrapping below zero, so a position past the end simply
// gives false.
bool Starts(Bytes b, std::size_t at, std::string_view text) {
  return at <= b.size() && b.size() - at >= text.size() && std::memcmp(b.data() + at, text.data(), text.size()) == 0;
}

// A TIFF structure's numbers in its own byte order.
struct Tiff {
  Bytes b;
  bool little;
  std::uint16_t U16(std::size_t at) const {
    return little ? static_cast<std::uint16_t>(b[at] | b[at + 1] << 8) : Big16(b, at);
  }
  std::uint32_t U32(std::size_t at) const { return little ? Little32(b, at) : Big32(b, at); }
};

// Where the entry with the tag starts in the IFD at `at`, or nothing.
std::optional<std::size_t> FindEntry(const Tiff& tiff, std::uint32_t at, std::uint16_t tag) {
  if (at > tiff.b.size() || tiff.b.size() - at < 2) return std::nullopt;
  const std::size_t count = tiff.U16(at);
  for (std::size_t i = 0; i < count; ++i) {
    // An entry takes 12 bytes, with tag, type, count and value at 0, 2, 4 and 8. One that runs
    // past the bytes ends the search, however many entries the count promises.
    const std::size_t entry = at + 2 + 12 * i;
    if (entry + 12 > tiff.b.size()) return std::nullopt;
    if (tiff.U16(entry) == tag) return entry;
  }
  return std::nullopt;
}

// Relies on the caller for the length: ParseExifDate makes sure of 19 characters first. Blanks and
// signs are not digits and fail.
bool Digits(std::string_view text, std::size_t at, std::size_t n, int& value) {
  value = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// "YYYY:MM:DD HH:MM:SS", with the usual stand-ins for an unknown date (blanks, zeros) refused.
std::optional<CaptionDate> ParseExifDate(std::string_view text) {
  if (text.size() < 19 || text[4] != ':' || text[7] != ':' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  CaptionDate d;
  if (!Digits(text, 0, 4, d.year) || !Digits(text, 5, 2, d.month) || !Digits(text, 8, 2, d.day) ||
      !Digits(text, 11, 2, d.hour) || !Digits(text, 14, 2, d.minute) || !Digits(text, 17, 2, d.second))
    return std::nullopt;
  // Year 0 has to be refused, as the caption block uses it for no date. Second 60 is let through,
  // as a leap second has it. "2026:05:03 14:22:07" passes, "0000:00:00 00:00:00" does not.
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.hour > 23 || d.minute > 59 ||
      d.second > 60)
    return std::nullopt;
  return d;
}

// IFD0's Exif pointer, then DateTimeOriginal in the Exif IFD: two IFDs, nothing followed further.
std::optional<CaptionDate> DateFromTiff(Bytes b) {
  if (b.size() < 8) return std::nullopt;
  Tiff tiff{b, false};
  // The sv suffix keeps the zero byte in the text; a plain literal would end there and shorten
  // "MM\0*" to "MM".
  if (Starts(b, 0, "II*\0"sv))
    tiff.little = true;
  else if (!Starts(b, 0, "MM\0*"sv))
    return std::nullopt;
  const auto pointer = FindEntry(tiff, tiff.U32(4), kExifIfdTag);
  if (!pointer) return std::nullopt;
  // The pointer entry's value is the offset of the Exif IFD. Offsets count from the TIFF header,
  // which is why the span has to begin there.
  const auto entry = FindEntry(tiff, tiff.U32(*pointer + 8), kDateTimeOriginalTag);
  if (!entry || tiff.U16(*entry + 2) != kAsciiType) return std::nullopt;
  const std::uint32_t count = tiff.U32(*entry + 4);
  // The date takes 19 characters, 20 with a closing zero.
  if (count < 19 || count > 64) return std::nullopt;
  const std::uint32_t at = tiff.U32(*entry + 8);  // over 4 bytes, so never kept in the entry itself
  if (at > b.size() || b.size() - at < count) return std::nullopt;
  return ParseExifDate(std::string_view(reinterpret_cast<const char*>(b.data() + at), count));
}

// An Exif payload that may begin with "Exif\0\0" before its TIFF header.
std::optional<CaptionDate> DateFromExif(Bytes b) {
  if (Starts(b, 0, "Exif\0\0"sv)) b = b.subspan(6);
  return DateFromTiff(b);
}

std::optional<CaptionDate> FromJpeg(Bytes b) {
  // Past the two bytes of the start marker.
  std::size_t at = 2;
  for (std::size_t step = 0; step < kMaxSteps && at + 4 <= b.size(); ++step) {
    if (b[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // the picture's data: no more headers
    const std::size_t length = Big16(b, at + 2);
    if (length < 2) return std::nullopt;
    // The length counts its own two bytes but not the marker's: 16 at position 2 means 14 payload
    // bytes from 6 on and the next marker at 20. A segment cut off by the end of the bytes is
    // still tried with what is there.
    const Bytes segment = b.subspan(at + 4, std::min(length - 2, b.size() - (at + 4)));
    // Other data can sit under the same marker, so a segment without the Exif mark is passed over.
    if (marker == 0xE1 && Starts(segment, 0, "Exif\0\0"sv)) return DateFromExif(segment);
    at += 2 + length;
  }
  return std::nullopt;
}

std::optional<CaptionDate> FromPng(Bytes b) {
  std::size_t at = 8;
  for (std::size_t step = 0; step < kMaxSteps && at + 8 <= b.size(); ++step) {
    const std::size_t length = Big32(b, at);
    if (length > b.size()) return std::nullopt;
    if (Starts(b, at + 4, "IEND")) return std::nullopt;
    if (Starts(b, at + 4, "eXIf")) return DateFromExif(b.subspan(at + 8, std::min(length, b.size() - (at + 8))));
    // Length, type and check sum take 12 bytes beside the data. The walk does not stop at the
    // pixel chunks, so an eXIf chunk behind them is found too when it lies within the bytes.
    at += 12 + length;
  }
  return std::nullopt;
}

std::optional<CaptionDate> FromWebp(Bytes b) {
  // Past "RIFF", the 4-byte size and "WEBP".
  std::size_t at = 12;
  for (std::size_t step = 0; step < kMaxSteps && at + 8 <= b.size(); ++step) {
    const std::size_t length = Little32(b, at + 4);
    if (length > b.size()) return std::nullopt;
    if (Starts(b, at, "EXIF")) return DateFromExif(b.subspan(at + 8, std::min(length, b.size() - (at + 8))));
    // An odd length is followed by a padding byte: 5 bytes of data move on by 8 + 5 + 1 = 14.
    at += 8 + length + (length & 1);
  }
  return std::nullopt;
}

// An ISO base media box: its type, where its payload starts and ends (within the bytes).
struct Box {
  std::string_view type;
  std::size_t start = 0, end = 0;
};

// The box at `at` inside [at, limit), or nothing when it does not fit.
std::optional<Box> BoxAt(Bytes b, std::size_t at, std::size_t limit) {
  if (at + 8 > limit) return std::nullopt;
  std::uint64_t size = Big32(b, at);
  std::size_t header = 8;
  // Size 1 means that the real size follows as 64 bits, which makes the header 16 bytes long; size
  // 0 means that the box runs to the limit.
  if (size == 1) {
    if (at + 16 > limit) return std::nullopt;
    size = std::uint64_t{Big32(b, at + 8)} << 32 | Big32(b, at + 12);
    header = 16;
  } else if (size == 0) {
    size = limit - at;
  }
  // A box smaller than its own header would end before its payload starts. Refusing it keeps start
  // <= end, which the callers' subtractions need.
  if (size < header) return std::nullopt;
  // A box reaching past what was read is cut to it: its start may still hold what is looked for.
  const std::size_t end = size > limit - at ? limit : at + static_cast<std::size_t>(size);
  return Box{std::string_view(reinterpret_cast<const char*>(b.data() + at + 4), 4), at + header, end};
}

// The first box of the type among those in [from, to).
std::optional<Box> FindBox(Bytes b, std::size_t from, std::size_t to, std::string_view type) {
  // Boxes lie end to end, so the end of one is the start of the next. Boxes nested inside them are
  // not searched.
  for (std::size_t step = 0; step < kMaxSteps; ++step) {
    const auto box = BoxAt(b, from, to);
    if (!box) return std::nullopt;
    if (box->type == type) return box;
    if (box->end <= from) return std::nullopt;
    from = box->end;
  }
  return std::nullopt;
}

std::optional<CaptionDate> FromJxl(Bytes b) {
  const auto box = FindBox(b, 0, b.size(), "Exif");
  // A 4-byte offset to the TIFF header, then the payload.
  if (!box || box->end - box->start < 4) return std::nullopt;
  // The offset counts from behind its own 4 bytes: a payload at 100 that begins with the number 0
  // has its TIFF header at 104.
  const std::size_t tiff = box->start + 4 + Big32(b, box->start);
  if (tiff >= box->end) return std::nullopt;
  return DateFromTiff(b.subspan(tiff, box->end - tiff));
}

// Reads an unsigned number of `size` bytes (0, 4 or 8) at `at`, moving past it.
std::optional<std::uint64_t> Sized(Bytes b, std::size_t& at, std::size_t end, unsigned size) {
  // Size 0 gives the value 0 and moves nothing, so a field the file leaves out reads as 0. Size 2
  // serves ids, methods and counts. On failure the position stays where it was.
  if (size != 0 && size != 2 && size != 4 && size != 8) return std::nullopt;
  if (at + size > end) return std::nullopt;
  std::uint64_t value = 0;
  for (unsigned i = 0; i < size; ++i) value = value << 8 | b[at + i];
  at += size;
  return value;
}

// HEIF: the meta box's item list names the Exif item; its location table gives its bytes.
std::optional<CaptionDate> FromHeif(Bytes b) {
  const auto meta = FindBox(b, 0, b.size(), "meta");
  if (!meta) return std::nullopt;
  // Without this step the first inner box would be read 4 bytes too early.
  const std::size_t inner = meta->start + 4;  // version and flags
  const auto iinf = FindBox(b, inner, meta->end, "iinf");
  const auto iloc = FindBox(b, inner, meta->end, "iloc");
  if (!iinf || !iloc) return std::nullopt;

  // First the id of the Exif item. The entry count, 2 bytes in version 0 and 4 in later ones, is
  // skipped, as the loop runs until no further box fits.
  std::size_t at = iinf->start;
  if (at + 4 > iinf->end) return std::nullopt;
  const unsigned iinfVersion = b[at];
  at += 4 + (iinfVersion == 0 ? 2 : 4);
  std::optional<std::uint32_t> exifItem;
  for (std::size_t step = 0; step < kMaxSteps && !exifItem; ++step) {
    const auto infe = BoxAt(b, at, iinf->end);
    if (!infe) break;
    // 12 bytes hold version and flags, a 2-byte id, the protection index and the item type.
    // Version 3 has a 4-byte id and needs 14, which the test before reading the type covers.
    if (infe->type == "infe" && infe->end - infe->start >= 12 && b[infe->start] >= 2) {
      const bool wide = b[infe->start] >= 3;
      std::size_t p = infe->start + 4;
      const std::uint32_t id = wide ? Big32(b, p) : Big16(b, p);
      p += (wide ? 4 : 2) + 2;  // the id, the protection index
      if (p + 4 <= infe->end && Starts(b, p, "Exif")) exifItem = id;
    }
    if (infe->end <= at) break;
    at = infe->end;
  }
  if (!exifItem) return std::nullopt;

  // Then that item's place in the file. The 8 bytes cover version and flags, two bytes of field
  // sizes and a 2-byte item count; version 2 has a 4-byte count and is checked again below.
  at = iloc->start;
  if (at + 8 > iloc->end) return std::nullopt;
  const unsigned version = b[at];
  at += 4;
  // The field sizes are packed as half bytes: 0x44 0x00 means 4-byte offsets and lengths, with no
  // base and no index.
  const unsigned offsetSize = b[at] >> 4, lengthSize = b[at] & 15, baseSize = b[at + 1] >> 4;
  const unsigned indexSize = version >= 1 ? b[at + 1] & 15 : 0;
  at += 2;
  std::uint32_t items = 0;
  if (version < 2) {
    items = Big16(b, at);
    at += 2;
  } else {
    if (at + 4 > iloc->end) return std::nullopt;
    items = Big32(b, at);
    at += 4;
  }
  // Items with other ids are read field by field too, since the next item starts only where the
  // last extent of this one ends.
  for (std::uint32_t i = 0; i < items && i < kMaxSteps; ++i) {
    const auto id = Sized(b, at, iloc->end, version < 2 ? 2 : 4);
    // Version 0 has no method field; the 0 set here stands for offsets counted in the file itself.
    std::optional<std::uint64_t> method = 0;
    if (version >= 1) method = Sized(b, at, iloc->end, 2);
    const auto reference = Sized(b, at, iloc->end, 2);
    const auto base = Sized(b, at, iloc->end, baseSize);
    const auto extents = Sized(b, at, iloc->end, 2);
    if (!id || !method || !reference || !base || !extents) return std::nullopt;
    for (std::uint64_t e = 0; e < *extents; ++e) {
      if (indexSize != 0 && !Sized(b, at, iloc->end, indexSize)) return std::nullopt;
      const auto offset = Sized(b, at, iloc->end, offsetSize);
      const auto length = Sized(b, at, iloc->end, lengthSize);
      if (!offset || !length) return std::nullopt;
      // Only the first extent, in the file itself: the Exif item's start holds the date.
      if (*id != *exifItem || e != 0) continue;
      if ((*method & 15) != 0) return std::nullopt;
      // Base and offset are each tested alone first, so their sum cannot overflow. The 4 bytes
      // added are the offset to the TIFF header, read below. An item that starts beyond the bytes
      // at hand gives no date.
      if (*base > b.size() || *offset > b.size() || *base + *offset + 4 > b.size()) return std::nullopt;
      const std::uint64_t start = *base + *offset;
      // Length 0 means everything up to the end; a longer extent than the bytes hold is cut to
      // them.
      const std::uint64_t end = *length == 0 ? b.size() : std::min<std::uint64_t>(start + *length, b.size());
      const std::uint64_t tiff = start + 4 + Big32(b, static_cast<std::size_t>(start));
      if (tiff >= end) return std::nullopt;
      return DateFromTiff(b.subspan(static_cast<std::size_t>(tiff), static_cast<std::size_t>(end - tiff)));
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<CaptionDate> DateTakenFromBytes(Bytes bytes) {
  // ReadDateTaken reads no more than this either, so both ways in look at the same part of a file.
  if (bytes.size() > kDateTakenReadLimit) bytes = bytes.first(kDateTakenReadLimit);
  if (Starts(bytes, 0, "\xFF\xD8")) return FromJpeg(bytes);
  if (Starts(bytes, 0, "II*\0"sv) || Starts(bytes, 0, "MM\0*"sv)) return DateFromTiff(bytes);
  if (Starts(bytes, 0, "\x89PNG\r\n\x1A\n")) return FromPng(bytes);
  if (Starts(bytes, 0, "RIFF") && Starts(bytes, 8, "WEBP")) return FromWebp(bytes);
  if (Starts(bytes, 0, "\0\0\0\x0CJXL \r\n\x87\n"sv)) return FromJxl(bytes);
  // The first box's 4-byte size can vary, so its type is looked for at 4.
  if (Starts(bytes, 4, "ftyp")) return FromHeif(bytes);
  return std::nullopt;
}

std::optional<CaptionDate> ReadDateTaken(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(kDateTakenReadLimit);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Most of the buffer may be unused for a small file; without the cut its zeros would count as
  // file data. An empty file leaves no bytes and matches no format.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return DateTakenFromBytes(bytes);
}

}  // namespace album

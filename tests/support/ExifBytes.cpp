/*
 * Assembles a minimal Exif block and wraps it in the framing of five file formats. ExifTiff makes
 * the block, and the other functions take it as opaque bytes, so one block serves them all. JPEG
 * and PNG insert it into an existing file, while WebP, HEIF and JPEG XL get a container built
 * around it. The worked sizes below assume a 19-character date, which gives a block of 64 bytes.
 */
#include "tests/support/ExifBytes.h"

#include <zlib.h>

#include <stdexcept>
#include <string_view>
#include <tuple>

namespace testing_support {

namespace {

void Append(ExifFile& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }
void Append(ExifFile& out, const ExifFile& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void Big32(ExifFile& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
void Big16(ExifFile& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
void Little32(ExifFile& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

ExifFile Box(std::string_view type, const ExifFile& payload) {
  ExifFile box;
  // The size field counts its own 8-byte header: a 2-byte payload gives 10.
  Big32(box, static_cast<std::uint32_t>(8 + payload.size()));
  Append(box, type);
  Append(box, payload);
  return box;
}

}  // namespace

ExifFile ExifTiff(const std::string& date, bool bigEndian) {
  ExifFile t;
  const auto u16 = [&](std::uint32_t v) {
    if (bigEndian) return Big16(t, v);
    t.push_back(static_cast<std::uint8_t>(v));
    t.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  const auto u32 = [&](std::uint32_t v) { bigEndian ? Big32(t, v) : Little32(t, v); };
  // The explicit length keeps the NUL inside the literal from ending the text early.
  Append(t, bigEndian ? std::string_view("MM\0*", 4) : std::string_view("II*\0", 4));
  u32(8);
  // IFD0: one entry, the Exif IFD's place; then the Exif IFD: one entry, the date's place.
  u16(1);
  // Offsets count from the start of the block. An IFD with one entry takes 2 + 12 + 4 = 18 bytes,
  // so the second starts at 26 and the date at 44.
  u16(0x8769), u16(4), u32(1), u32(8 + 18);
  u32(0);
  u16(1);
  // The count includes the NUL. A value of over 4 bytes does not fit in the entry, which then
  // holds its offset, so date needs at least 4 characters.
  u16(0x9003), u16(2), u32(static_cast<std::uint32_t>(date.size() + 1)), u32(8 + 18 + 18);
  u32(0);
  Append(t, date);
  t.push_back(0);
  return t;
}

ExifFile JpegWithExif(const ExifFile& jpeg, const ExifFile& tiff) {
  if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) throw std::runtime_error("not a JPEG");
  ExifFile out(jpeg.begin(), jpeg.begin() + 2);
  out.push_back(0xFF);
  out.push_back(0xE1);
  // The length covers its own two bytes and the 6-byte Exif prefix: 2 + 6 + 64 = 72. It has 16
  // bits, so the block may take at most 65527 bytes.
  Big16(out, static_cast<std::uint32_t>(2 + 6 + tiff.size()));
  Append(out, std::string_view("Exif\0\0", 6));
  Append(out, tiff);
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

ExifFile PngWithExif(const ExifFile& png, const ExifFile& tiff) {
  // These 33 bytes are the signature, then IHDR's length and type, data and checksum. Inserting
  // here puts the Exif ahead of the image data.
  const std::size_t afterHeader = 8 + 8 + 13 + 4;  // the signature, then IHDR
  if (png.size() < afterHeader) throw std::runtime_error("not a PNG");
  ExifFile out(png.begin(), png.begin() + afterHeader);
  ExifFile chunk;
  Append(chunk, "eXIf");
  Append(chunk, tiff);
  Big32(out, static_cast<std::uint32_t>(tiff.size()));
  Append(out, chunk);
  // The checksum covers type and data but not the length, which is why the chunk is gathered
  // separately first.
  Big32(out, static_cast<std::uint32_t>(crc32(0, chunk.data(), static_cast<uInt>(chunk.size()))));
  out.insert(out.end(), png.begin() + afterHeader, png.end());
  return out;
}

ExifFile WebpWithExif(const ExifFile& tiff) {
  ExifFile chunks;
  Append(chunks, "VP8X");
  Little32(chunks, 10);
  chunks.insert(chunks.end(), {0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // the Exif flag; a 1 x 1 canvas
  Append(chunks, "EXIF");
  Little32(chunks, static_cast<std::uint32_t>(tiff.size()));
  Append(chunks, tiff);
  // RIFF chunks start at even positions; the filler byte is left out of the chunk's own length but
  // counted in the file's.
  if (tiff.size() % 2) chunks.push_back(0);
  ExifFile out;
  Append(out, "RIFF");
  Little32(out, static_cast<std::uint32_t>(4 + chunks.size()));
  Append(out, "WEBP");
  Append(out, chunks);
  return out;
}

ExifFile HeifWithExif(const ExifFile& tiff) {
  ExifFile ftyp;
  Append(ftyp, "heic");
  Big32(ftyp, 0);
  Append(ftyp, "mif1heic");
  // Item 2 is the Exif; item 1, a picture, stands before it in both tables.
  ExifFile iinf = {0, 0, 0, 0};
  Big16(iinf, 2);
  for (const auto& [id, type] : {std::pair{1u, "hvc1"}, std::pair{2u, "Exif"}}) {
    // Version 2 of the entry, the form that carries a four-letter item type; the last byte pushed
    // is an empty name.
    ExifFile infe = {2, 0, 0, 0};
    Big16(infe, id);
    Big16(infe, 0);
    Append(infe, type);
    infe.push_back(0);
    Append(iinf, Box("infe", infe));
  }
  const auto meta = [&](std::uint32_t exifAt) {
    ExifFile iloc = {0, 0, 0, 0, 0x44, 0x00};  // version 0; offsets and lengths of 4 bytes, no base
    Big16(iloc, 2);
    // Each item has a single extent. The Exif one is 4 bytes longer than the block because the
    // offset field in front belongs to it.
    for (const auto& [id, at, length] :
         {std::tuple{1u, 0u, 0u}, std::tuple{2u, exifAt, 4u + std::uint32_t(tiff.size())}}) {
      Big16(iloc, id);
      Big16(iloc, 0);
      Big16(iloc, 1);
      Big32(iloc, at);
      Big32(iloc, length);
    }
    ExifFile payload = {0, 0, 0, 0};
    Append(payload, Box("iinf", iinf));
    Append(payload, Box("iloc", iloc));
    return Box("meta", payload);
  };
  ExifFile out = Box("ftyp", ftyp);
  // The offset counts from the start of the file and so depends on the size of meta, which itself
  // contains the offset. The field is 4 bytes wide whatever its value, so a trial meta(0) has the
  // final size. For a 64-byte block that is 24 + 112 + 8 = 144, the 8 being mdat's header.
  const std::size_t exifAt = out.size() + meta(0).size() + 8;
  Append(out, meta(static_cast<std::uint32_t>(exifAt)));
  ExifFile mdat;
  Big32(mdat, 0);  // the TIFF header right after the offset
  Append(mdat, tiff);
  Append(out, Box("mdat", mdat));
  return out;
}

ExifFile JxlWithExif(const ExifFile& tiff) {
  ExifFile out = {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  ExifFile ftyp;
  Append(ftyp, "jxl ");
  Big32(ftyp, 0);
  Append(ftyp, "jxl ");
  Append(out, Box("ftyp", ftyp));
  ExifFile exif;
  // As in HEIF, four bytes ahead of the block say how far on the TIFF header starts; here it
  // follows directly.
  Big32(exif, 0);
  Append(exif, tiff);
  Append(out, Box("Exif", exif));
  Append(out, Box("jxlc", {0xFF, 0x0A}));
  return out;
}

}  // namespace testing_support

/*
 * Builds picture files in memory for tests: hostile ones that are cut, altered or claim huge
 * dimensions, and tiny samples of many formats. Byte-appending helpers write headers field by
 * field, and several builders serve both sets, with withPixels choosing between a full body and a
 * short filler. Other files come from FreeImage's own encoders through Saved. FormatSamples passes
 * its results through Loads and drops what FreeImage cannot read back, while HostilePictures
 * returns its list without trying to load it.
 */
#include "tools/HostilePictures.h"

#include <FreeImage.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "album/base/FreeImageBitmap.h"
#include "album/base/LibraryHandle.h"
#include "tools/SamplePictures.h"

namespace tools {

namespace {

using Memory = album::LibraryHandle<FIMEMORY, FreeImage_CloseMemory>;

// Keeps the low 16 bits and drops the rest, so 65535 is the largest dimension a 16-bit header
// field here can carry.
void Big16(FileBytes& bytes, std::uint32_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  bytes.push_back(static_cast<std::uint8_t>(value));
}
// The high half goes first, as big-endian order needs: 474 becomes 00 00 01 DA.
void Big32(FileBytes& bytes, std::uint32_t value) {
  Big16(bytes, value >> 16);
  Big16(bytes, value & 0xFFFF);
}
void Little16(FileBytes& bytes, std::uint32_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}
// The low half goes first: 124 becomes 7C 00 00 00.
void Little32(FileBytes& bytes, std::uint32_t value) {
  Little16(bytes, value & 0xFFFF);
  Little16(bytes, value >> 16);
}
// Appends the characters without the terminating zero, so a four-letter chunk name takes exactly
// four bytes.
void Text(FileBytes& bytes, const char* text) { bytes.insert(bytes.end(), text, text + std::strlen(text)); }

// A picture as FreeImage saves it in the format, through memory.
FileBytes Saved(FIBITMAP* bitmap, FREE_IMAGE_FORMAT format, int flags = 0) {
  const Memory memory(FreeImage_OpenMemory());
  FileBytes bytes;
  // A format that refuses the bitmap leaves bytes empty, which Loads later treats as unreadable.
  if (FreeImage_SaveToMemory(format, bitmap, memory.get(), flags)) {
    BYTE* data = nullptr;
    DWORD size = 0;
    // The pointer belongs to the memory stream and dies with it, so the bytes are copied out
    // before memory closes.
    FreeImage_AcquireMemory(memory.get(), &data, &size);
    bytes.assign(data, data + size);
  }
  return bytes;
}

// The seed is fixed because HostilePictures alters a file made from this picture at fixed offsets.
album::FreeImageBitmap Photo(int width, int height) { return MakeSamplePicture(width, height, 7); }

// An SGI file of three channels. With pixels, 12 x 8 gives 512 + 288 = 800 bytes; without them the
// file is 600 bytes whatever size the header claims.
FileBytes SgiFile(std::uint32_t width, std::uint32_t height, bool withPixels) {
  FileBytes bytes;
  Big16(bytes, 474);
  bytes.push_back(0);  // stored as it is, no run-length coding
  bytes.push_back(1);  // a byte a channel
  Big16(bytes, 3);
  Big16(bytes, width);
  Big16(bytes, height);
  Big16(bytes, 3);
  Big32(bytes, 0);
  Big32(bytes, 255);
  // The header takes a fixed 512 bytes; the fields above fill 20 and zeros the rest.
  bytes.resize(512, 0);
  if (withPixels)
    for (std::uint32_t i = 0; i < width * height * 3; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 37));
  else
    bytes.resize(600, 0x55);
  return bytes;
}

// An uncompressed 24-bit DDS: four bytes of magic and a 124-byte header, so pixels start at byte
// 128. Without pixels, 64 filler bytes follow and the file stays at 192 bytes.
FileBytes DdsFile(std::uint32_t width, std::uint32_t height, bool withPixels) {
  FileBytes bytes;
  Text(bytes, "DDS ");
  Little32(bytes, 124);
  Little32(bytes, 0x1 | 0x2 | 0x4 | 0x1000);  // caps, height, width, pixel format
  Little32(bytes, height);
  Little32(bytes, width);
  // The bytes in one row, matching the 24 bits a pixel set below; 12 pixels take 36.
  Little32(bytes, width * 3);
  Little32(bytes, 0);
  Little32(bytes, 0);
  for (int i = 0; i < 11; ++i) Little32(bytes, 0);
  Little32(bytes, 32);    // the pixel format: its size
  Little32(bytes, 0x40);  // uncompressed RGB
  Little32(bytes, 0);
  Little32(bytes, 24);
  Little32(bytes, 0xFF0000);
  Little32(bytes, 0x00FF00);
  Little32(bytes, 0x0000FF);
  Little32(bytes, 0);
  Little32(bytes, 0x1000);  // a texture
  for (int i = 0; i < 4; ++i) Little32(bytes, 0);
  if (withPixels)
    for (std::uint32_t i = 0; i < width * height * 3; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 11));
  else
    bytes.resize(bytes.size() + 64, 0x33);
  return bytes;
}

// An interleaved bitmap of one plane, two colours.
FileBytes IffFile(std::uint32_t width, std::uint32_t height, bool withPixels) {
  FileBytes body;
  // Rows are padded to whole 16-bit words: 12 pixels take 2 bytes, and 65535 take 8192.
  const std::uint32_t rowBytes = (width + 15) / 16 * 2;
  if (withPixels)
    for (std::uint32_t i = 0; i < rowBytes * height; ++i) body.push_back(static_cast<std::uint8_t>(0xA5 ^ i));
  else
    body.resize(32, 0xFF);
  // Gathered apart from the FORM header because that header states their total length, known once
  // the body is in.
  FileBytes chunks;
  Text(chunks, "ILBM");
  Text(chunks, "BMHD");
  Big32(chunks, 20);
  Big16(chunks, width);
  Big16(chunks, height);
  Big32(chunks, 0);
  chunks.insert(chunks.end(), {1, 0, 0, 0});  // one plane, no mask, not compressed
  Big16(chunks, 0);
  chunks.insert(chunks.end(), {1, 1});
  Big16(chunks, width);
  Big16(chunks, height);
  Text(chunks, "CMAP");
  Big32(chunks, 6);
  chunks.insert(chunks.end(), {0, 0, 0, 250, 200, 100});
  Text(chunks, "BODY");
  // The length given is that of the bytes present, so in the short form it is the dimensions in
  // BMHD that promise more than the body holds.
  Big32(chunks, static_cast<std::uint32_t>(body.size()));
  chunks.insert(chunks.end(), body.begin(), body.end());
  // A chunk of odd length is followed by a zero that its own length leaves out but the FORM length
  // counts.
  if (body.size() & 1) chunks.push_back(0);
  FileBytes bytes;
  Text(bytes, "FORM");
  Big32(bytes, static_cast<std::uint32_t>(chunks.size()));
  bytes.insert(bytes.end(), chunks.begin(), chunks.end());
  return bytes;
}

// Writes a number in groups of seven bits, highest first, with the top bit set on each group but
// the last. 65535 splits into 3, 127 and 127 and is written 83 FF 7F.
void WbmpNumber(FileBytes& bytes, std::uint32_t value) {
  FileBytes groups;
  // The loop runs at least once, so zero still yields one group.
  do {
    groups.insert(groups.begin(), static_cast<std::uint8_t>(value & 0x7F));
    value >>= 7;
  } while (value != 0);
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) groups[i] |= 0x80;
  bytes.insert(bytes.end(), groups.begin(), groups.end());
}

// 72 bytes in total: type and fixed header, two three-byte dimensions and 64 bytes of pixels,
// against the 8192 x 65535 bytes such a bilevel picture needs.
FileBytes WbmpBomb() {
  FileBytes bytes{0, 0};
  WbmpNumber(bytes, 65535);
  WbmpNumber(bytes, 65535);
  bytes.resize(bytes.size() + 64, 0xF0);
  return bytes;
}

// A 37-byte file whose screen and single frame both claim 65535 x 65535, with four bytes of
// compressed data behind them.
FileBytes GifBomb() {
  FileBytes bytes;
  Text(bytes, "GIF89a");
  Little16(bytes, 65535);
  Little16(bytes, 65535);
  bytes.insert(bytes.end(), {0x80, 0, 0});  // a global palette of two colours
  bytes.insert(bytes.end(), {0, 0, 0, 255, 255, 255});
  bytes.push_back(0x2C);
  Little16(bytes, 0);
  Little16(bytes, 0);
  Little16(bytes, 65535);
  Little16(bytes, 65535);
  bytes.push_back(0);
  bytes.push_back(2);  // the smallest code size
  bytes.insert(bytes.end(), {4, 0x84, 0x8F, 0xA9, 0xCB, 0});
  bytes.push_back(0x3B);
  return bytes;
}

// Ends in the middle of the second value, with no closing brace, although 16 x 16 pixels call for
// 32 values.
FileBytes CutXbm() {
  FileBytes bytes;
  Text(bytes, "#define a_width 16\n#define a_height 16\nstatic char a_bits[] = {\n0x00, 0x0");
  return bytes;
}

// Complete, unlike CutXbm: 8 x 2 pixels at one bit each need just the two values given.
FileBytes XbmFile() {
  FileBytes bytes;
  Text(bytes, "#define s_width 8\n#define s_height 2\nstatic char s_bits[] = {\n0x3c, 0xc3 };\n");
  return bytes;
}

// A Sun raster file: eight big-endian 32-bit fields, then uncompressed 24-bit rows.
FileBytes RasFile(std::uint32_t width, std::uint32_t height) {
  FileBytes bytes;
  Big32(bytes, 0x59a66a95);
  Big32(bytes, width);
  Big32(bytes, height);
  Big32(bytes, 24);
  // Rows are padded to an even length: 5 pixels take 15 bytes and are stored as 16.
  const std::uint32_t line = (width * 3 + 1) / 2 * 2;
  Big32(bytes, line * height);
  Big32(bytes, 1);  // standard
  Big32(bytes, 0);
  Big32(bytes, 0);
  for (std::uint32_t i = 0; i < line * height; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 13));
  return bytes;
}

// Run-length coded with literal bytes only: each below 0xC0.
FileBytes PcxFile(std::uint32_t width, std::uint32_t height) {
  FileBytes bytes{10, 5, 1, 8};
  Little16(bytes, 0);
  Little16(bytes, 0);
  // The header holds the last column and row, not the size: a width of 12 is written as 11. Width
  // and height must therefore be at least 1.
  Little16(bytes, width - 1);
  Little16(bytes, height - 1);
  Little16(bytes, 72);
  Little16(bytes, 72);
  // Zeros fill the palette area, putting the plane count at byte 65, where the format expects it.
  bytes.resize(65, 0);
  bytes.push_back(3);  // planes
  // The length of one plane's row, rounded up to even; each picture row holds three of them, one a
  // channel.
  const std::uint32_t line = (width + 1) / 2 * 2;
  Little16(bytes, line);
  Little16(bytes, 1);
  bytes.resize(128, 0);
  for (std::uint32_t i = 0; i < line * 3 * height; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7 % 0xC0));
  return bytes;
}

// A Commodore 64 Koala picture of 10003 bytes: a two-byte load address, 8000 of bitmap, 2000 of
// colour data and one for the background.
FileBytes KoalaFile() {
  FileBytes bytes{0x00, 0x60};
  for (int i = 0; i < 8000; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 29));
  for (int i = 0; i < 2000; ++i) bytes.push_back(static_cast<std::uint8_t>(i % 16 * 17));
  bytes.push_back(0);
  return bytes;
}

// Tells the format from the content alone, as no file name is given, then decodes in full. Success
// means that a bitmap came back, not that its pixels match the source.
bool Loads(const FileBytes& bytes) {
  if (bytes.empty()) return false;
  // The cast is there because FreeImage takes a non-const pointer; it wraps the caller's buffer
  // without copying, so bytes must outlive memory.
  const Memory memory(FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())));
  const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory.get(), 0);
  if (format == FIF_UNKNOWN) return false;
  const album::FreeImageBitmap bitmap(FreeImage_LoadFromMemory(format, memory.get(), 0));
  return bitmap != nullptr;
}

}  // namespace

// An uncompressed one-bit TIFF that declares the size asked for but carries 6000 zero bytes of
// data whatever that size is. At 100 x 100 a row takes 13 bytes and the strip 1300, so the data
// suffices; at 1000 x 1000 it needs 125000.
FileBytes BilevelTiff(std::uint32_t width, std::uint32_t height) {
  FileBytes bytes;
  Text(bytes, "II*");
  bytes.push_back(0);
  Little32(bytes, 8);  // the directory follows
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t value;
  };
  constexpr std::uint16_t kShort = 3, kLong = 4;
  const std::uint32_t rowBytes = (width + 7) / 8;
  // Tags stay in ascending order, as TIFF requires. The zero for 273 is a placeholder that the
  // loop replaces with dataAt.
  const Entry entries[] = {
      {256, kLong, width},
      {257, kLong, height},
      {258, kShort, 1},
      {259, kShort, 1},  // no compression
      {262, kShort, 0},
      {273, kLong, 0},
      {277, kShort, 1},
      {278, kLong, height},
      {279, kLong, rowBytes * height},
  };
  const std::uint32_t count = sizeof entries / sizeof entries[0];
  // File header, entry count, entries of 12 bytes and the closing offset: nine entries put the
  // data at 8 + 2 + 108 + 4 = 122.
  const std::uint32_t dataAt = 8 + 2 + count * 12 + 4;
  Little16(bytes, count);
  for (const Entry& entry : entries) {
    Little16(bytes, entry.tag);
    Little16(bytes, entry.type);
    Little32(bytes, 1);
    Little32(bytes, entry.tag == 273 ? dataAt : entry.value);  // a short sits in the low half
  }
  Little32(bytes, 0);  // no further directory
  bytes.resize(dataAt + 6000, 0);
  return bytes;
}

FileBytes DdsBomb(std::uint32_t width, std::uint32_t height) { return DdsFile(width, height, false); }

FileBytes SmallPsd() {
  const album::FreeImageBitmap photo = Photo(64, 48);
  return Saved(photo.get(), FIF_PSD);
}

std::vector<HostilePicture> HostilePictures() {
  // The cut and the changed bytes below rely on this file's layout and on its having at least 200
  // bytes; another size or seed in SmallPsd can move what the offsets hit.
  const FileBytes psd = SmallPsd();
  std::vector<HostilePicture> pictures;
  // Cut inside its header's resources: the reader reads past what it allocated.
  pictures.push_back({"cut.psd", HostileKind::ReaderCrash, FileBytes(psd.begin(), psd.begin() + 200)});
  pictures.push_back({"cut.xbm", HostileKind::ReaderHang, CutXbm()});
  // Cut inside its header's channel list: the header-only reading spins as the decode does.
  const std::string exr(
      "v/1\x01\x02\0\0\0channels\0chlist\0"
      "7\0",
      26);
  // The length of 26 is explicit because the text holds zero bytes that would otherwise end it
  // early. The literal is split before the 7 since \0 followed by 7 would be read as one octal
  // escape.
  pictures.push_back({"cut.exr", HostileKind::ReaderHang, FileBytes(exr.begin(), exr.end())});
  pictures.push_back({"bomb.gif", HostileKind::Bomb, GifBomb()});
  // 192 bytes that claim 65535 x 65535 pixels of three bytes, nearly 13 GB once decoded.
  pictures.push_back({"bomb.dds", HostileKind::Bomb, DdsFile(65535, 65535, false)});
  pictures.push_back({"bomb.iff", HostileKind::Bomb, IffFile(65535, 65535, false)});
  pictures.push_back({"bomb.wbmp", HostileKind::Bomb, WbmpBomb()});
  pictures.push_back({"bomb.sgi", HostileKind::Bomb, SgiFile(65535, 65535, false)});
  // One byte changed: the channel count, a length in the header's resources.
  for (const auto& [offset, value] : {std::pair{13, 0x7F}, std::pair{104, 0xFF}, std::pair{110, 0x7F}}) {
    // A new copy each time, so every file differs from the original in one byte. Offset 13 is the
    // low byte of the big-endian channel count, which becomes 127.
    FileBytes mutated = psd;
    mutated[offset] = static_cast<std::uint8_t>(value);
    pictures.push_back({"mutated-" + std::to_string(offset) + ".psd", HostileKind::ReaderCrash, mutated});
  }
  return pictures;
}

// Converts one photo to the depths the various formats accept, saves each, adds the hand-built
// files and returns those that load. The result can thus be shorter than the lists here, depending
// on what the FreeImage in use supports.
std::vector<FormatSample> FormatSamples() {
  const album::FreeImageBitmap photo = Photo(12, 8);
  const album::FreeImageBitmap palette(FreeImage_ColorQuantize(photo.get(), FIQ_WUQUANT));
  const album::FreeImageBitmap grey(FreeImage_ConvertToGreyscale(photo.get()));
  const album::FreeImageBitmap mono(FreeImage_Threshold(photo.get(), 128));
  const album::FreeImageBitmap rgba(FreeImage_ConvertTo32Bits(photo.get()));
  const album::FreeImageBitmap floats(FreeImage_ConvertToRGBF(photo.get()));
  struct Saving {
    const char* file;
    FREE_IMAGE_FORMAT format;
    FIBITMAP* bitmap;
    int flags;
  };
  // The entries borrow the bitmaps owned above, which must live until the saving loop ends. A
  // conversion that failed leaves a null pointer, and that loop skips it.
  const Saving savings[] = {
      {"sample.bmp", FIF_BMP, photo.get(), 0},
      {"sample.ico", FIF_ICO, rgba.get(), 0},
      {"sample.jpg", FIF_JPEG, photo.get(), 0},
      {"sample.jng", FIF_JNG, photo.get(), 0},
      {"sample.pbm", FIF_PBM, mono.get(), 0},
      {"sample-raw.pbm", FIF_PBMRAW, mono.get(), 0},
      {"sample.pgm", FIF_PGM, grey.get(), 0},
      {"sample-raw.pgm", FIF_PGMRAW, grey.get(), 0},
      {"sample.png", FIF_PNG, rgba.get(), 0},
      {"sample.ppm", FIF_PPM, photo.get(), 0},
      {"sample-raw.ppm", FIF_PPMRAW, photo.get(), 0},
      {"sample.tga", FIF_TARGA, photo.get(), 0},
      {"sample-rle.tga", FIF_TARGA, photo.get(), TARGA_SAVE_RLE},
      {"sample.tif", FIF_TIFF, photo.get(), 0},
      {"sample.wbmp", FIF_WBMP, mono.get(), 0},
      {"sample.psd", FIF_PSD, photo.get(), 0},
      {"sample.xpm", FIF_XPM, palette.get(), 0},
      {"sample.gif", FIF_GIF, palette.get(), 0},
      {"sample.hdr", FIF_HDR, floats.get(), 0},
      {"sample.exr", FIF_EXR, floats.get(), 0},
      {"sample.j2k", FIF_J2K, photo.get(), 0},
      {"sample.jp2", FIF_JP2, photo.get(), 0},
      {"sample.pfm", FIF_PFM, floats.get(), 0},
      {"sample.webp", FIF_WEBP, photo.get(), 0},
      {"sample.jxr", FIF_JXR, photo.get(), 0},
  };
  std::vector<FormatSample> samples;
  for (const Saving& saving : savings)
    if (saving.bitmap) samples.push_back({saving.file, Saved(saving.bitmap, saving.format, saving.flags)});
  // Formats FreeImage reads but does not write.
  samples.push_back({"sample.sgi", SgiFile(12, 8, true)});
  samples.push_back({"sample.dds", DdsFile(12, 8, true)});
  samples.push_back({"sample.iff", IffFile(12, 8, true)});
  samples.push_back({"sample.xbm", XbmFile()});
  samples.push_back({"sample.ras", RasFile(12, 8)});
  samples.push_back({"sample.pcx", PcxFile(12, 8)});
  samples.push_back({"sample.koa", KoalaFile()});
  // Only those FreeImage reads back.
  std::erase_if(samples, [](const FormatSample& sample) { return !Loads(sample.bytes); });
  return samples;
}

// Replaces an existing file. The stream creates no folders, so the parent must already exist, and
// the caller gets no result to check.
void WriteBytes(const std::filesystem::path& file, const FileBytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tools

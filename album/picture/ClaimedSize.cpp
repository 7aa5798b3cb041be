/*
 * Works out width, height and bits a pixel from the headers of six picture formats, without
 * decoding pixels. Each public function rewinds the file and runs one format's reader, which
 * checks what the file starts with and walks only as far as it must. The numbers then pass one
 * common filter for impossible sizes. The file position is shared state: the readers count on
 * starting at byte 0 and leave it wherever they stopped.
 */
#include "album/picture/ClaimedSize.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace album {

namespace {

std::uint32_t Little16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t Little32(const std::uint8_t* p) { return Little16(p) | Little16(p + 2) << 16; }
std::uint32_t Big16(const std::uint8_t* p) { return p[0] << 8 | p[1]; }

bool ReadBytes(std::FILE* file, std::uint8_t* into, std::size_t count) {
  return std::fread(into, 1, count, file) == count;
}

// Checked while still unsigned, so a claimed width of 0x80000000 is refused instead of turning
// negative in the cast.
std::optional<ClaimedSize> Sized(std::uint32_t width, std::uint32_t height, std::int32_t bpp) {
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return std::nullopt;
  return ClaimedSize{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), bpp};
}

// The screen and the first image's frame: the reader allocates by either.
std::optional<ClaimedSize> GifSize(std::FILE* file) {
  std::array<std::uint8_t, 13> header{};
  if (!ReadBytes(file, header.data(), header.size()) || std::memcmp(header.data(), "GIF8", 4) != 0) return std::nullopt;
  std::uint32_t width = Little16(&header[6]), height = Little16(&header[8]);
  // A colour table may follow the header, 3 bytes for each of 2^(n+1) colours: n = 7 gives 3 << 8
  // = 768 bytes to skip.
  if (header[10] & 0x80) std::fseek(file, 3L << ((header[10] & 7) + 1), SEEK_CUR);
  // When the file ends or another kind of block comes before the first image, the screen's size
  // stands.
  for (int block = std::fgetc(file); block != EOF; block = std::fgetc(file)) {
    if (block == 0x2C) {
      std::array<std::uint8_t, 8> frame{};
      if (!ReadBytes(file, frame.data(), frame.size())) break;
      // A frame can be larger than the screen: a 10 x 10 screen with a 500 x 20 frame gives 500 x
      // 20.
      width = std::max(width, Little16(&frame[4]));
      height = std::max(height, Little16(&frame[6]));
      break;
    }
    if (block != 0x21 || std::fgetc(file) == EOF) break;
    // An extension: sub-blocks until an empty one.
    for (int length = std::fgetc(file); length > 0; length = std::fgetc(file)) std::fseek(file, length, SEEK_CUR);
  }
  return Sized(width, height, 8);
}

std::optional<ClaimedSize> DdsSize(std::FILE* file) {
  std::array<std::uint8_t, 92> header{};
  if (!ReadBytes(file, header.data(), header.size()) || std::memcmp(header.data(), "DDS ", 4) != 0) return std::nullopt;
  constexpr std::uint32_t kFourCc = 0x4;
  const std::uint32_t flags = Little32(&header[80]), bitCount = Little32(&header[88]);
  // Data with a four-character code counts as 32 bits, whatever bit count the header gives;
  // without one, 16-bit pixels count as 24.
  return Sized(Little32(&header[16]), Little32(&header[12]), (flags & kFourCc) || bitCount > 24 ? 32 : 24);
}

// FORM, then chunks until the bitmap header (BMHD).
std::optional<ClaimedSize> IffSize(std::FILE* file) {
  std::array<std::uint8_t, 12> form{};
  if (!ReadBytes(file, form.data(), form.size()) || std::memcmp(form.data(), "FORM", 4) != 0) return std::nullopt;
  std::array<std::uint8_t, 8> chunk{};
  while (ReadBytes(file, chunk.data(), chunk.size())) {
    const std::uint32_t length = Big16(&chunk[4]) << 16 | Big16(&chunk[6]);
    if (std::memcmp(chunk.data(), "BMHD", 4) == 0) {
      std::array<std::uint8_t, 9> bitmap{};
      if (!ReadBytes(file, bitmap.data(), bitmap.size())) return std::nullopt;
      // Up to 8 bit planes count as 8 bits a pixel, more as 24.
      return Sized(Big16(&bitmap[0]), Big16(&bitmap[2]), bitmap[8] <= 8 ? 8 : 24);
    }
    // Chunks are padded to an even length, so one of 5 bytes takes up 6.
    if (std::fseek(file, static_cast<long>(length + (length & 1)), SEEK_CUR) != 0) break;
  }
  return std::nullopt;
}

// WBMP numbers: seven bits a byte, the high bit telling that more follow.
std::optional<std::uint32_t> WbmpNumber(std::FILE* file) {
  std::uint32_t value = 0;
  // Five bytes at most, so a long run of set high bits ends in failure. The bytes 0x81 0x00 give 1
  // << 7 | 0 = 128.
  for (int i = 0; i < 5; ++i) {
    const int byte = std::fgetc(file);
    if (byte == EOF) return std::nullopt;
    value = value << 7 | (byte & 0x7F);
    if (!(byte & 0x80)) return value;
  }
  return std::nullopt;
}

std::optional<ClaimedSize> WbmpSize(std::FILE* file) {
  // The type must be 0. A number that cannot be read is an empty optional, which also differs from
  // 0 and is refused here.
  if (WbmpNumber(file) != 0u) return std::nullopt;
  int fixedHeader = std::fgetc(file);
  // Extension headers, each byte telling whether another follows.
  for (int extension = fixedHeader; extension != EOF && (extension & 0x80);) extension = std::fgetc(file);
  // Both calls move the file position, so the order counts: width comes before height in the file.
  const auto width = WbmpNumber(file), height = WbmpNumber(file);
  if (fixedHeader == EOF || !width || !height) return std::nullopt;
  return Sized(*width, *height, 1);
}

std::optional<ClaimedSize> SgiSize(std::FILE* file) {
  std::array<std::uint8_t, 12> header{};
  if (!ReadBytes(file, header.data(), header.size()) || Big16(&header[0]) != 474) return std::nullopt;
  // A count of 0 channels or rows is taken as 1. Channel counts other than 1 and 3 give 32 bits.
  const std::uint32_t channels = std::max(1u, Big16(&header[10]));
  return Sized(Big16(&header[6]), std::max(1u, Big16(&header[8])), channels == 3 ? 24 : channels == 1 ? 8 : 32);
}

std::uint32_t Big32(const std::uint8_t* p) { return Big16(p) << 16 | Big16(p + 2); }

// The header chunk, and the chunks before the pixels for a transparency chunk (which the
// decoder may turn into an alpha channel).
std::optional<ClaimedSize> PngSize(std::FILE* file, bool& plain) {
  plain = false;
  std::array<std::uint8_t, 8 + 8 + 13> header{};
  if (!ReadBytes(file, header.data(), header.size()) || std::memcmp(header.data(), "\x89PNG\r\n\x1a\n", 8) != 0 ||
      std::memcmp(&header[12], "IHDR", 4) != 0 || Big32(&header[8]) != 13)
    return std::nullopt;
  const std::uint8_t depth = header[24], colour = header[25];
  std::int32_t bpp = 0;
  // 0 marks a kind not handled here, such as 16 bits a channel. It keeps the loop below from
  // running, so plain stays false.
  if (depth == 8) bpp = colour == 0 || colour == 3 ? 8 : colour == 2 ? 24 : colour == 6 ? 32 : 0;
  std::fseek(file, 4, SEEK_CUR);  // the header's check sum
  std::array<std::uint8_t, 8> chunk{};
  // Only reaching IDAT with no tRNS before it makes the file plain. In a cut file a skip past the
  // end can succeed, but the next read then fails and ends the loop.
  while (bpp != 0 && ReadBytes(file, chunk.data(), chunk.size())) {
    if (std::memcmp(&chunk[4], "IDAT", 4) == 0) {
      plain = true;
      break;
    }
    if (std::memcmp(&chunk[4], "tRNS", 4) == 0) break;
    // The length leaves out the 4-byte check sum that follows the data.
    if (std::fseek(file, static_cast<long>(Big32(chunk.data())) + 4, SEEK_CUR) != 0) break;
  }
  return Sized(Big32(&header[16]), Big32(&header[20]), bpp);
}

// Rewinding also clears the end-of-file and error flags, so an earlier read to the end does no
// harm.
std::optional<ClaimedSize> FromStart(std::FILE* file, std::optional<ClaimedSize> (*read)(std::FILE*)) {
  std::rewind(file);
  return read(file);
}

}  // namespace

std::optional<ClaimedSize> ReadPlainPngSize(std::FILE* file) {
  std::rewind(file);
  bool plain = false;
  const auto size = PngSize(file, plain);
  // PngSize also returns a size for kinds it does not handle, with 0 bits a pixel, so the flag has
  // to decide.
  return plain ? size : std::nullopt;
}

std::optional<ClaimedSize> ReadGifSize(std::FILE* file) { return FromStart(file, GifSize); }
std::optional<ClaimedSize> ReadDdsSize(std::FILE* file) { return FromStart(file, DdsSize); }
std::optional<ClaimedSize> ReadIffSize(std::FILE* file) { return FromStart(file, IffSize); }
std::optional<ClaimedSize> ReadWbmpSize(std::FILE* file) { return FromStart(file, WbmpSize); }
std::optional<ClaimedSize> ReadSgiSize(std::FILE* file) { return FromStart(file, SgiSize); }

}  // namespace album

#include "album/picture/PictureExtent.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>

#include "album/picture/PictureFormats.h"

namespace album {

namespace {

std::uint64_t SizeOf(std::FILE* file) {
  struct stat info {};
  return ::fstat(::fileno(file), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// Whether the file holds `bytes`, noting them as the size it needs.
PictureExtent NeedsUpTo(std::uint64_t bytes, std::FILE* file, std::uint64_t& needed) {
  needed = bytes;
  return SizeOf(file) < bytes ? PictureExtent::EndsEarly : PictureExtent::Whole;
}

// 128 bytes of header, then run-length coded lines (bytes a line x planes x height once
// unpacked), then for 8 bits in one plane a 769-byte palette.
PictureExtent PcxExtent(std::FILE* file, std::uint64_t& needed) {
  std::array<std::uint8_t, 128> header{};
  if (std::fread(header.data(), 1, header.size(), file) != header.size()) return PictureExtent::NoPixels;
  const auto little = [&header](int at) { return std::uint32_t{header[at]} | std::uint32_t{header[at + 1]} << 8; };
  const std::uint32_t xMin = little(4), yMin = little(6), xMax = little(8), yMax = little(10);
  if (xMax < xMin || yMax < yMin) return PictureExtent::Whole;  // the reader refuses it itself
  const std::uint64_t unpacked = std::uint64_t{little(66)} * header[65] * (yMax - yMin + 1);
  std::uint64_t got = 0;
  if (header[2] == 1) {
    const std::uint64_t palette = header[3] == 8 && header[65] == 1 ? 769 : 0;
    for (int byte = std::fgetc(file); got < unpacked; byte = std::fgetc(file)) {
      // Padded with zeros, each a pixel of its own.
      if (byte == EOF) return NeedsUpTo(SizeOf(file) + (unpacked - got) + palette, file, needed);
      if ((byte & 0xC0) == 0xC0) {
        if (std::fgetc(file) == EOF) return NeedsUpTo(SizeOf(file) + 1 + palette, file, needed);
        got += static_cast<std::uint64_t>(byte & 0x3F);
      } else {
        got += 1;
      }
    }
    return NeedsUpTo(static_cast<std::uint64_t>(std::ftell(file)) + palette, file, needed);
  }
  return NeedsUpTo(128 + unpacked, file, needed);
}

std::optional<std::uint64_t> WbmpNumber(std::FILE* file) {
  std::uint64_t value = 0;
  for (int i = 0; i < 5; ++i) {
    const int byte = std::fgetc(file);
    if (byte == EOF) return std::nullopt;
    value = value << 7 | static_cast<std::uint64_t>(byte & 0x7F);
    if (!(byte & 0x80)) return value;
  }
  return std::nullopt;
}

// Type 0, a header byte (and extensions), width and height, then a bit a pixel, each row a
// whole number of bytes.
PictureExtent WbmpExtent(std::FILE* file, std::uint64_t& needed) {
  if (!WbmpNumber(file)) return PictureExtent::NoPixels;
  for (int extension = std::fgetc(file);; extension = std::fgetc(file)) {
    if (extension == EOF) return PictureExtent::NoPixels;
    if (!(extension & 0x80)) break;
  }
  const auto width = WbmpNumber(file), height = WbmpNumber(file);
  if (!width || !height) return PictureExtent::NoPixels;
  return NeedsUpTo(static_cast<std::uint64_t>(std::ftell(file)) + (*width + 7) / 8 * *height, file, needed);
}

// The FORM chunk's length covers every chunk of the picture; the pixels are in the BODY
// chunk. Cut before it, there is nothing to decode, and FreeImage's reader, counting chunk
// lengths down from the FORM's, would spin at the end of the file.
PictureExtent IffExtent(std::FILE* file, std::uint64_t& needed) {
  std::array<std::uint8_t, 12> form{};
  if (std::fread(form.data(), 1, form.size(), file) != form.size()) return PictureExtent::NoPixels;
  const auto big32 = [](const std::uint8_t* p) {
    return std::uint64_t{p[0]} << 24 | std::uint64_t{p[1]} << 16 | std::uint64_t{p[2]} << 8 | p[3];
  };
  const std::uint64_t size = SizeOf(file);
  std::array<std::uint8_t, 8> chunk{};
  for (std::uint64_t at = 12; at + 8 <= size; at += 8 + big32(&chunk[4]) + (big32(&chunk[4]) & 1)) {
    if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0 || std::fread(chunk.data(), 1, 8, file) != 8) break;
    if (std::memcmp(chunk.data(), "BODY", 4) == 0) return NeedsUpTo(8 + big32(&form[4]), file, needed);
  }
  return size < 8 + big32(&form[4]) ? PictureExtent::NoPixels : PictureExtent::Whole;
}

// A header number of PNM, after blanks and comments.
std::optional<std::uint64_t> PnmNumber(std::FILE* file) {
  int c = std::fgetc(file);
  for (;;) {
    while (c != EOF && std::isspace(c)) c = std::fgetc(file);
    if (c != '#') break;
    while (c != EOF && c != '\n') c = std::fgetc(file);
  }
  if (c == EOF || !std::isdigit(c)) return std::nullopt;
  std::uint64_t value = 0;
  for (; c != EOF && std::isdigit(c); c = std::fgetc(file)) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > (std::uint64_t{1} << 32)) return std::nullopt;
  }
  return value;
}

// The plain forms hold a number a sample, each at most the largest value the header gives (P1:
// 0 or 1); the raw forms (P4 to P6) are told by the reader's short read already.
PictureExtent PnmExtent(std::FILE* file) {
  std::array<char, 2> magic{};
  if (std::fread(magic.data(), 1, 2, file) != 2 || magic[0] != 'P' || magic[1] < '1' || magic[1] > '3')
    return PictureExtent::Whole;
  const auto width = PnmNumber(file), height = PnmNumber(file);
  if (!width || !height) return PictureExtent::Whole;  // the reader refuses it itself
  const char form = magic[1];
  const std::optional<std::uint64_t> largest = form == '1' ? std::optional<std::uint64_t>(1) : PnmNumber(file);
  if (!largest) return PictureExtent::Whole;
  const std::uint64_t samples = *width * *height * (form == '3' ? 3 : 1);
  for (std::uint64_t got = 0; got < samples; ++got) {
    int c = std::fgetc(file);
    for (;;) {
      while (c != EOF && std::isspace(c)) c = std::fgetc(file);
      if (c != '#') break;
      while (c != EOF && c != '\n') c = std::fgetc(file);
    }
    if (c == EOF) return PictureExtent::EndsEarly;
    std::uint64_t value = 0;
    for (; c != EOF && std::isdigit(c); c = std::fgetc(file))
      value = std::min<std::uint64_t>(value * 10 + (c - '0'), 1u << 20);
    if (c != EOF && !std::isspace(c) && c != '#') return PictureExtent::Garbled;
    if (value > *largest) return PictureExtent::Garbled;
    if (c == '#') std::ungetc(c, file);
  }
  return PictureExtent::Whole;
}

PictureExtent FromStart(std::FILE* file, std::uint64_t& needed, PictureExtent (*measure)(std::FILE*, std::uint64_t&)) {
  needed = 0;
  std::rewind(file);
  return measure(file, needed);
}

}  // namespace

PictureExtent MeasurePcx(std::FILE* file, std::uint64_t& needed) { return FromStart(file, needed, PcxExtent); }
PictureExtent MeasureWbmp(std::FILE* file, std::uint64_t& needed) { return FromStart(file, needed, WbmpExtent); }
PictureExtent MeasureIff(std::FILE* file, std::uint64_t& needed) { return FromStart(file, needed, IffExtent); }

PictureExtent MeasureKoala(std::FILE* file, std::uint64_t& needed) {
  return NeedsUpTo(10003, file, needed);  // load address, bitmap, screen and colour memory, background
}

PictureExtent MeasurePnm(std::FILE* file, std::uint64_t& needed) {
  needed = 0;
  std::rewind(file);
  return PnmExtent(file);
}

PictureExtent CheckPictureExtent(std::int32_t format, std::FILE* file, std::uint64_t& needed) {
  needed = 0;
  const PictureFormat* known = FindPictureFormat(format);
  return known && known->measureExtent ? known->measureExtent(file, needed) : PictureExtent::Whole;
}

}  // namespace album

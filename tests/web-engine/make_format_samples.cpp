// make-format-samples DIR: one photo-like sample in each format the web engine's test builds
// from besides JPEG and PNG: WebP, GIF, TIFF, BMP, OpenEXR and JPEG 2000 (codestream and JP2)
// written by FreeImage, camera raw files (an Olympus ORF, a DNG) written here, and HEIC, AVIF and
// JPEG XL by the libraries' encoders. (The test makes its JPEG XR with jxrlib's encoder: Debian
// 12's FreeImage writes none.)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <vector>

#include "album/base/ByteOrder.h"
#include "album/base/FreeImageBitmap.h"
#include "tools/ModernEncode.h"
#include "tools/SamplePictures.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// GIF holds 8 bits a pixel: the sample is quantised first, as a person's GIF would be.
bool SaveGif(const std::filesystem::path& file) {
  const album::FreeImageBitmap colour = tools::MakeSamplePicture(200, 150, 11);
  const album::FreeImageBitmap eight(colour ? FreeImage_ColorQuantize(colour.get(), FIQ_WUQUANT) : nullptr);
  return eight && FreeImage_Save(FIF_GIF, eight.get(), file.c_str(), 0);
}

// OpenEXR holds light: the sample as floats, its right half up to four times white, so the
// tone mapping has highlights to bring down. Saved as FreeImage saves by default (half, PIZ).
bool SaveExr(const std::filesystem::path& file) {
  const album::FreeImageBitmap colour = tools::MakeSamplePicture(240, 160, 13);
  const album::FreeImageBitmap light(colour ? FreeImage_ConvertToRGBF(colour.get()) : nullptr);
  if (!light) return false;
  const unsigned width = FreeImage_GetWidth(light.get()), height = FreeImage_GetHeight(light.get());
  for (unsigned y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(light.get(), static_cast<int>(y)));
    for (unsigned x = width / 2; x < width; ++x) {
      const float gain = 1.0f + 6.0f * static_cast<float>(x - width / 2) / static_cast<float>(width);
      line[x] = {line[x].red * gain, line[x].green * gain, line[x].blue * gain};
    }
  }
  return FreeImage_Save(FIF_EXR, light.get(), file.c_str(), 0);
}

// The little-endian numbers of the files written here, appended.
void Little16(Bytes& bytes, std::uint32_t value) {
  bytes.resize(bytes.size() + 2);
  album::WriteLittleEndian16(bytes.data() + bytes.size() - 2, static_cast<std::uint16_t>(value));
}
void Little32(Bytes& bytes, std::uint32_t value) {
  bytes.resize(bytes.size() + 4);
  album::WriteLittleEndian32(bytes.data() + bytes.size() - 4, value);
}

// A camera's raw file as LibRaw reads it: one directory in the TIFF layout (after the four
// bytes given), its values that do not fit in four bytes after it, then the sensor's data.
struct RawEntry {
  std::uint16_t tag, type;
  std::uint32_t count;
  Bytes value;  // little-endian, as the type says
};
constexpr std::uint16_t kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kByte = 1, kSRational = 10;

RawEntry Number(std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
  Bytes bytes;
  if (type == kShort)
    Little16(bytes, value);
  else
    Little32(bytes, value);
  return {tag, type, 1, bytes};
}
RawEntry Text(std::uint16_t tag, const char* text) {
  return {tag, kAscii, static_cast<std::uint32_t>(std::strlen(text) + 1), Bytes(text, text + std::strlen(text) + 1)};
}
// Rationals and signed rationals, each given as a numerator over 10000.
RawEntry Fractions(std::uint16_t tag, std::uint16_t type, std::initializer_list<int> tenThousandths) {
  Bytes bytes;
  for (const int value : tenThousandths) {
    Little32(bytes, static_cast<std::uint32_t>(value));
    Little32(bytes, 10000);
  }
  return {tag, type, static_cast<std::uint32_t>(tenThousandths.size()), bytes};
}

Bytes TiffLikeRaw(const char (&start)[5], std::vector<RawEntry> entries, const Bytes& sensor) {
  entries.push_back(Number(273, kLong, 0));  // where the sensor's data starts, set below
  entries.push_back(Number(279, kLong, static_cast<std::uint32_t>(sensor.size())));
  std::sort(entries.begin(), entries.end(), [](const RawEntry& a, const RawEntry& b) { return a.tag < b.tag; });
  const auto count = static_cast<std::uint32_t>(entries.size());
  std::uint32_t dataAt = 8 + 2 + count * 12 + 4;
  std::uint32_t sensorAt = dataAt;
  for (const RawEntry& entry : entries)
    if (entry.value.size() > 4) sensorAt += static_cast<std::uint32_t>(entry.value.size() + 1) / 2 * 2;
  sensorAt = (sensorAt + 15) / 16 * 16;
  for (RawEntry& entry : entries) {
    if (entry.tag != 273) continue;
    entry.value.clear();
    Little32(entry.value, sensorAt);
  }
  Bytes bytes(start, start + 4);
  Little32(bytes, 8);
  Little16(bytes, count);
  Bytes data;
  for (const RawEntry& entry : entries) {
    Little16(bytes, entry.tag);
    Little16(bytes, entry.type);
    Little32(bytes, entry.count);
    if (entry.value.size() <= 4) {
      bytes.insert(bytes.end(), entry.value.begin(), entry.value.end());
      bytes.resize(bytes.size() + 4 - entry.value.size(), 0);  // a short sits in the low half
    } else {
      Little32(bytes, dataAt + static_cast<std::uint32_t>(data.size()));
      data.insert(data.end(), entry.value.begin(), entry.value.end());
      data.resize((data.size() + 1) / 2 * 2, 0);
    }
  }
  Little32(bytes, 0);  // no further directory
  bytes.insert(bytes.end(), data.begin(), data.end());
  bytes.resize(sensorAt, 0);
  bytes.insert(bytes.end(), sensor.begin(), sensor.end());
  return bytes;
}

// What a sensor saw of the sample: one colour a pixel in an RGGB Bayer mosaic, at the depth
// given (a level of 255 becomes the largest the bits hold), row 0 at the top.
std::vector<std::uint16_t> BayerMosaic(const album::FreeImageBitmap& photo, int bits) {
  const int width = static_cast<int>(FreeImage_GetWidth(photo.get()));
  const int height = static_cast<int>(FreeImage_GetHeight(photo.get()));
  std::vector<std::uint16_t> levels;
  levels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const BYTE* line = FreeImage_GetScanLine(photo.get(), height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const int channel =
          (y & 1) == 0 ? ((x & 1) == 0 ? FI_RGBA_RED : FI_RGBA_GREEN) : ((x & 1) == 0 ? FI_RGBA_GREEN : FI_RGBA_BLUE);
      levels.push_back(static_cast<std::uint16_t>(std::uint32_t{line[3 * x + channel]} * ((1u << bits) - 1) / 255));
    }
  }
  return levels;
}

// An Olympus ORF ("IIRO"): 12 bits a pixel, packed as Olympus packs them (from the top of
// little-endian 32-bit words); LibRaw converts it by the E-M10's colour matrix it knows.
Bytes OlympusRaw(int width, int height, std::uint32_t seed) {
  const album::FreeImageBitmap photo = tools::MakeSamplePicture(width, height, seed);
  if (!photo || width * 12 % 32 != 0) return {};
  Bytes sensor;
  std::uint64_t bits = 0;
  int held = 0;
  for (const std::uint16_t level : BayerMosaic(photo, 12)) {
    bits = bits << 12 | level;
    if ((held += 12) >= 32) {
      held -= 32;
      Little32(sensor, static_cast<std::uint32_t>(bits >> held));
    }
  }
  const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
  return TiffLikeRaw("IIRO",
                     {Number(256, kLong, w), Number(257, kLong, h), Number(258, kShort, 12), Number(259, kShort, 1),
                      Number(262, kShort, 32803), Text(271, "OLYMPUS"), Text(272, "E-M10"), Number(274, kShort, 1),
                      Number(277, kShort, 1), Number(278, kLong, h)},
                     sensor);
}

// A DNG as a phone writes one: 16 bits a pixel, uncompressed, its black and white levels, its
// own colour matrix (that of a sensor seeing linear sRGB) and the white balance as shot; LibRaw
// converts it by them.
Bytes DngRaw(int width, int height, std::uint32_t seed) {
  const album::FreeImageBitmap photo = tools::MakeSamplePicture(width, height, seed);
  if (!photo) return {};
  Bytes sensor;
  for (const std::uint16_t level : BayerMosaic(photo, 10)) Little16(sensor, 64u + level);  // 64: the black level
  const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
  return TiffLikeRaw("II*\0",
                     {Number(254, kLong, 0),
                      Number(256, kLong, w),
                      Number(257, kLong, h),
                      Number(258, kShort, 16),
                      Number(259, kShort, 1),
                      Number(262, kShort, 32803),
                      Text(271, "Zelvik"),
                      Text(272, "Test Phone"),
                      Number(274, kShort, 1),
                      Number(277, kShort, 1),
                      Number(278, kLong, h),
                      {33421, kShort, 2, {2, 0, 2, 0}},  // the mosaic repeats every 2 x 2 pixels
                      {33422, kByte, 4, {0, 1, 1, 2}},   // red, green / green, blue
                      {50706, kByte, 4, {1, 4, 0, 0}},   // DNG 1.4
                      Text(50708, "Zelvik Test Phone"),
                      Number(50714, kLong, 64),
                      Number(50717, kLong, 64 + 1023),
                      Fractions(50721, kSRational, {32406, -15372, -4986, -9689, 18758, 415, 557, -2040, 10570}),
                      Number(50778, kShort, 21),  // the matrix for D65
                      Fractions(50728, kRational, {10000, 10000, 10000})},
                     sensor);
}

bool WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return !bytes.empty() && out.good();
}
struct ModernSample {
  const char* name;
  int width, height;
  tools::ModernEncoding encoding;
};

// Each decoder's paths the pictures people have take: 10-bit HEVC stored turned, AV1 turned the
// other way (Debian 12's libaom encodes no 10-bit AVIF), lossy JPEG XL (the decoder's own colours,
// in floating point) and lossless JPEG XL stored upside down.
const ModernSample kModernSamples[] = {
    {"sample.heic", 320, 240, {.format = tools::ModernFormat::Heic, .bitDepth = 10, .orientation = 6}},
    {"sample.avif", 300, 200, {.format = tools::ModernFormat::Avif, .orientation = 8}},
    {"sample.jxl", 320, 240, {.format = tools::ModernFormat::Jxl}},
    {"lossless.jxl", 200, 150, {.format = tools::ModernFormat::Jxl, .quality = 100, .orientation = 3}},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-format-samples DIR\n");
    return 2;
  }
  const album::FreeImageLibrary freeImage;
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const tools::SamplePicture samples[] = {
      {"sample.webp", 320, 200, FIF_WEBP}, {"sample.tif", 300, 400, FIF_TIFF}, {"sample.bmp", 260, 180, FIF_BMP},
      {"sample.j2k", 280, 200, FIF_J2K},   {"sample.jp2", 200, 280, FIF_JP2},
  };
  std::uint32_t seed = 21;
  for (const tools::SamplePicture& sample : samples) {
    if (!tools::SaveSamplePicture(sample, seed++, folder / sample.name)) {
      std::fprintf(stderr, "make-format-samples: could not write %s\n", sample.name);
      return 1;
    }
  }
  const struct {
    const char* name;
    bool written;
  } others[] = {
      {"sample.gif", SaveGif(folder / "sample.gif")},
      {"sample.exr", SaveExr(folder / "sample.exr")},
      {"sample.orf", WriteBytes(folder / "sample.orf", OlympusRaw(320, 240, 31))},
      {"sample.dng", WriteBytes(folder / "sample.dng", DngRaw(300, 200, 32))},
  };
  for (const auto& other : others) {
    if (!other.written) {
      std::fprintf(stderr, "make-format-samples: could not write %s\n", other.name);
      return 1;
    }
  }
  for (const ModernSample& sample : kModernSamples) {
    const album::FreeImageBitmap picture = tools::MakeSamplePicture(sample.width, sample.height, seed++);
    if (!picture || !tools::SaveModern(folder / sample.name, picture.get(), sample.encoding)) {
      std::fprintf(stderr, "make-format-samples: could not write %s\n", sample.name);
      return 1;
    }
  }
  return 0;
}

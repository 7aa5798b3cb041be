// make-format-samples DIR: one photo-like sample in each format the web engine's test builds
// from besides JPEG and PNG: WebP, GIF, TIFF, BMP, OpenEXR and JPEG 2000 (codestream and JP2)
// written by FreeImage, and a camera raw file (an Olympus ORF) written here. (The test makes its
// JPEG XR with jxrlib's encoder: Debian 12's FreeImage writes none.)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "album/FreeImageBitmap.h"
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

void Little16(Bytes& bytes, std::uint32_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}
void Little32(Bytes& bytes, std::uint32_t value) {
  Little16(bytes, value & 0xFFFF);
  Little16(bytes, value >> 16);
}

// What an Olympus camera's sensor saw of the sample: an ORF ("IIRO", a TIFF-like directory
// naming the camera) over one colour a pixel in an RGGB Bayer mosaic, 12 bits each, packed as
// Olympus packs them (taken from the top of little-endian 32-bit words). LibRaw demosaics it
// and converts it by the camera's colour matrix.
Bytes OlympusRaw(int width, int height, std::uint32_t seed) {
  const album::FreeImageBitmap photo = tools::MakeSamplePicture(width, height, seed);
  if (!photo || width * 12 % 32 != 0) return {};
  const char make[] = "OLYMPUS", model[] = "E-M10";
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
  };
  const std::uint32_t pixelBytes = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) * 3 / 2;
  constexpr std::uint16_t kShort = 3, kLong = 4, kAscii = 2;
  constexpr std::uint32_t kEntries = 12;
  constexpr std::uint32_t kMakeAt = 8 + 2 + kEntries * 12 + 4, kModelAt = kMakeAt + sizeof make;
  constexpr std::uint32_t kPixelsAt = (kModelAt + sizeof model + 15) / 16 * 16;
  const Entry entries[kEntries] = {
      {256, kLong, 1, static_cast<std::uint32_t>(width)},
      {257, kLong, 1, static_cast<std::uint32_t>(height)},
      {258, kShort, 1, 12},
      {259, kShort, 1, 1},      // no compression
      {262, kShort, 1, 32803},  // a colour filter array
      {271, kAscii, sizeof make, kMakeAt},
      {272, kAscii, sizeof model, kModelAt},
      {273, kLong, 1, kPixelsAt},
      {274, kShort, 1, 1},
      {277, kShort, 1, 1},
      {278, kLong, 1, static_cast<std::uint32_t>(height)},
      {279, kLong, 1, pixelBytes},
  };
  Bytes bytes = {'I', 'I', 'R', 'O'};
  Little32(bytes, 8);
  Little16(bytes, kEntries);
  for (const Entry& entry : entries) {
    Little16(bytes, entry.tag);
    Little16(bytes, entry.type);
    Little32(bytes, entry.count);
    Little32(bytes, entry.value);  // a short sits in the low half
  }
  Little32(bytes, 0);  // no further directory
  bytes.insert(bytes.end(), make, make + sizeof make);
  bytes.insert(bytes.end(), model, model + sizeof model);
  bytes.resize(kPixelsAt, 0);
  std::uint64_t bits = 0;
  int held = 0;
  for (int y = 0; y < height; ++y) {
    const BYTE* line = FreeImage_GetScanLine(photo.get(), height - 1 - y);  // row 0 is the top
    for (int x = 0; x < width; ++x) {
      const int channel =
          (y & 1) == 0 ? ((x & 1) == 0 ? FI_RGBA_RED : FI_RGBA_GREEN) : ((x & 1) == 0 ? FI_RGBA_GREEN : FI_RGBA_BLUE);
      bits = bits << 12 | (std::uint32_t{line[3 * x + channel]} * 4095 / 255);
      if ((held += 12) >= 32) {
        held -= 32;
        Little32(bytes, static_cast<std::uint32_t>(bits >> held));
      }
    }
  }
  return bytes;
}

bool WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return !bytes.empty() && out.good();
}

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
  };
  for (const auto& other : others) {
    if (!other.written) {
      std::fprintf(stderr, "make-format-samples: could not write %s\n", other.name);
      return 1;
    }
  }
  return 0;
}

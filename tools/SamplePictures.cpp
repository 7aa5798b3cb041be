/*
 * Paints photo-like pictures from a seed, and builds a PNG byte by byte. MakeSamplePicture draws
 * its hue, discs and grain from one random generator, so the order of the draws is part of the
 * result: one draw more or fewer changes the pixels that follow. SaveSamplePicture paints one at a
 * sample's size and saves it; OversizedPngHeader stands apart and needs no bitmap.
 */
#include "tools/SamplePictures.h"

#include <cmath>

#include "support/Xorshift.h"

namespace tools {

namespace {
// Limits before the cast, because converting an out-of-range double to a byte is undefined;
// fractions are cut, so 254.9 gives 254.
std::uint8_t Clamp(double v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }
}  // namespace

album::FreeImageBitmap MakeSamplePicture(int width, int height, std::uint32_t seed) {
  album::FreeImageBitmap bitmap(FreeImage_Allocate(width, height, 24));
  if (!bitmap) return bitmap;
  testing_support::Xorshift random(seed);
  const double hue = random.Unit() * 6.283;
  struct Disc {
    double x, y, r, cr, cg, cb;
  };
  Disc discs[6];
  for (Disc& d : discs)
    d = {random.Unit() * width, random.Unit() * height, (0.05 + random.Unit() * 0.2) * std::min(width, height),
         random.Unit() * 255,   random.Unit() * 255,    random.Unit() * 255};

  for (int y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap.get(), height - 1 - y);  // row 0 is the top
    const double v = double(y) / height;
    for (int x = 0; x < width; ++x) {
      const double u = double(x) / width;
      // A sky-to-ground colour field with a soft texture, like an outdoor photograph.
      double r = 120 + 100 * std::sin(hue + 2.0 * u) * (1 - v) + 30 * std::sin(40 * u * v + hue);
      double g = 140 + 80 * std::cos(hue + 3.0 * v) + 20 * std::sin(25 * u);
      double b = 200 * (1 - v) + 40 * std::sin(hue + 7 * u * u);
      for (const Disc& d : discs) {
        const double dx = x - d.x, dy = y - d.y;
        // A disc covers 60 percent of what is there, so where discs overlap the later one in the
        // array shows strongest.
        if (dx * dx + dy * dy < d.r * d.r) {
          r = 0.4 * r + 0.6 * d.cr;
          g = 0.4 * g + 0.6 * d.cg;
          b = 0.4 * b + 0.6 * d.cb;
        }
      }
      // -8..7, one draw for all three channels, so the grain changes brightness rather than hue.
      const double grain = (static_cast<int>(random.Next() & 15) - 8);
      line[FI_RGBA_RED + 3 * x] = Clamp(r + grain);
      line[FI_RGBA_GREEN + 3 * x] = Clamp(g + grain);
      line[FI_RGBA_BLUE + 3 * x] = Clamp(b + grain);
    }
  }
  return bitmap;
}

const std::vector<SamplePicture>& DefaultSamples() {
  static const std::vector<SamplePicture> samples = {
      {"harbour.jpg", 1600, 1200, FIF_JPEG}, {"tower.jpg", 1200, 1600, FIF_JPEG},    {"meadow.png", 1024, 683, FIF_PNG},
      {"lighthouse.png", 600, 900, FIF_PNG}, {"panorama.jpg", 1920, 1080, FIF_JPEG}, {"pebble.png", 400, 400, FIF_PNG},
  };
  return samples;
}

std::vector<std::uint8_t> OversizedPngHeader(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto put32 = [&png](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    // The length counts the data alone, while the checksum covers type and data, hence `start` is
    // taken after the length.
    put32(static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    std::uint32_t crc = 0xFFFFFFFFu;  // CRC-32 of type and data, as PNG readers check it
    for (std::size_t i = start; i < png.size(); ++i) {
      crc ^= png[i];
      // 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
      // applied without a branch.
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put32(~crc);
  };
  std::vector<std::uint8_t> header;
  for (const std::uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<std::uint8_t>(v >> shift));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, no interlace
  chunk("IHDR", header);
  // Signature 8, IHDR 25, this chunk 12 + 721 = 733 and IEND 12 bytes: 778 in all.
  chunk("IDAT", std::vector<std::uint8_t>(721, 0));
  chunk("IEND", {});
  return png;
}

bool SaveSamplePicture(const SamplePicture& sample, std::uint32_t seed, const std::filesystem::path& file) {
  const album::FreeImageBitmap bitmap = MakeSamplePicture(sample.width, sample.height, seed);
  const int flags = sample.format == FIF_JPEG ? JPEG_QUALITYGOOD : 0;
  return bitmap && FreeImage_Save(sample.format, bitmap.get(), file.c_str(), flags);
}

}  // namespace tools

/*
 * Turns a 24-bit picture and its 8-bit quantized version into a 15-bit palette followed by one
 * index per pixel. EncodeScreenRecord builds a ScreenPalette, writes its codes, then fills the
 * indices by error diffusion, by nearest match or from the quantizer's own indices. The first two
 * match against the colours as cut to five bits a channel, not against the quantizer's originals.
 * The record's rows run from the top while FreeImage's run from the bottom, so each route flips y.
 * BrightenForUnlitScreen stands apart: it changes a picture in place, and its caller decides when.
 */
#include "album/convert/ScreenColours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "album/base/ByteOrder.h"

namespace album {

namespace {

struct Rgb {
  int red = 0, green = 0, blue = 0;
};

// The screen's 15-bit palette as the rule makes it: the colours pixels are matched against,
// and their 15-bit codes.
struct ScreenPalette {
  std::array<Rgb, kPaletteEntries> shown{};
  std::array<std::uint16_t, kPaletteEntries> codes{};
  // Entries from here on keep zero codes and are not offered to the matching.
  unsigned used = 0;
};

ScreenPalette MakeScreenPalette(FIBITMAP* quantized, ColourRule rule) {
  ScreenPalette palette;
  const RGBQUAD* entries = FreeImage_GetPalette(quantized);
  // Without a palette nothing is used, and NearestEntry then answers 0, whose shown colour is the
  // default black.
  palette.used = entries ? std::min<unsigned>(FreeImage_GetColorsUsed(quantized), kPaletteEntries) : 0;
  for (unsigned i = 0; i < palette.used; ++i) {
    const RGBQUAD e = entries[i];
    // Cutting drops the low three bits, so 7 becomes 0; RoundChannel gives (7 * 31 + 127) / 255 =
    // 1 instead.
    std::uint8_t r = e.rgbRed >> 3, g = e.rgbGreen >> 3, b = e.rgbBlue >> 3;
    if (rule == ColourRule::Nearest)
      r = RoundChannel(e.rgbRed), g = RoundChannel(e.rgbGreen), b = RoundChannel(e.rgbBlue);
    // Red takes the low five bits: red 31, green 0, blue 1 give 31 + 1024 = 1055.
    palette.codes[i] = static_cast<std::uint16_t>(r | (g << 5) | (b << 10));
    palette.shown[i] = {ExpandChannel(r), ExpandChannel(g), ExpandChannel(b)};
  }
  return palette;
}

std::uint8_t NearestEntry(const ScreenPalette& palette, int red, int green, int blue) {
  unsigned best = 0;
  int bestDistance = 1 << 30;
  for (unsigned i = 0; i < palette.used; ++i) {
    const Rgb& c = palette.shown[i];
    const int dr = red - c.red, dg = green - c.green, db = blue - c.blue;
    const int distance = dr * dr + dg * dg + db * db;
    // Strictly less, so among equal distances or duplicate entries the lowest index wins.
    if (distance < bestDistance) bestDistance = distance, best = i;
  }
  return static_cast<std::uint8_t>(best);
}

Rgb PixelAt(const BYTE* line, int x) {
  const BYTE* p = line + 3 * x;
  return {p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]};
}

float Float(int v) { return static_cast<float>(v); }

// The error a pixel takes from its neighbours is held to one step of the screen's colours: that
// is enough to smooth bands, and more only spreads as noise the detail the palette lacks
// (measured: higher PSNR, the same smoothness).
constexpr float kCarriedErrorLimit = 255.0f / 31;

// Floyd-Steinberg weights, the scan turning at each row so no direction leaves a grain.
void MapWithDiffusion(FIBITMAP* colours, const ScreenPalette& palette, float strength, std::uint8_t* indices) {
  constexpr int w = kScreenWidth;
  // Errors of this row and the next, with a guard pixel on each side.
  std::vector<std::array<float, 3>> here(w + 2), below(w + 2);
  for (int y = 0; y < kScreenHeight; ++y) {
    const BYTE* line = FreeImage_GetScanLine(colours, kScreenHeight - 1 - y);
    // After the swap this still holds the finished row's errors, which would otherwise be added a
    // second time.
    std::fill(below.begin(), below.end(), std::array<float, 3>{});
    const bool forward = y % 2 == 0;
    const int step = forward ? 1 : -1;
    for (int i = 0; i < w; ++i) {
      const int x = forward ? i : w - 1 - i;
      const Rgb pixel = PixelAt(line, x);
      auto carried = [&](int c) { return std::clamp(here[x + 1][c], -kCarriedErrorLimit, kCarriedErrorLimit); };
      const std::array<float, 3> wanted = {Float(pixel.red) + carried(0), Float(pixel.green) + carried(1),
                                           Float(pixel.blue) + carried(2)};
      auto clamp = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 255.0f))); };
      const std::uint8_t index = NearestEntry(palette, clamp(wanted[0]), clamp(wanted[1]), clamp(wanted[2]));
      indices[w * y + x] = index;
      const Rgb& shown = palette.shown[index];
      // Measured from the value before it is clamped to 0..255: at full strength a wanted 260
      // shown as 255 still passes on 5.
      const std::array<float, 3> error = {(wanted[0] - Float(shown.red)) * strength,
                                          (wanted[1] - Float(shown.green)) * strength,
                                          (wanted[2] - Float(shown.blue)) * strength};
      for (int c = 0; c < 3; ++c) {
        // At the row's end this lands in a guard slot, 0 or w + 1, which no pixel reads. An error
        // of 16 is shared out as 7 here and 3, 5 and 1 below.
        here[x + 1 + step][c] += error[c] * (7.0f / 16);
        below[x + 1 - step][c] += error[c] * (3.0f / 16);
        below[x + 1][c] += error[c] * (5.0f / 16);
        below[x + 1 + step][c] += error[c] * (1.0f / 16);
      }
    }
    std::swap(here, below);
  }
}

}  // namespace

void BrightenForUnlitScreen(FIBITMAP* picture) {
  static const std::array<BYTE, 256> curve = [] {
    std::array<BYTE, 256> table{};
    // The ends stay put and the middle rises: 0 gives 0, 128 gives 145, 255 gives 255.
    for (int v = 0; v < 256; ++v) table[v] = static_cast<BYTE>(std::lround(255.0 * std::pow(v / 255.0, 2.2 / 2.7)));
    return table;
  }();
  const unsigned width = FreeImage_GetWidth(picture), height = FreeImage_GetHeight(picture);
  for (unsigned y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(picture, static_cast<int>(y));
    // One curve serves all three channels, so their byte order does not matter; the padding after
    // 3 * width is left alone.
    for (unsigned i = 0; i < 3 * width; ++i) line[i] = curve[line[i]];
  }
}

void EncodeScreenRecord(FIBITMAP* colours, FIBITMAP* quantized, const ConversionSettings& settings,
                        std::uint8_t* record) {
  const ScreenPalette palette = MakeScreenPalette(quantized, settings.colour);
  for (int i = 0; i < kPaletteEntries; ++i) WriteLittleEndian16(record + 2 * i, palette.codes[i]);
  std::uint8_t* indices = record + kPaletteBytes;

  // Dithering is asked first, so it decides the mapping under either colour rule; the rule has
  // already shaped the palette.
  if (settings.ditherPercent > 0) {
    MapWithDiffusion(colours, palette, static_cast<float>(settings.ditherPercent) / 100.0f, indices);
  } else if (settings.colour == ColourRule::Nearest) {
    // Rounding moved the palette's colours, so the quantizer's index may no longer be the closest
    // one.
    for (int y = 0; y < kScreenHeight; ++y) {
      const BYTE* line = FreeImage_GetScanLine(colours, kScreenHeight - 1 - y);
      for (int x = 0; x < kScreenWidth; ++x) {
        const Rgb p = PixelAt(line, x);
        indices[kScreenWidth * y + x] = NearestEntry(palette, p.red, p.green, p.blue);
      }
    }
  } else {
    // The quantizer's own choice; its bitmap stores the bottom row first.
    for (int y = 0; y < kScreenHeight; ++y)
      std::memcpy(indices + kScreenWidth * y, FreeImage_GetScanLine(quantized, kScreenHeight - 1 - y), kScreenWidth);
  }
}

}  // namespace album

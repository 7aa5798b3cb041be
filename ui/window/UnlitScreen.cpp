#include "ui/window/UnlitScreen.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ui {

namespace {

// The colour response of the unlit screen as the handheld emulators' colour correction for it
// publishes it: the "GBA Color" profile by Pokefan531 on hunterk's Color Mangler (public
// domain; libretro's handheld/shaders/color/gba-color shaders and NanoBoyAdvance's
// color_agb use the same figures). Each channel is taken to light with a gamma of 2.2 plus
// 1.0 for the darker screen, scaled by a luminance of 0.94, mixed by the matrix below (each
// output channel from all three inputs), and brought back with the display gamma 2.2.
constexpr double kTargetGamma = 2.2 + 1.0;
constexpr double kDisplayGamma = 2.2;
constexpr double kLuminance = 0.94;
// Rows: the red, green and blue output; columns: how much of the red, green and blue input.
constexpr double kMix[3][3] = {
    {0.82, 0.24, -0.06},
    {0.125, 0.665, 0.21},
    {0.195, 0.075, 0.73},
};

}  // namespace

QImage AsOnUnlitScreen(const QImage& screen) {
  static const std::array<double, 256> kLight = [] {
    std::array<double, 256> light{};
    for (int level = 0; level < 256; ++level)
      light[level] = std::clamp(std::pow(level / 255.0, kTargetGamma) * kLuminance, 0.0, 1.0);
    return light;
  }();
  QImage shown = screen.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < shown.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
    for (int x = 0; x < shown.width(); ++x) {
      const double in[3] = {kLight[qRed(line[x])], kLight[qGreen(line[x])], kLight[qBlue(line[x])]};
      int out[3];
      for (int c = 0; c < 3; ++c) {
        const double light = std::clamp(kMix[c][0] * in[0] + kMix[c][1] * in[1] + kMix[c][2] * in[2], 0.0, 1.0);
        out[c] = static_cast<int>(std::lround(std::pow(light, 1.0 / kDisplayGamma) * 255.0));
      }
      line[x] = qRgb(out[0], out[1], out[2]);
    }
  }
  return shown;
}

}  // namespace ui

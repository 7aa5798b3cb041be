/*
 * Computes the error figures between two RGB images: PSNR on the raw bytes, and mean CIEDE2000 on
 * the pixels and again on blurred copies. RgbImageOf turns FreeImage bitmaps into the plain layout
 * that CompareImages walks. Each pixel then goes through linear light and XYZ to Lab, where
 * Ciede2000 gives the distance. The functions share no state, so they can be called in any order.
 */
#include "bench/QualityMetrics.h"

#include <array>
#include <cmath>
#include <numbers>

namespace bench {

namespace {

constexpr double kPi = std::numbers::pi;

// Undoes the sRGB curve for c from 0 to 1. Byte 10 (0.0392) takes the straight part near black,
// byte 11 (0.0431) the power part.
double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double LabCurve(double t) {
  // The two branches meet at t = e, where both give 6/29. The straight one keeps black exact: t =
  // 0 gives 16/116, which makes L 0.
  constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
  return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}

// Each pixel replaced by the mean of its 3x3 neighbourhood (edges use what is there), as floats.
std::vector<double> Blur(const RgbImage& image) {
  std::vector<double> out(image.pixels.size());
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int yy = y + dy, xx = x + dx;
            if (yy < 0 || xx < 0 || yy >= image.height || xx >= image.width) continue;
            sum += image.pixels[3 * (image.width * yy + xx) + c];
            ++n;
          }
        // Divides by the neighbours really present: 9 inside, 6 on an edge, 4 in a corner. Five
        // pixels of 248 and four of 240 give 244.4, so a dither pattern counts as the shade it
        // blends to.
        out[3 * (image.width * y + x) + c] = sum / n;
      }
  return out;
}

// Takes doubles from 0 to 255, so blurred means go in without being rounded back to bytes.
void RgbToLab(double red, double green, double blue, double lab[3]) {
  const double r = Linear(red / 255), g = Linear(green / 255), b = Linear(blue / 255);
  // sRGB primaries, D65 white.
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  const double fx = LabCurve(x), fy = LabCurve(y), fz = LabCurve(z);
  lab[0] = 116 * fy - 16;
  lab[1] = 500 * (fx - fy);
  lab[2] = 200 * (fy - fz);
}

}  // namespace

void SrgbToLab(std::uint8_t red, std::uint8_t green, std::uint8_t blue, double lab[3]) {
  RgbToLab(red, green, blue, lab);
}

double Ciede2000(const double lab1[3], const double lab2[3]) {
  const double L1 = lab1[0], a1 = lab1[1], b1 = lab1[2];
  const double L2 = lab2[0], a2 = lab2[1], b2 = lab2[2];
  const double C1 = std::hypot(a1, b1), C2 = std::hypot(a2, b2);
  const double Cbar = (C1 + C2) / 2;
  const double Cbar7 = std::pow(Cbar, 7);
  // Stretches a by up to half for near-neutral colours; G falls towards 0 as chroma grows.
  const double G = 0.5 * (1 - std::sqrt(Cbar7 / (Cbar7 + std::pow(25.0, 7))));
  const double a1p = (1 + G) * a1, a2p = (1 + G) * a2;
  const double C1p = std::hypot(a1p, b1), C2p = std::hypot(a2p, b2);
  // Hue in degrees from 0 up to 360, with 0 standing in for a neutral colour, which has none.
  auto hue = [](double b, double a) {
    if (a == 0 && b == 0) return 0.0;
    double h = std::atan2(b, a) * 180 / kPi;
    return h < 0 ? h + 360 : h;
  };
  const double h1p = hue(b1, a1p), h2p = hue(b2, a2p);
  const double dLp = L2 - L1, dCp = C2p - C1p;
  double dhp = 0;
  if (C1p * C2p != 0) {
    dhp = h2p - h1p;
    // Takes the short way round the circle: from 350 to 10 the raw -340 becomes +20.
    if (dhp > 180)
      dhp -= 360;
    else if (dhp < -180)
      dhp += 360;
  }
  const double dHp = 2 * std::sqrt(C1p * C2p) * std::sin(dhp * kPi / 360);
  const double Lbarp = (L1 + L2) / 2, Cbarp = (C1p + C2p) / 2;
  double hbarp = h1p + h2p;
  // The mean hue also goes the short way: 350 and 10 give 0, not 180. If either colour is neutral
  // the sum stays undivided, since the neutral hue is 0 and the sum is already the other one's
  // hue.
  if (C1p * C2p != 0) {
    if (std::abs(h1p - h2p) <= 180)
      hbarp /= 2;
    else
      hbarp = h1p + h2p < 360 ? (hbarp + 360) / 2 : (hbarp - 360) / 2;
  }
  const double T = 1 - 0.17 * std::cos((hbarp - 30) * kPi / 180) + 0.24 * std::cos(2 * hbarp * kPi / 180) +
                   0.32 * std::cos((3 * hbarp + 6) * kPi / 180) - 0.20 * std::cos((4 * hbarp - 63) * kPi / 180);
  const double dTheta = 30 * std::exp(-std::pow((hbarp - 275) / 25, 2));
  const double Cbarp7 = std::pow(Cbarp, 7);
  const double Rc = 2 * std::sqrt(Cbarp7 / (Cbarp7 + std::pow(25.0, 7)));
  const double Sl = 1 + 0.015 * std::pow(Lbarp - 50, 2) / std::sqrt(20 + std::pow(Lbarp - 50, 2));
  const double Sc = 1 + 0.045 * Cbarp, Sh = 1 + 0.015 * Cbarp * T;
  // Couples the chroma and hue differences for strong blues; dTheta peaks at a mean hue of 275 and
  // fades quickly on both sides.
  const double Rt = -std::sin(2 * dTheta * kPi / 180) * Rc;
  return std::sqrt(std::pow(dLp / Sl, 2) + std::pow(dCp / Sc, 2) + std::pow(dHp / Sh, 2) +
                   Rt * (dCp / Sc) * (dHp / Sh));
}

// Both images must have the same non-zero size, as the loops take their length from the reference
// alone.
Quality CompareImages(const RgbImage& reference, const RgbImage& shown) {
  Quality q;
  const std::size_t pixels = reference.pixels.size() / 3;
  const auto count = static_cast<double>(pixels);
  double squared = 0;
  for (std::size_t i = 0; i < 3 * pixels; ++i) {
    const double d = double(reference.pixels[i]) - shown.pixels[i];
    squared += d * d;
  }
  const double mse = squared / (3.0 * count);
  // Identical images would give infinity and spoil any mean taken over pictures, so they score 99.
  // An error of 8 in every channel gives an mse of 64, about 30.1 dB.
  q.psnr = mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);

  const std::vector<double> blurredReference = Blur(reference), blurredShown = Blur(shown);
  double sum = 0, smoothSum = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    double lab1[3], lab2[3];
    const std::uint8_t* r = &reference.pixels[3 * i];
    const std::uint8_t* s = &shown.pixels[3 * i];
    RgbToLab(r[0], r[1], r[2], lab1);
    RgbToLab(s[0], s[1], s[2], lab2);
    sum += Ciede2000(lab1, lab2);
    RgbToLab(blurredReference[3 * i], blurredReference[3 * i + 1], blurredReference[3 * i + 2], lab1);
    RgbToLab(blurredShown[3 * i], blurredShown[3 * i + 1], blurredShown[3 * i + 2], lab2);
    smoothSum += Ciede2000(lab1, lab2);
  }
  q.deltaE = sum / count;
  q.smoothDeltaE = smoothSum / count;
  return q;
}

RgbImage RgbImageOf(FIBITMAP* bitmap) {
  RgbImage image{static_cast<int>(FreeImage_GetWidth(bitmap)), static_cast<int>(FreeImage_GetHeight(bitmap)), {}};
  // FreeImage keeps the bottom row first, so counting down puts the top row first in the result.
  for (int y = image.height - 1; y >= 0; --y) {
    // Each row is fetched by call because FreeImage pads rows to four bytes; the pixels copied out
    // are packed.
    const BYTE* line = FreeImage_GetScanLine(bitmap, y);
    for (int x = 0; x < image.width; ++x)
      image.pixels.insert(image.pixels.end(),
                          {line[3 * x + FI_RGBA_RED], line[3 * x + FI_RGBA_GREEN], line[3 * x + FI_RGBA_BLUE]});
  }
  return image;
}

}  // namespace bench

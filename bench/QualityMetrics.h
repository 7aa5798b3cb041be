// How far a picture as shown on the handheld lies from the 24-bit picture it was made from.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <vector>

namespace bench {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // red, green, blue; top row first
};

struct Quality {
  double deltaE = 0;        // mean CIEDE2000
  double psnr = 0;          // over the three channels, in dB
  double smoothDeltaE = 0;  // mean CIEDE2000 after a one-pixel blur of both: what the eye blends
};

double Ciede2000(const double lab1[3], const double lab2[3]);
void SrgbToLab(std::uint8_t red, std::uint8_t green, std::uint8_t blue, double lab[3]);
Quality CompareImages(const RgbImage& reference, const RgbImage& shown);
// A 24-bit FreeImage bitmap's pixels.
RgbImage RgbImageOf(FIBITMAP* bitmap);

}  // namespace bench

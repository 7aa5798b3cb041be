// The colour-difference figures the quality report prints.
#include <gtest/gtest.h>

#include <cmath>

#include "bench/QualityMetrics.h"

namespace {

// Checks the colour-difference formula against published pairs, then the picture comparison and
// Lab conversion built for the same report. The formula takes two Lab triples; CompareImages takes
// two RGB pictures of equal size and returns a mean difference, a blurred one and a PSNR.
struct LabPair {
  double lab1[3], lab2[3], deltaE;
};

// Pairs from the published CIEDE2000 test data (Sharma, Wu and Dalal).
class Ciede2000Test : public ::testing::TestWithParam<LabPair> {};

TEST_P(Ciede2000Test, MatchesThePublishedDifference) {
  const LabPair& p = GetParam();
  // The published figures have four decimals, so the tolerance is half a unit of the last one.
  // Swapping the colours must not change the result.
  EXPECT_NEAR(bench::Ciede2000(p.lab1, p.lab2), p.deltaE, 5e-5);
  EXPECT_NEAR(bench::Ciede2000(p.lab2, p.lab1), p.deltaE, 5e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Published, Ciede2000Test,
    ::testing::Values(LabPair{{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
                      LabPair{{50, 0, 0}, {50, -1, 2}, 2.3669}, LabPair{{50, 2.5, 0}, {73, 25, -18}, 27.1492},
                      LabPair{{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
                      LabPair{{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373}));

TEST(CompareImages, EqualPicturesDifferByNothingAndANoisyOneByItsNoise) {
  bench::RgbImage a{4, 4, std::vector<std::uint8_t>(48, 100)};
  bench::Quality same = bench::CompareImages(a, a);
  EXPECT_EQ(same.deltaE, 0);
  EXPECT_EQ(same.smoothDeltaE, 0);
  // Equal pictures have no error and their PSNR would be infinite, so 99 stands in for it.
  EXPECT_EQ(same.psnr, 99);

  // +-10 in a checkerboard: every pixel is off, yet the blurred pictures nearly agree.
  bench::RgbImage b = a;
  // i % 4 is the column and i / 4 the row. Each channel is off by exactly 10, so the mean squared
  // error is 100 and the PSNR about 28.13.
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) b.pixels[3 * i + c] = ((i % 4 + i / 4) % 2) ? 110 : 90;
  const bench::Quality noisy = bench::CompareImages(a, b);
  EXPECT_NEAR(noisy.psnr, 10 * std::log10(255.0 * 255.0 / 100.0), 1e-9);
  EXPECT_GT(noisy.deltaE, 3);
  EXPECT_LT(noisy.smoothDeltaE, noisy.deltaE / 2);
}

TEST(CompareImages, WhiteIsLightnessHundred) {
  double lab[3];
  bench::SrgbToLab(255, 255, 255, lab);
  EXPECT_NEAR(lab[0], 100, 1e-3);
  EXPECT_NEAR(lab[1], 0, 1e-3);
  EXPECT_NEAR(lab[2], 0, 1e-3);
}

}  // namespace

// Our rescale against FreeImage_Rescale, byte for byte: sizes up and down, odd sizes, one pass
// or two, turned and cut sources, both filters, 24 and 32 bits, both sets of loops, threads.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

#include "album/rescale/Rescale.h"
#include "album/rescale/RescaleKernel.h"
#include "tools/SamplePictures.h"

namespace {

enum class Pixels { Random, Photo };

struct RescaleCase {
  int width, height;  // of the bitmap
  int bpp;
  Pixels pixels;
  bool turn;
  int top, bottom;  // kept rows of the turned picture; bottom -1: all
  int toWidth, toHeight;
  FREE_IMAGE_FILTER filter;
  unsigned threads;
  int left = 0, right = -1;  // kept columns of the turned picture; right -1: all
};

// Pictures are shared between cases: the large ones take a while to make.
FIBITMAP* Picture(int width, int height, int bpp, Pixels pixels) {
  static std::map<std::tuple<int, int, int, Pixels>, album::FreeImageBitmap> made;
  album::FreeImageBitmap& bitmap = made[{width, height, bpp, pixels}];
  if (bitmap) return bitmap.get();
  if (pixels == Pixels::Photo) {
    bitmap = tools::MakeSamplePicture(width, height, static_cast<std::uint32_t>(width * 31 + height));
    if (bpp == 32) bitmap.reset(FreeImage_ConvertTo32Bits(bitmap.get()));
  } else {
    // Noise from 0 to 255 makes Lanczos overshoot, so the clamping is exercised too.
    bitmap.reset(FreeImage_Allocate(width, height, bpp));
    std::mt19937 random(static_cast<std::uint32_t>(width * 7919 + height));
    for (int y = 0; y < height; ++y) {
      BYTE* line = FreeImage_GetScanLine(bitmap.get(), y);
      for (unsigned i = 0; i < FreeImage_GetLine(bitmap.get()); ++i) line[i] = static_cast<BYTE>(random() >> 7);
    }
  }
  return bitmap.get();
}

// FreeImage's way: turn, cut, rescale.
album::FreeImageBitmap Expected(FIBITMAP* picture, const RescaleCase& c) {
  album::FreeImageBitmap turned, cut;
  if (c.turn) {
    turned.reset(FreeImage_Rotate(picture, 90.0, nullptr));
    picture = turned.get();
  }
  if (c.bottom >= 0 || c.right >= 0) {
    const int right = c.right >= 0 ? c.right : static_cast<int>(FreeImage_GetWidth(picture));
    const int bottom = c.bottom >= 0 ? c.bottom : static_cast<int>(FreeImage_GetHeight(picture));
    cut.reset(FreeImage_Copy(picture, c.left, c.top, right, bottom));
    picture = cut.get();
  }
  return album::FreeImageBitmap(FreeImage_Rescale(picture, c.toWidth, c.toHeight, c.filter));
}

// The first differing byte as "row r, byte b: got x, want y", or empty when equal.
std::string FirstDifference(FIBITMAP* got, FIBITMAP* want) {
  if (FreeImage_GetWidth(got) != FreeImage_GetWidth(want) || FreeImage_GetHeight(got) != FreeImage_GetHeight(want) ||
      FreeImage_GetBPP(got) != FreeImage_GetBPP(want))
    return "sizes differ";
  for (unsigned y = 0; y < FreeImage_GetHeight(want); ++y) {
    const BYTE* a = FreeImage_GetScanLine(got, static_cast<int>(y));
    const BYTE* b = FreeImage_GetScanLine(want, static_cast<int>(y));
    for (unsigned i = 0; i < FreeImage_GetLine(want); ++i)
      if (a[i] != b[i])
        return "scan line " + std::to_string(y) + ", byte " + std::to_string(i) + ": got " + std::to_string(a[i]) +
               ", want " + std::to_string(b[i]);
  }
  return {};
}

using album::rescale::KernelChoice;

class RescaleTest : public ::testing::TestWithParam<std::tuple<RescaleCase, KernelChoice>> {
 protected:
  void SetUp() override { album::rescale::UseKernels(std::get<1>(GetParam())); }
  void TearDown() override { album::rescale::UseKernels(KernelChoice::Best); }
};

TEST_P(RescaleTest, GivesFreeImagesBytes) {
  const RescaleCase& c = std::get<0>(GetParam());
  FIBITMAP* picture = Picture(c.width, c.height, c.bpp, c.pixels);
  ASSERT_TRUE(picture);
  const album::FreeImageBitmap want = Expected(picture, c);
  ASSERT_TRUE(want);
  const album::RescaleSource source{picture, c.turn, c.top, c.bottom, c.left, c.right};
  const int turnedWidth = c.turn ? c.height : c.width;
  EXPECT_EQ(album::SourceWidth(source), (c.right >= 0 ? c.right : turnedWidth) - c.left);
  const album::FreeImageBitmap got = album::Rescale(source, c.toWidth, c.toHeight, c.filter, c.threads);
  ASSERT_TRUE(got);
  EXPECT_EQ(FirstDifference(got.get(), want.get()), "");
}

constexpr auto L3 = FILTER_LANCZOS3;
constexpr auto Box = FILTER_BOX;
constexpr auto R = Pixels::Random;
constexpr auto P = Pixels::Photo;

INSTANTIATE_TEST_SUITE_P(
    AgainstFreeImage, RescaleTest,
    ::testing::Combine(::testing::Values(
                           // width, height, bpp, pixels, turn, top, bottom, to width, to height, filter, threads
                           RescaleCase{1, 1, 24, R, false, 0, -1, 240, 160, L3, 1},      // one pixel, up
                           RescaleCase{1, 1, 24, R, false, 0, -1, 1, 1, L3, 1},          // same size: a copy
                           RescaleCase{240, 160, 24, P, false, 0, -1, 240, 160, L3, 1},  // the screen size itself
                           RescaleCase{241, 161, 24, R, false, 0, -1, 240, 160, L3, 1},  // one pixel too many
                           RescaleCase{640, 480, 24, P, false, 0, -1, 240, 160, L3, 1},
                           RescaleCase{640, 480, 24, P, false, 0, -1, 58, 37, L3, 1},
                           RescaleCase{3, 5, 24, R, false, 0, -1, 58, 37, L3, 1},     // up both ways
                           RescaleCase{100, 37, 24, R, false, 0, -1, 58, 37, L3, 1},  // across only
                           RescaleCase{58, 200, 24, R, false, 0, -1, 58, 37, L3, 1},  // down only
                           RescaleCase{17, 9, 24, R, false, 0, -1, 240, 160, L3, 1},  // down first, then across
                           RescaleCase{200, 10, 24, R, false, 0, -1, 240, 160, L3, 1},
                           RescaleCase{239, 1001, 24, R, false, 0, -1, 240, 160, L3, 2},  // wider, much lower
                           RescaleCase{1001, 667, 24, R, false, 0, -1, 58, 37, L3, 1},
                           RescaleCase{1023, 7, 24, R, false, 0, -1, 58, 37, L3, 3},       // fewer rows than a block
                           RescaleCase{6000, 4000, 24, P, false, 0, -1, 240, 160, L3, 1},  // the largest photos
                           RescaleCase{6000, 4000, 24, P, false, 0, -1, 58, 37, L3, 2},
                           RescaleCase{1600, 1200, 24, P, false, 67, 1133, 240, 160, L3, 1},  // cut, read in place
                           RescaleCase{1600, 1200, 24, P, false, 67, 1133, 58, 37, L3, 1},
                           RescaleCase{240, 321, 24, R, false, 80, 241, 240, 160, L3, 1},     // cut to 161 rows
                           RescaleCase{3000, 4000, 24, P, true, 167, 2833, 240, 160, L3, 2},  // turned and cut
                           RescaleCase{3000, 4000, 24, P, true, 167, 2833, 58, 37, L3, 1},
                           RescaleCase{480, 640, 24, R, true, 0, -1, 240, 160, L3, 1},    // turned only
                           RescaleCase{37, 90, 24, R, true, 0, -1, 58, 37, L3, 1},        // turned, one pass down
                           RescaleCase{160, 240, 24, R, true, 0, -1, 240, 160, L3, 1},    // turned to the screen size
                           RescaleCase{50, 120, 24, R, true, 3, 47, 240, 160, L3, 1},     // turned, up both ways
                           RescaleCase{77, 51, 24, R, true, 5, 70, 58, 37, L3, 1},        // turned, narrow: down first
                           RescaleCase{800, 600, 32, P, false, 0, -1, 317, 211, Box, 4},  // the preview
                           RescaleCase{50, 30, 32, R, false, 0, -1, 300, 200, Box, 1},    // preview of a small picture
                           RescaleCase{1001, 999, 24, R, false, 0, -1, 333, 77, Box, 1},
                           RescaleCase{301, 203, 32, R, true, 10, 290, 240, 160, L3, 1},
                           // Columns kept too: a 16:9 picture filled to 3:2, turned or not, and both ways at once.
                           RescaleCase{1600, 900, 24, P, false, 0, -1, 240, 160, L3, 1, 125, 1475},
                           RescaleCase{1600, 900, 24, P, false, 0, -1, 58, 37, L3, 2, 125, 1475},
                           RescaleCase{900, 1600, 24, P, true, 0, -1, 240, 160, L3, 2, 125, 1475},
                           RescaleCase{123, 77, 24, R, true, 4, 100, 58, 37, L3, 1, 9, 70},
                           RescaleCase{301, 203, 32, R, false, 10, 190, 240, 160, L3, 1, 31, 290}),
                       ::testing::Values(KernelChoice::Best, KernelChoice::Avx2, KernelChoice::Baseline)),
    [](const ::testing::TestParamInfo<RescaleTest::ParamType>& param) {
      const RescaleCase& c = std::get<0>(param.param);
      std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + "_" + std::to_string(c.bpp) +
                         (c.pixels == R ? "_random" : "_photo") + (c.turn ? "_turned" : "") +
                         (c.bottom >= 0 ? "_cut" + std::to_string(c.top) + "to" + std::to_string(c.bottom) : "") +
                         (c.right >= 0 ? "_columns" + std::to_string(c.left) + "to" + std::to_string(c.right) : "") +
                         "_to_" + std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight) +
                         (c.filter == Box ? "_box" : "") +
                         (c.threads > 1 ? "_threads" + std::to_string(c.threads) : "");
      const KernelChoice kernels = std::get<1>(param.param);
      return name + (kernels == KernelChoice::Baseline ? "_baseline"
                     : kernels == KernelChoice::Avx2   ? "_avx2"
                                                       : "_best");
    });

// Bitmaps and filters it does not do itself go to FreeImage, turned and cut first.
TEST(RescaleFallbackTest, OtherBitmapsAndFiltersGiveFreeImagesBytes) {
  album::FreeImageBitmap grey(FreeImage_ConvertToGreyscale(Picture(90, 70, 24, P)));
  struct Case {
    FIBITMAP* picture;
    FREE_IMAGE_FILTER filter;
  } cases[] = {{grey.get(), L3}, {Picture(90, 70, 24, P), FILTER_BICUBIC}};
  for (const Case& c : cases) {
    EXPECT_FALSE(album::RescalesNatively(c.picture, c.filter));
    const RescaleCase shape{90, 70, 0, P, true, 4, 60, 58, 37, c.filter, 1};
    const album::FreeImageBitmap want = Expected(c.picture, shape);
    const album::FreeImageBitmap got = album::Rescale({c.picture, true, 4, 60}, 58, 37, c.filter);
    ASSERT_TRUE(got);
    EXPECT_EQ(FirstDifference(got.get(), want.get()), "");
  }
}

TEST(RescaleFallbackTest, NoImageWhereTheRequestCannotBeMet) {
  FIBITMAP* picture = Picture(40, 30, 24, R);
  struct Case {
    album::RescaleSource source;
    int width, height;
  } cases[] = {
      {{picture, false, 0, -1}, 0, 10},    // no width
      {{picture, false, 0, -1}, 10, -1},   // no height
      {{picture, false, 10, 10}, 10, 10},  // no rows kept
      {{picture, false, 0, 31}, 10, 10},   // below the picture
      {{picture, true, 0, 41}, 10, 10},    // turned, the picture is 40 rows high
      {{picture, true, -1, 20}, 10, 10},   // above the picture
      {{nullptr, false, 0, -1}, 10, 10},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(album::Rescale(c.source, c.width, c.height, L3)) << c.width << "x" << c.height;
}

}  // namespace

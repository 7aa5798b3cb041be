// The conversion choices beside the classic pipeline: shapes, the colour rules, diffusion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "album/convert/ConversionSettings.h"
#include "album/convert/PictureConversion.h"
#include "album/convert/ScreenColours.h"
#include "album/convert/ScreenShape.h"
#include "support/TestSupport.h"
#include "tools/SamplePictures.h"

namespace {

using namespace testing_support;
using album::PictureShape;

// One picture size and target with the plan expected for them. Right and bottom lie one past the
// last kept column and row, so {0, 27, 640, 453} keeps 426 rows.
struct ShapeCase {
  PictureShape shape;
  int width, height, targetWidth, targetHeight;
  album::ShapePlan plan;  // left, top, right, bottom, placedWidth, placedHeight
};

class ShapePlanTest : public ::testing::TestWithParam<ShapeCase> {};

// The four edges are in pixels of the source, the placed size in pixels of the target. They are
// compared field by field so that a failure shows which number moved.
TEST_P(ShapePlanTest, KeepsAndPlacesAsTheShapeSays) {
  const ShapeCase& c = GetParam();
  const album::ShapePlan plan = album::PlanShape(c.shape, c.width, c.height, c.targetWidth, c.targetHeight);
  EXPECT_EQ(plan.left, c.plan.left);
  EXPECT_EQ(plan.top, c.plan.top);
  EXPECT_EQ(plan.right, c.plan.right);
  EXPECT_EQ(plan.bottom, c.plan.bottom);
  EXPECT_EQ(plan.placedWidth, c.plan.placedWidth);
  EXPECT_EQ(plan.placedHeight, c.plan.placedHeight);
}

// At 3:2 a width of 640 allows 426 rows, so 54 of the 480 go, 27 from the top and 27 from the
// bottom. The 58 by 37 target gets the same cut, although its own ratio is not 3:2. For Fill, 1080
// rows allow 1620 columns, so 150 go on either side. In the last Fit case 1 * 240 / 10000 would
// come to no rows at all, and the height is held at 1.
INSTANTIATE_TEST_SUITE_P(Shapes, ShapePlanTest,
                         ::testing::Values(
                             // Classic: what is taller than 3:2 loses its top and bottom, what is wider is stretched.
                             ShapeCase{PictureShape::Classic, 640, 480, 240, 160, {0, 27, 640, 453, 240, 160}},
                             ShapeCase{PictureShape::Classic, 1920, 1080, 240, 160, {0, 0, 1920, 1080, 240, 160}},
                             ShapeCase{PictureShape::Classic, 640, 480, 58, 37, {0, 27, 640, 453, 58, 37}},
                             // Fill: wider pictures lose their sides instead.
                             ShapeCase{PictureShape::Fill, 1920, 1080, 240, 160, {150, 0, 1770, 1080, 240, 160}},
                             ShapeCase{PictureShape::Fill, 640, 480, 240, 160, {0, 27, 640, 453, 240, 160}},
                             ShapeCase{PictureShape::Fill, 300, 200, 240, 160, {0, 0, 300, 200, 240, 160}},
                             // Fit: everything kept, scaled by the smaller ratio.
                             ShapeCase{PictureShape::Fit, 1920, 1080, 240, 160, {0, 0, 1920, 1080, 240, 135}},
                             ShapeCase{PictureShape::Fit, 3000, 4000, 240, 160, {0, 0, 3000, 4000, 120, 160}},
                             ShapeCase{PictureShape::Fit, 500, 500, 58, 37, {0, 0, 500, 500, 37, 37}},
                             ShapeCase{PictureShape::Fit, 10000, 1, 240, 160, {0, 0, 10000, 1, 240, 1}}));

// Tries all 256 channel values against all 32 codes. Distance is measured after expanding back to
// eight bits: 0x7C belongs to code 15, shown as 0x7B and 1 away, not to 16, shown as 0x84 and 8
// away. A value midway between two codes may go to either.
TEST(ColourRules, RoundingPicksTheFiveBitValueShownNearest) {
  for (int v = 0; v < 256; ++v) {
    const int rounded = album::RoundChannel(static_cast<std::uint8_t>(v));
    for (int c = 0; c < 32; ++c)
      EXPECT_LE(std::abs(album::ExpandChannel(static_cast<std::uint8_t>(rounded)) - v),
                std::abs(album::ExpandChannel(static_cast<std::uint8_t>(c)) - v))
          << "value " << v << " against " << c;
  }
}

// The two bitmaps EncodeScreenRecord takes: the true colours and their 8-bit version. The struct
// owns both, so it must outlive the raw pointers taken from it.
struct Quantized {
  album::FreeImageBitmap colours, quantized;
};

// The size has to be 240 by 160, because the tests compare whole screen records of that size. The
// same seed is meant to give the same picture on each run.
Quantized QuantizeSample(std::uint32_t seed) {
  Quantized q;
  q.colours = tools::MakeSamplePicture(240, 160, seed);
  q.quantized.reset(FreeImage_ColorQuantize(q.colours.get(), FIQ_WUQUANT));
  return q;
}

// The record holds 256 palette codes of two bytes, low byte first, then 240 * 160 indices from
// offset 512. With default settings the codes must equal GbaColor of the quantizer's palette, and
// the indices must be copied unchanged.
TEST(ColourRules, ClassicSettingsKeepTheQuantizersPaletteCutAndItsIndices) {
  const Quantized q = QuantizeSample(3);
  album::PictureRecord chosen{};
  album::EncodeScreenRecord(q.colours.get(), q.quantized.get(), album::ConversionSettings{}, chosen.data());
  const RGBQUAD* palette = FreeImage_GetPalette(q.quantized.get());
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(chosen[2 * i] | (chosen[2 * i + 1] << 8),
              album::GbaColor(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue))
        << "entry " << i;
  // FreeImage keeps the bottom row first, while the record starts with the top one, hence 159 - y.
  for (int y = 0; y < 160; ++y)
    ASSERT_EQ(std::memcmp(chosen.data() + 512 + 240 * y, FreeImage_GetScanLine(q.quantized.get(), 159 - y), 240), 0)
        << "row " << y;
}

// Puts entry i together from its two bytes, low byte first. Red is in bits 0 to 4, green in 5 to 9
// and blue in 10 to 14, so the bytes 0x1F, 0x00 are full red.
std::uint16_t PaletteCode(const album::PictureRecord& record, int i) {
  return static_cast<std::uint16_t>(record[2 * i] | (record[2 * i + 1] << 8));
}

TEST(ColourRules, NearestRoundsThePaletteAndMapsEveryPixelToItsNearestEntry) {
  const Quantized q = QuantizeSample(5);
  album::ConversionSettings settings;
  settings.colour = album::ColourRule::Nearest;
  album::PictureRecord record{};
  album::EncodeScreenRecord(q.colours.get(), q.quantized.get(), settings, record.data());

  const RGBQUAD* palette = FreeImage_GetPalette(q.quantized.get());
  const unsigned used = FreeImage_GetColorsUsed(q.quantized.get());
  // The eight-bit value the screen code stands for; shift 0 picks red, 5 green and 10 blue.
  auto shown = [&](int i, int shift) { return album::ExpandChannel((PaletteCode(record, i) >> shift) & 31); };
  for (unsigned i = 0; i < used; ++i)
    EXPECT_EQ(PaletteCode(record, int(i)), album::RoundChannel(palette[i].rgbRed) |
                                               (album::RoundChannel(palette[i].rgbGreen) << 5) |
                                               (album::RoundChannel(palette[i].rgbBlue) << 10));
  // Steps of 7 rows and 5 columns give 23 * 48 = 1104 pixels, enough to spread over the picture
  // without comparing all 38400 with the whole palette.
  for (int y = 0; y < 160; y += 7)
    for (int x = 0; x < 240; x += 5) {
      const BYTE* p = FreeImage_GetScanLine(q.colours.get(), 159 - y) + 3 * x;
      // Squared distance from the true pixel to the entry as rounded for the screen, not to the
      // quantizer's eight-bit colour. Rounding can change which entry is nearest, so the
      // quantizer's index need not be the right answer here.
      auto distance = [&](int i) {
        const int dr = p[FI_RGBA_RED] - shown(i, 0), dg = p[FI_RGBA_GREEN] - shown(i, 5),
                  db = p[FI_RGBA_BLUE] - shown(i, 10);
        return dr * dr + dg * dg + db * db;
      };
      const int chosen = record[album::kPaletteBytes + 240 * y + x];
      // Less or equal, because two entries may round to the same code or lie equally far away.
      for (unsigned i = 0; i < used; ++i) EXPECT_LE(distance(chosen), distance(int(i)));
    }
}

// A flat grey between two screen greys comes out as one of them, or as a mix of both whose
// average is the grey, when the error is diffused.
TEST(ColourRules, DiffusionMixesNeighbouringEntriesIntoTheColourBetween) {
  // 0x7C lies 1 above 0x7B and 8 below 0x84, so the average is right when about one pixel in nine
  // takes entry 1.
  album::FreeImageBitmap colours = MakeBitmap(240, 160, [](int, int) { return 0x7C7C7Cu; });
  // FreeImage_Allocate clears the pixels, so the indices are all 0 before encoding. The palette is
  // set by hand to leave two usable greys; a stray choice of a black entry would show up in the
  // set.
  album::FreeImageBitmap quantized(FreeImage_Allocate(240, 160, 8));
  RGBQUAD* palette = FreeImage_GetPalette(quantized.get());
  for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{0, 0, 0, 0};
  palette[0] = RGBQUAD{0x7B, 0x7B, 0x7B, 0};  // 15: shown as 0x7B
  palette[1] = RGBQUAD{0x84, 0x84, 0x84, 0};  // 16: shown as 0x84
  for (int percent : {0, 100}) {
    album::ConversionSettings settings;
    settings.ditherPercent = percent;
    album::PictureRecord record{};
    album::EncodeScreenRecord(colours.get(), quantized.get(), settings, record.data());
    std::set<int> entries;
    double sum = 0;
    for (int i = 0; i < 240 * 160; ++i) {
      const int entry = record[album::kPaletteBytes + i];
      entries.insert(entry);
      // Red alone is enough, since both greys have equal channels.
      sum += album::ExpandChannel(PaletteCode(record, entry) & 31);
    }
    if (percent == 0) {
      EXPECT_EQ(entries, std::set<int>{0});  // the quantizer's own indices: all 0
    } else {
      EXPECT_EQ(entries, (std::set<int>{0, 1}));
      // The two greys are 9 apart, so 0.2 allows about 850 of the 38400 pixels to fall on the
      // other entry.
      EXPECT_NEAR(sum / (240 * 160), 0x7C, 0.2);
    }
  }
}

// The picture is changed in place. Its pixels take three bytes, so offsets 0, 3 and 6 are the
// first channel of black, dark grey and white. For the grey, 255 * (64 / 255) ^ (2.2 / 2.7) is
// about 82.7, which rounds to 83.
TEST(ColourRules, BrighteningLiftsShadowsAndKeepsBlackAndWhite) {
  album::FreeImageBitmap picture = MakeBitmap(3, 1, [](int x, int) {
    return x == 0 ? 0u : x == 1 ? 0x404040u : 0xFFFFFFu;
  });
  album::BrightenForUnlitScreen(picture.get());
  const BYTE* line = FreeImage_GetScanLine(picture.get(), 0);
  EXPECT_EQ(line[0], 0);
  EXPECT_EQ(line[3], static_cast<BYTE>(std::lround(255 * std::pow(64 / 255.0, 2.2 / 2.7))));
  EXPECT_GT(line[3], 0x40);
  EXPECT_EQ(line[6], 255);
}

TEST(ConversionSettingsWords, NamesReadBackAndUnknownWordsAreRefused) {
  // A shape or rule added to the enums must be added to these lists by hand, or its name goes
  // untested.
  for (PictureShape shape : {PictureShape::Classic, PictureShape::Fill, PictureShape::Fit})
    EXPECT_EQ(album::ParseShape(album::ShapeName(shape)), shape);
  for (album::ColourRule rule : {album::ColourRule::Truncate, album::ColourRule::Nearest})
    EXPECT_EQ(album::ParseColour(album::ColourName(rule)), rule);
  EXPECT_FALSE(album::ParseShape("stretch"));
  // Names are matched with their case: "nearest" is the word, "Nearest" is refused.
  EXPECT_FALSE(album::ParseColour("Nearest"));
  EXPECT_TRUE(album::ConversionSettings{}.IsClassic());
  EXPECT_FALSE(album::ConversionSettings::Best().IsClassic());
  // Colour management is the default: only its absence is named.
  EXPECT_EQ(album::DescribeSettings(album::ConversionSettings::Best()), "fill, nearest, dither 75 %");
  // Switching off colour management alone is enough to leave the classic pipeline, even though
  // shape and rule still read as classic and truncate.
  album::ConversionSettings unmanaged;
  unmanaged.colourManaged = false;
  EXPECT_FALSE(unmanaged.IsClassic());
  EXPECT_EQ(album::DescribeSettings(unmanaged), "classic, truncate, not colour managed");
}

}  // namespace

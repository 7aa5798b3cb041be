// One picture into a record and a thumbnail: the FreeImage pipeline, the framing, the texts.
#include <gtest/gtest.h>

#include <sstream>

#include "album/convert/PictureConversion.h"
#include "album/convert/ScreenColours.h"
#include "support/TestSupport.h"
#include "tools/SamplePictures.h"

namespace {

using namespace testing_support;
using Strings = std::vector<std::string>;

// Status texts in the order the conversion reports them. The pipeline test compares whole lists
// with progress.StatusLines(), so wording, order and number of lines all count.
const Strings kAllSteps = {"Converting to 24 bits", "Rotate",         "Crop",           "Rescale to GBA resolution",
                           "Color Quantize",        "Generate Thumb", "Output to Album"};

// Filters kAllSteps and keeps its order. A name in `left` must match a step exactly; a misspelt
// one removes nothing, and the case then expects a step that is not reported.
Strings StepsWithout(std::initializer_list<const char*> left) {
  Strings steps;
  for (const std::string& step : kAllSteps)
    if (std::find(left.begin(), left.end(), step) == left.end()) steps.push_back(step);
  return steps;
}

// `autoRotate` is the answer the recording progress gives when asked; `steps` is the full list of
// status lines expected for that size and answer.
struct PipelineCase {
  int width, height;
  bool autoRotate;
  Strings steps;
};

class ConversionPipelineTest : public ::testing::TestWithParam<PipelineCase> {};

// Runs the whole conversion and compares it with ReferenceConvert on the same source and the same
// rotation answer: record bytes, thumbnail colours and status lines. The comparison is exact, so a
// change in rounding or filtering in either pipeline fails here.
TEST_P(ConversionPipelineTest, RecordAndThumbnailAreWhatTheFreeImagePipelineGives) {
  const PipelineCase& c = GetParam();
  const album::FreeImageBitmap source = tools::MakeSamplePicture(c.width, c.height, 11);
  RecordingProgress progress;
  progress.autoRotate = c.autoRotate;

  std::ostringstream out(std::ios::binary);
  const album::FreeImageBitmap thumbnail = album::ConvertPicture(source.get(), out, progress);
  ASSERT_TRUE(thumbnail);
  EXPECT_EQ(FreeImage_GetWidth(thumbnail.get()), 58u);
  EXPECT_EQ(FreeImage_GetHeight(thumbnail.get()), 37u);
  EXPECT_EQ(FreeImage_GetBPP(thumbnail.get()), 16u);

  const ReferencePicture reference = ReferenceConvert(source.get(), c.autoRotate);
  const std::string written = out.str();
  // 512 bytes of palette (256 colours of two bytes) and 240 x 160 one-byte pixels: 512 + 38400 =
  // 38912. It is an ASSERT because std::equal below takes its length from the reference and would
  // read past a shorter output.
  ASSERT_EQ(written.size(), 38912u);
  EXPECT_TRUE(std::equal(reference.record.begin(), reference.record.end(),
                         reinterpret_cast<const std::uint8_t*>(written.data())));
  EXPECT_EQ(ThumbnailColours(thumbnail.get()), reference.thumb);
  EXPECT_EQ(progress.StatusLines(), c.steps);
}

// A picture is cropped once its height exceeds two thirds of its width, measured after any turn.
// 640 x 480 may keep 426 rows, so it is cropped; 384 x 216 could keep 256 and stays whole; 160 x
// 240 turns into exactly 240 x 160 and needs no crop.
INSTANTIATE_TEST_SUITE_P(
    Framings, ConversionPipelineTest,
    ::testing::Values(PipelineCase{240, 160, true, StepsWithout({"Rotate", "Crop"})},
                      PipelineCase{640, 480, true, StepsWithout({"Rotate"})},
                      PipelineCase{480, 640, true, kAllSteps},                         // turned, then cropped
                      PipelineCase{480, 640, false, StepsWithout({"Rotate"})},         // upright, middle cut out
                      PipelineCase{384, 216, true, StepsWithout({"Rotate", "Crop"})},  // 16:9 stretched
                      PipelineCase{100, 100, true, StepsWithout({"Rotate"})},          // square: never turned
                      PipelineCase{240, 321, false, StepsWithout({"Rotate"})},
                      PipelineCase{160, 240, true, StepsWithout({"Crop"})}),
    [](const auto& param) {
      // GoogleTest needs unique names of letters, digits and underscores. 480 x 640 occurs twice,
      // so only the rotation suffix tells those two cases apart.
      return "W" + std::to_string(param.param.width) + "H" + std::to_string(param.param.height) +
             (param.param.autoRotate ? "AutoRotate" : "Upright");
    });

// Other depths go through the 24-bit conversion first; 24-bit pictures are read where they are.
TEST(Conversion, EveryDepthGivesWhatTheFreeImagePipelineGives) {
  // Taller than wide, so both answers below matter: turned it is 451 x 300 and fits uncropped,
  // while upright only the middle of its 451 rows is kept.
  const album::FreeImageBitmap photo = tools::MakeSamplePicture(300, 451, 5);
  const album::FreeImageBitmap depths[] = {
      album::FreeImageBitmap(FreeImage_ColorQuantize(photo.get(), FIQ_WUQUANT)),  // 8-bit palette
      album::FreeImageBitmap(FreeImage_ConvertTo32Bits(photo.get())),
      album::FreeImageBitmap(FreeImage_ConvertTo16Bits565(photo.get()))};
  for (const album::FreeImageBitmap& source : depths) {
    // FreeImage returns null when a conversion fails; this stops the test before a null source is
    // converted.
    ASSERT_TRUE(source);
    for (const bool autoRotate : {true, false}) {
      RecordingProgress progress;
      progress.autoRotate = autoRotate;
      const auto converted = album::ConvertPictureToRecord(source.get(), progress);
      ASSERT_TRUE(converted);
      const ReferencePicture reference = ReferenceConvert(source.get(), autoRotate);
      EXPECT_TRUE(std::equal(reference.record.begin(), reference.record.end(), converted->record.begin()))
          << FreeImage_GetBPP(source.get()) << " bits, auto-rotate " << autoRotate;
      EXPECT_EQ(ThumbnailColours(converted->thumbnail.get()), reference.thumb);
    }
  }
}

// The expected bands follow from integer arithmetic: rows allowed = width x 160 / 240, top = half
// the surplus rounded down, bottom = height - top. For 1600 x 1200 that is 1066 allowed, 134
// surplus, top 67, bottom 1133.
TEST(Conversion, CropBandHoldsForEveryWidth) {
  struct Case {
    std::int32_t width, height;
    // Top, bottom and whether it crops; bottom is one past the last row kept. An odd surplus
    // leaves one row more than allowed: 13500000 x 9000001 has a surplus of 1, which halves to 0,
    // so every row stays although `crops` is true.
    album::CropBand band;
  } cases[] = {
      {240, 160, {0, 160, false}},
      {1600, 1200, {67, 1133, true}},
      {1200, 1600, {400, 1200, true}},
      {1920, 1080, {0, 1080, false}},
      {240, 321, {80, 241, true}},
      // width x 160 no longer fits 32 bits
      {13500000, 9000001, {0, 9000001, true}},
      {20000000, 1, {0, 1, false}},
      {INT32_MAX, INT32_MAX, {357913941, 1789569706, true}},
  };
  for (const Case& c : cases) {
    const album::CropBand band = album::ComputeCropBand(c.width, c.height);
    EXPECT_EQ(band.top, c.band.top) << c.width << "x" << c.height;
    EXPECT_EQ(band.bottom, c.band.bottom) << c.width << "x" << c.height;
    EXPECT_EQ(band.crops, c.band.crops) << c.width << "x" << c.height;
  }
}

// Records show the top edge of a tall picture on the left after the quarter turn.
TEST(Conversion, QuarterTurnBringsTheTopEdgeToTheLeft) {
  // 160 x 240: top half red, bottom half blue. Turned it is exactly 240 x 160: no crop.
  const album::FreeImageBitmap source =
      MakeBitmap(160, 240, [](int, int y) { return y < 120 ? 0xFF0000u : 0x0000FFu; });
  RecordingProgress progress;
  const auto converted = album::ConvertPictureToRecord(source.get(), progress);
  ASSERT_TRUE(converted);
  const Bytes record(converted->record.begin(), converted->record.end());
  // GBA colours hold red in the low five bits and blue in the high five, so 0x001F is red and
  // 0x7C00 is blue. The columns lie near the edges, away from the colour border in the middle that
  // rescaling may blend.
  for (const int y : {0, 80, 159}) {
    EXPECT_EQ(RecordPixel(record, 5, y), 0x001F) << "left edge, row " << y;
    EXPECT_EQ(RecordPixel(record, 234, y), 0x7C00) << "right edge, row " << y;
  }
  const std::vector<std::uint16_t> thumb = ThumbnailColours(converted->thumbnail.get());
  // Row 18 is the middle of the 37 thumbnail rows; columns 1 and 56 lie one pixel in from either
  // side.
  EXPECT_EQ(thumb[58 * 18 + 1], 0x001F);
  EXPECT_EQ(thumb[58 * 18 + 56], 0x7C00);
}

TEST(Conversion, CropKeepsTheCentralBandOfATallPicture) {
  // 240 x 321 upright: rows 0..79 and 241..320 are cut, the 161 rows between are kept.
  const album::FreeImageBitmap source = MakeBitmap(240, 321, [](int, int y) {
    // The green rows 80 to 240 match the kept band exactly, so a band shifted by one row would
    // take in red or blue and could tint an edge of the result.
    return y < 80 ? 0xFF0000u : y <= 240 ? 0x00FF00u : 0x0000FFu;
  });
  RecordingProgress progress;
  progress.autoRotate = false;
  const auto converted = album::ConvertPictureToRecord(source.get(), progress);
  ASSERT_TRUE(converted);
  const Bytes record(converted->record.begin(), converted->record.end());
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 240; x += 17) ASSERT_EQ(RecordPixel(record, x, y), 0x03E0) << x << "," << y;
  for (const std::uint16_t c : ThumbnailColours(converted->thumbnail.get())) ASSERT_EQ(c, 0x03E0);
}

// Tall means strictly higher than wide, which the square picture checks. One progress object
// serves all three conversions, so its count must still be 0 after the first two and exactly 1
// after the tall one.
TEST(Conversion, AutoRotateIsAskedOnlyForTallPictures) {
  RecordingProgress progress;
  for (const auto& [w, h] : {std::pair{300, 200}, std::pair{200, 200}}) {
    const album::FreeImageBitmap source = tools::MakeSamplePicture(w, h, 3);
    ASSERT_TRUE(album::ConvertPictureToRecord(source.get(), progress));
  }
  EXPECT_EQ(progress.autoRotateAsked, 0);
  const album::FreeImageBitmap tall = tools::MakeSamplePicture(200, 300, 3);
  ASSERT_TRUE(album::ConvertPictureToRecord(tall.get(), progress));
  EXPECT_EQ(progress.autoRotateAsked, 1);
}

TEST(Conversion, APictureThatDoesNotConvertGivesNothingAndWritesNothing) {
  // 16-bit greyscale loads but has no 24-bit form.
  const album::FreeImageBitmap grey(FreeImage_AllocateT(FIT_UINT16, 64, 48));
  ASSERT_TRUE(grey);
  RecordingProgress progress;
  std::ostringstream out(std::ios::binary);
  // The stream must stay empty as well, so that a failed picture leaves no partial record behind.
  EXPECT_FALSE(album::ConvertPicture(grey.get(), out, progress));
  EXPECT_TRUE(out.str().empty());
}

TEST(PictureRecord, PaletteAsGbaColoursAndRowsTopFirst) {
  const album::FreeImageBitmap screen(FreeImage_Allocate(240, 160, 8));
  RGBQUAD* palette = FreeImage_GetPalette(screen.get());
  for (int i = 0; i < 256; ++i)
    palette[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
  // Worked by hand for the two byte checks below: red 255 becomes 31, green 128 becomes 16 and
  // blue 7 becomes 0, giving 31 + 16 x 32 = 0x021F, stored low byte first as 1F 02.
  palette[0] = RGBQUAD{7, 128, 255, 0};  // blue, green, red, reserved
  // Scan line 159 is the top row as seen.
  for (unsigned line = 0; line < 160; ++line) {
    BYTE* bits = FreeImage_GetScanLine(screen.get(), static_cast<int>(line));
    // The top line gets its own pattern, 0 and then 1s, while the others hold (line + x) % 256, so
    // a record written upside down shows at once.
    for (unsigned x = 0; x < 240; ++x) bits[x] = static_cast<BYTE>(line == 159 ? (x == 0 ? 0 : 1) : (line + x) % 256);
  }
  // The classic rule reads only the quantized picture.
  album::PictureRecord record{};
  album::EncodeScreenRecord(nullptr, screen.get(), album::ConversionSettings{}, record.data());
  EXPECT_EQ(static_cast<std::uint8_t>(record[0]), 0x1F);
  EXPECT_EQ(static_cast<std::uint8_t>(record[1]), 0x02);
  for (int i = 1; i < 256; ++i) {
    const auto colour = static_cast<std::uint16_t>(static_cast<std::uint8_t>(record[2 * i]) |
                                                   (static_cast<std::uint8_t>(record[2 * i + 1]) << 8));
    ASSERT_EQ(colour, album::GbaColor(static_cast<std::uint8_t>(i / 2), static_cast<std::uint8_t>(255 - i),
                                      static_cast<std::uint8_t>(i)));
  }
  EXPECT_EQ(record[512], 0);  // top row, leftmost
  EXPECT_EQ(record[513], 1);
  EXPECT_EQ(static_cast<std::uint8_t>(record[512 + 240 * 159 + 7]), 7);  // bottom row is scan line 0
  EXPECT_EQ(static_cast<std::uint8_t>(record[512 + 240 * 1 + 3]), (158 + 3) % 256);
}

TEST(PlaceThumbnail, FifthThumbnailLandsInStripOneSlotOneAsGbaColours) {
  const album::FreeImageBitmap thumb(
      FreeImage_Allocate(58, 37, 16, FI16_555_RED_MASK, FI16_555_GREEN_MASK, FI16_555_BLUE_MASK));
  // FreeImage's 5-5-5 keeps red high: pixel (x, r) holds red = r % 32, green = x % 32, blue = 31 - r % 32.
  for (int r = 0; r < 37; ++r) {
    // Row r counts from the top, while FreeImage counts scan lines from the bottom, hence 36 - r.
    auto* line = reinterpret_cast<std::uint16_t*>(FreeImage_GetScanLine(thumb.get(), 36 - r));
    for (int x = 0; x < 58; ++x)
      line[x] = static_cast<std::uint16_t>(((r % 32) << 10) | ((x % 32) << 5) | (31 - r % 32));
  }
  // Two strips of 37 rows x 480 bytes, 17760 each. They start as zeros so that a non-zero byte
  // written outside the slot can be found afterwards.
  std::vector<std::uint8_t> area(2 * 17760, 0);
  album::PlaceThumbnail(thumb.get(), area.data(), 5);

  std::vector<bool> touched(area.size(), false);
  for (int r = 0; r < 37; ++r)
    for (int x = 0; x < 58; ++x) {
      // Index 5 is strip 1, slot 1, both counted from zero: skip one strip of 17760 bytes and one
      // slot of 58 x 2 = 116. Pixel (2, 1) lies at 17760 + 116 + 480 + 4 = 18360; its source value
      // 0x045E must arrive as 0x7841, with red and blue exchanged.
      const std::size_t at = 17760 + 116 + 480 * static_cast<std::size_t>(r) + 2 * static_cast<std::size_t>(x);
      const auto colour = static_cast<std::uint16_t>(area[at] | (area[at + 1] << 8));
      ASSERT_EQ(colour, (r % 32) | ((x % 32) << 5) | ((31 - r % 32) << 10)) << x << "," << r;
      touched[at] = touched[at + 1] = true;
    }
  for (std::size_t i = 0; i < area.size(); ++i)
    if (!touched[i]) {
      ASSERT_EQ(area[i], 0) << "byte " << i << " outside slot 5";
    }
}

}  // namespace

// Reading picture files: upright by the Exif orientation, alpha over black, the header asked
// before the pixels, damaged files told apart, only regular files opened.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "album/convert/PictureConversion.h"
#include "album/decode/PictureDecode.h"
#include "support/TestSupport.h"
#include "tools/SamplePictures.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// The format is told from the file's own contents (FreeImage ignores the 0, a size it no longer
// uses). This opens the file, so the refusal cases below call DecodePicture directly with a fixed
// format.
album::DecodedPicture Decode(const std::string& path, bool allowLarge = false) {
  return album::DecodePicture(path, FreeImage_GetFileType(path.c_str(), 0), allowLarge);
}

// Puts the converted record and the thumbnail's colours into one byte string, so that a single
// comparison covers both. An empty result means that the conversion gave nothing.
Bytes RecordOf(FIBITMAP* bitmap, bool autoRotate) {
  RecordingProgress progress;
  progress.autoRotate = autoRotate;
  const auto converted = album::ConvertPictureToRecord(bitmap, progress);
  if (!converted) return {};
  Bytes record(converted->record.begin(), converted->record.end());
  const std::vector<std::uint16_t> thumb = ThumbnailColours(converted->thumbnail.get());
  // Each 16-bit colour goes in low byte first: 0x7FFF becomes FF, then 7F.
  for (const std::uint16_t c : thumb)
    record.insert(record.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8)});
  return record;
}

// The parameter is the Exif orientation number written into the tagged file.
class OrientationTest : public ::testing::TestWithParam<int> {};

TEST_P(OrientationTest, TaggedJpegGivesTheUprightScene) {
  const TemporaryWorkingDirectory folder;
  const int orientation = GetParam();
  // A landscape and a portrait scene: auto-rotate must see the upright one.
  for (const auto& [blocksWide, blocksHigh] : {std::pair{8, 6}, std::pair{6, 8}}) {
    SCOPED_TRACE(std::to_string(blocksWide) + "x" + std::to_string(blocksHigh) + " blocks");
    const album::FreeImageBitmap scene = MakeBlockScene(blocksWide, blocksHigh);
    SaveJpegWithOrientation("upright.jpg", scene.get(), 0);
    // The scene is stored the way a camera with this orientation would leave it, so undoing the
    // tag on decode must lead back to the scene saved in upright.jpg.
    const album::FreeImageBitmap stored = StoreForOrientation(scene.get(), orientation);
    SaveJpegWithOrientation("tagged.jpg", stored.get(), orientation);

    const album::PictureHeader header = album::ReadPictureHeader("tagged.jpg");
    ASSERT_EQ(header.status, album::PictureFileStatus::Read);
    // The header must already count the turn. An 8x6 scene is 64x48 pixels, and that is expected
    // for orientations 6 and 8 too, although their files hold the sides swapped.
    EXPECT_EQ(header.width, 8 * blocksWide);
    EXPECT_EQ(header.height, 8 * blocksHigh);
    EXPECT_EQ(header.bpp, 24);

    const album::DecodedPicture upright = Decode("upright.jpg");
    const album::DecodedPicture tagged = Decode("tagged.jpg");
    // The bitmaps are used from here on, so a failed decode has to end the test rather than be
    // recorded and passed over.
    ASSERT_TRUE(upright.ok() && tagged.ok());
    EXPECT_FALSE(tagged.damaged()) << tagged.damage;
    EXPECT_EQ(tagged.width, 8 * blocksWide);
    EXPECT_EQ(tagged.height, 8 * blocksHigh);
    EXPECT_TRUE(SamePixels(upright.bitmap.get(), tagged.bitmap.get()));
    // With auto-rotate on, the conversion turns pictures that are taller than wide, which the 6x8
    // scene is. It must decide this from the upright sides: judged by the stored sides, the tagged
    // file would be turned differently from the reference.
    for (const bool autoRotate : {true, false})
      EXPECT_EQ(RecordOf(tagged.bitmap.get(), autoRotate), RecordOf(upright.bitmap.get(), autoRotate))
          << "auto-rotate " << autoRotate;
  }
}

// By Exif, 1 is stored upright, 3 is a half turn, and 6 and 8 are the two quarter turns, which
// swap width and height. The suffix becomes part of the test's name, where googletest takes
// letters, digits and underscores but no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Tags, OrientationTest, ::testing::Values(1, 3, 6, 8),
                         [](const auto& param) { return "Orientation" + std::to_string(param.param); });

struct AlphaCase {
  const char* name;
  // A function rather than a bitmap, so the drawing is made while the test runs and not while the
  // cases are being registered.
  std::function<album::FreeImageBitmap()> make;  // white everywhere, drawn in alpha
};

// A disc in the middle of a 64x48 picture: opaque inside, transparent outside.
bool InDisc(int x, int y) { return (x - 32) * (x - 32) + (y - 24) * (y - 24) < 16 * 16; }

class AlphaTest : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(AlphaTest, TransparentPartsAreLaidOverBlack) {
  const TemporaryWorkingDirectory folder;
  const album::FreeImageBitmap drawing = GetParam().make();
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, drawing.get(), "drawing.png", 0));

  const album::DecodedPicture decoded = Decode("drawing.png");
  ASSERT_TRUE(decoded.ok());
  // The depth reported is that of the file: 32 for the Rgba case, 8 for the palette one. The
  // decoded bitmap's own depth is left open, which is why it is brought to 24 bits before its
  // pixels are read.
  EXPECT_EQ(decoded.bpp, static_cast<std::int32_t>(FreeImage_GetBPP(drawing.get())));
  const album::FreeImageBitmap rgb(FreeImage_ConvertTo24Bits(decoded.bitmap.get()));
  // The first point is the disc's centre. The other two lie near opposite corners, well outside:
  // (2,2) gives 30 * 30 + 22 * 22 = 1384 against the limit of 256.
  for (const auto& [x, y] : {std::pair{32, 24}, std::pair{2, 2}, std::pair{60, 45}}) {
    RGBQUAD colour{};
    // FreeImage counts rows from the bottom, so y = 2 from the top is row 45.
    ASSERT_TRUE(FreeImage_GetPixelColor(rgb.get(), static_cast<unsigned>(x), static_cast<unsigned>(47 - y), &colour));
    // White at alpha 255 stays 255 and white at alpha 0 over black becomes 0. A decoder that
    // dropped the alpha would give 255 at all three points.
    const int expected = InDisc(x, y) ? 255 : 0;
    EXPECT_EQ(colour.rgbRed, expected) << x << "," << y;
    EXPECT_EQ(colour.rgbGreen, expected) << x << "," << y;
    EXPECT_EQ(colour.rgbBlue, expected) << x << "," << y;
  }

  // The record shows the white disc on black, not a blank white screen.
  RecordingProgress progress;
  const auto converted = album::ConvertPictureToRecord(decoded.bitmap.get(), progress);
  ASSERT_TRUE(converted);
  const Bytes record(converted->record.begin(), converted->record.end());
  // The record is 240x160 with five bits a channel, so 0x7FFF is white. Its middle falls on the
  // disc's centre, and (5,5) stays outside the disc.
  EXPECT_EQ(RecordPixel(record, 120, 80), 0x7FFF);
  EXPECT_EQ(RecordPixel(record, 5, 5), 0x0000);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AlphaTest,
                         ::testing::Values(AlphaCase{"Rgba",
                                                     [] {
                                                       album::FreeImageBitmap b(FreeImage_Allocate(64, 48, 32));
                                                       for (int y = 0; y < 48; ++y) {
                                                         BYTE* line = FreeImage_GetScanLine(b.get(), 47 - y);
                                                         for (int x = 0; x < 64; ++x) {
                                                           // The colour is white even where the pixel is
                                                           // transparent, so the disc exists in the alpha
                                                           // channel alone.
                                                           line[4 * x + FI_RGBA_RED] = line[4 * x + FI_RGBA_GREEN] =
                                                               line[4 * x + FI_RGBA_BLUE] = 255;
                                                           line[4 * x + FI_RGBA_ALPHA] = InDisc(x, y) ? 255 : 0;
                                                         }
                                                       }
                                                       return b;
                                                     }},
                                           AlphaCase{"PaletteWithTransparency",
                                                     [] {
                                                       album::FreeImageBitmap b(FreeImage_Allocate(64, 48, 8));
                                                       RGBQUAD* palette = FreeImage_GetPalette(b.get());
                                                       // Both entries are the same white, so the two
                                                       // indices differ only through the transparency table
                                                       // below. The fourth member of the palette entry is
                                                       // not where FreeImage keeps palette transparency.
                                                       palette[0] = RGBQUAD{255, 255, 255, 0};
                                                       palette[1] = RGBQUAD{255, 255, 255, 0};
                                                       // Index 0 is fully transparent and index 1 opaque.
                                                       // The drawing loop uses index 1 inside the disc.
                                                       BYTE table[2] = {0, 255};
                                                       FreeImage_SetTransparencyTable(b.get(), table, 2);
                                                       for (int y = 0; y < 48; ++y) {
                                                         BYTE* line = FreeImage_GetScanLine(b.get(), 47 - y);
                                                         for (int x = 0; x < 64; ++x) line[x] = InDisc(x, y) ? 1 : 0;
                                                       }
                                                       return b;
                                                     }}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(PictureDecode, PictureNowhereFullyTransparentKeepsItsStoredColours) {
  // A photo fading out towards the top (alpha 255 down to 128), as some wallpapers are.
  const TemporaryWorkingDirectory folder;
  // The conversion returns a new bitmap, so the sample picture may be freed at the end of this
  // statement.
  album::FreeImageBitmap fading(FreeImage_ConvertTo32Bits(tools::MakeSamplePicture(64, 48, 6).get()));
  for (int line = 0; line < 48; ++line) {
    BYTE* bits = FreeImage_GetScanLine(fading.get(), line);
    for (int x = 0; x < 64; ++x) bits[4 * x + FI_RGBA_ALPHA] = static_cast<BYTE>(255 - line * 127 / 47);
  }
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, fading.get(), "fading.png", 0));
  const album::DecodedPicture decoded = Decode("fading.png");
  ASSERT_TRUE(decoded.ok());
  // The reference is the same file loaded separately. Blending over black would have darkened the
  // top row to about half and made the two differ.
  EXPECT_TRUE(SamePixels(decoded.bitmap.get(), LoadPicture("fading.png").get()));
}

TEST(PictureDecode, OpaquePicturesComeAsTheyAreStored) {
  // No orientation, no alpha: the bitmap the build converts is FreeImage's own decode.
  const TemporaryWorkingDirectory folder;
  // JPEG can be compared exactly here although it is lossy, because both sides decode the same
  // saved file.
  for (const auto& [file, format] : {std::pair{"a.jpg", FIF_JPEG}, std::pair{"a.png", FIF_PNG}}) {
    SavePicture(file, 64, 48, 3, format);
    const album::DecodedPicture decoded = Decode(file);
    ASSERT_TRUE(decoded.ok()) << file;
    EXPECT_FALSE(decoded.damaged()) << decoded.damage;
    EXPECT_TRUE(SamePixels(decoded.bitmap.get(), LoadPicture(file).get())) << file;
  }
}

TEST(PictureDecode, TruncatedJpegIsTakenAsFarAsItDecodesAndSaysSo) {
  const TemporaryWorkingDirectory folder;
  SavePicture("cut.jpg", 160, 120, 4, FIF_JPEG);
  // Multiplied first, since 6 / 10 in whole numbers is 0. The cut takes the end of the file, so
  // the header at its start survives and part of the pixel data is gone.
  fs::resize_file("cut.jpg", fs::file_size("cut.jpg") * 6 / 10);

  const album::DecodedPicture decoded = Decode("cut.jpg");
  // Damage is not a failure: ok() and damaged() are both true for a picture that could be decoded
  // in part.
  ASSERT_TRUE(decoded.ok());
  EXPECT_TRUE(decoded.damaged());
  // The wording is the JPEG library's own warning. Only a part is looked for, so other text may
  // stand around it.
  EXPECT_NE(decoded.damage.find("Premature end of JPEG file"), std::string::npos) << decoded.damage;
  EXPECT_EQ(album::DescribeDamage(decoded), "damaged: " + decoded.damage + ", taken as far as it decodes");
}

struct RefusalCase {
  const char* name;
  std::function<std::string()> make;  // gives the path
  bool allowLarge;
  album::PictureFileStatus status;
  // An empty string is found in any text, so the case that is expected to succeed checks nothing
  // here.
  const char* reason;  // part of DescribeDecodeFailure
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, GivesNoBitmapAndTellsWhy) {
  const TemporaryWorkingDirectory folder;
  const RefusalCase& c = GetParam();
  // Runs after the temporary folder is in place, because the cases create their files under
  // relative names.
  const std::string path = c.make();
  // The format is given, not detected: detection opens the file, and on the named pipe that would
  // block before DecodePicture had a chance to refuse it.
  const album::DecodedPicture decoded = album::DecodePicture(path, FIF_PNG, c.allowLarge);
  EXPECT_EQ(decoded.status, c.status);
  // A bitmap comes with the status Read and with no other status.
  EXPECT_EQ(static_cast<bool>(decoded.bitmap), c.status == album::PictureFileStatus::Read);
  EXPECT_NE(album::DescribeDecodeFailure(decoded).find(c.reason), std::string::npos)
      << album::DescribeDecodeFailure(decoded);
}

std::string LargePng() {
  // It is the long side that makes this one large, not the number of pixels: 8193 x 10 is under
  // 82,000 pixels, while the reduced decode test below opens 1600 x 1200 without allowing large
  // pictures.
  const album::FreeImageBitmap wide(FreeImage_Allocate(8193, 10, 8));
  FreeImage_Save(FIF_PNG, wide.get(), "wide.png", 0);
  return "wide.png";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    ::testing::Values(RefusalCase{"LargeNotAllowed", LargePng, false, album::PictureFileStatus::TooLarge,
                                  "(8193 x 10)"},
                      RefusalCase{"LargeAllowed", LargePng, true, album::PictureFileStatus::Read, ""},
                      // Opening a pipe for reading would wait for a writer that never comes.
                      RefusalCase{"NamedPipe",
                                  [] {
                                    ::mkfifo("pipe.png", 0600);
                                    return std::string("pipe.png");
                                  },
                                  true, album::PictureFileStatus::NotARegularFile, "not a regular file"},
                      RefusalCase{"Missing", [] { return std::string("gone.png"); }, true,
                                  album::PictureFileStatus::NotARegularFile, "not a regular file"},
                      RefusalCase{"HeaderOnly",
                                  [] {
                                    SavePicture("cut.png", 64, 48, 2);
                                    // A PNG's signature and header chunk take the first 33 bytes,
                                    // so the size can still be read and the failure comes only
                                    // when the pixels are loaded. Unlike the cut JPEG above, this
                                    // gives no bitmap at all.
                                    fs::resize_file("cut.png", 100);
                                    return std::string("cut.png");
                                  },
                                  true, album::PictureFileStatus::Unreadable, "could not be loaded"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace

// The PNG headers read here give what FreeImage's own header reading gives; the others (16
// bits, grey of fewer bits) are read by the reader process, with the same result.
TEST(PictureDecode, PngHeadersGiveTheSizeAndDepthFreeImageGives) {
  const TemporaryWorkingDirectory folder;
  struct Case {
    const char* name;
    FREE_IMAGE_TYPE type;
    int bpp;
  };
  // The depth is bits per pixel over all channels: 48 is three channels of 16 and 64 is four.
  const Case cases[] = {{"grey", FIT_BITMAP, 8},    {"rgb", FIT_BITMAP, 24},    {"rgba", FIT_BITMAP, 32},
                        {"bilevel", FIT_BITMAP, 1}, {"grey16", FIT_UINT16, 16}, {"rgb16", FIT_RGB16, 48},
                        {"rgba16", FIT_RGBA16, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = std::string(c.name) + ".png";
    // The sides differ, so swapped width and height would show, and 37 is not a multiple of 8, so
    // a row of the bilevel picture ends inside a byte.
    album::FreeImageBitmap bitmap(FreeImage_AllocateT(c.type, 37, 23, c.bpp));
    ASSERT_TRUE(bitmap);
    if (c.type == FIT_BITMAP && c.bpp <= 8) {
      RGBQUAD* palette = FreeImage_GetPalette(bitmap.get());
      // An even ramp from black to white makes the palette a grey one. One bit gives the levels 0
      // and 255; eight bits give 256 entries with level equal to index.
      for (unsigned i = 0; i < (1u << c.bpp); ++i) {
        const auto level = static_cast<BYTE>(i * 255 / ((1u << c.bpp) - 1));
        palette[i] = {level, level, level, 0};
      }
    }
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap.get(), file.c_str(), 0));
    // Loads the header without pixels, as the reference for the depth. The comparison is with what
    // FreeImage reports on reading, not with the depth the bitmap was allocated with.
    const album::FreeImageBitmap header(FreeImage_Load(FIF_PNG, file.c_str(), FIF_LOAD_NOPIXELS));
    ASSERT_TRUE(header);
    const album::PictureHeader read = album::ReadPictureHeader(file);
    ASSERT_EQ(read.status, album::PictureFileStatus::Read);
    EXPECT_EQ(read.width, 37);
    EXPECT_EQ(read.height, 23);
    EXPECT_EQ(read.bpp, static_cast<std::int32_t>(FreeImage_GetBPP(header.get())));
  }
}

// Pictures of more than 8 bits a channel come as 8-bit pictures the conversion takes: high
// dynamic range tone-mapped, 16-bit grey by its top bits. A gradient from dark on the left to
// bright on the right stays one.
TEST(PictureDecode, HighDynamicRangeAndDeepPicturesAreBroughtToEightBits) {
  const TemporaryWorkingDirectory folder;
  struct Case {
    const char* file;
    FREE_IMAGE_FORMAT format;
    FREE_IMAGE_TYPE type;
  };
  const Case cases[] = {
      {"light.exr", FIF_EXR, FIT_RGBF},  {"alpha.exr", FIF_EXR, FIT_RGBAF},   {"light.hdr", FIF_HDR, FIT_RGBF},
      {"light.pfm", FIF_PFM, FIT_RGBF},  {"grey.pfm", FIF_PFM, FIT_FLOAT},    {"light.tif", FIF_TIFF, FIT_RGBF},
      {"grey.tif", FIF_TIFF, FIT_FLOAT}, {"grey16.png", FIF_PNG, FIT_UINT16}, {"grey16.pgm", FIF_PGMRAW, FIT_UINT16}};
  constexpr int kWidth = 64, kHeight = 16;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // No depth is passed, as for these types FreeImage takes it from the type itself.
    album::FreeImageBitmap bitmap(FreeImage_AllocateT(c.type, kWidth, kHeight));
    ASSERT_TRUE(bitmap);
    for (int y = 0; y < kHeight; ++y) {
      BYTE* line = FreeImage_GetScanLine(bitmap.get(), y);
      for (int x = 0; x < kWidth; ++x) {
        // Runs from 0 at x = 0 to 4.0 at x = 63 and passes white (1.0) near x = 16. The middle,
        // about 2.03, is therefore already beyond white: plain clipping would make middle and
        // right equal and fail the strict comparison below.
        const float light = 4.0f * static_cast<float>(x) / (kWidth - 1);  // up to 4 times white
        if (c.type == FIT_RGBF) {
          auto* pixel = reinterpret_cast<FIRGBF*>(line) + x;
          *pixel = {light, light * 0.8f, light * 0.6f};
        } else if (c.type == FIT_RGBAF) {
          auto* pixel = reinterpret_cast<FIRGBAF*>(line) + x;
          *pixel = {light, light * 0.8f, light * 0.6f, 1.0f};
        } else if (c.type == FIT_FLOAT) {
          reinterpret_cast<float*>(line)[x] = light;
        } else {
          // The last column reaches exactly 65535. At x = 32 the value is 33287, whose top byte is
          // 130, so the 16-bit pictures keep three clearly separate levels as well.
          reinterpret_cast<std::uint16_t*>(line)[x] = static_cast<std::uint16_t>(x * 65535 / (kWidth - 1));
        }
      }
    }
    ASSERT_TRUE(FreeImage_Save(c.format, bitmap.get(), c.file, 0));
    const album::DecodedPicture decoded = album::DecodePicture(c.file, c.format, false);
    ASSERT_TRUE(decoded.ok()) << album::DescribeDecodeFailure(decoded);
    // FIT_BITMAP is FreeImage's standard type, with at most 8 bits a channel. The 16-bit and
    // floating-point types have numbers of their own.
    ASSERT_EQ(FreeImage_GetImageType(decoded.bitmap.get()), FIT_BITMAP);
    const album::FreeImageBitmap shown(FreeImage_ConvertTo24Bits(decoded.bitmap.get()));
    ASSERT_TRUE(shown);
    // Every row holds the same gradient, so one row speaks for the picture and its order from top
    // or bottom does not matter.
    const BYTE* line = FreeImage_GetScanLine(shown.get(), kHeight / 2);
    const int left = line[FI_RGBA_GREEN], middle = line[3 * (kWidth / 2) + FI_RGBA_GREEN],
              right = line[3 * (kWidth - 1) + FI_RGBA_GREEN];
    // The limits are loose because tone mapping chooses its own curve; what must hold is dark,
    // then brighter, then brightest.
    EXPECT_LT(left, 16);
    EXPECT_LT(left, middle);
    EXPECT_LT(middle, right);
    EXPECT_GT(right, 200);
    // Shows that the conversion accepts the result, as RecordOf is empty when it does not.
    EXPECT_FALSE(RecordOf(decoded.bitmap.get(), false).empty());
  }
}

// A reduced decode: a JPEG comes scaled by the decoder (1/2, 1/4 or 1/8), its longer side no
// shorter than asked and upright by its tag, while width and height stay the picture's own;
// other formats and requests as large as the picture come whole.
TEST(PictureDecode, ReducedDecodeScalesOnlyJpegsAndKeepsTheirSize) {
  const TemporaryWorkingDirectory folder;
  SavePicture("wide.jpg", 1600, 1200, 5, FIF_JPEG);
  SavePicture("wide.png", 800, 600, 6, FIF_PNG);
  const album::FreeImageBitmap tall =
      MakeBitmap(1200, 1600, [](int x, int y) { return (x < 600) == (y < 800) ? 0xFFFFFFu : 0u; });
  // For orientation 6 the file holds the picture lying on its side, 1600x1200, while the upright
  // picture is 1200x1600.
  const album::FreeImageBitmap stored = StoreForOrientation(tall.get(), 6);
  SaveJpegWithOrientation("tagged.jpg", stored.get(), 6);
  struct Case {
    const char* file;
    // The shortest length allowed for the longer side of the bitmap; 0 asks for the whole picture.
    std::int32_t reducedTo;
    int bitmapWidth, bitmapHeight;
    int width, height;
  };
  // For 1600x1200 and 300 asked, 1/8 would give 200, which is too short, so 1/4 gives 400x300.
  // Asking 200 is met exactly by 1/8, and 700 needs 1/2, giving 800. The PNG stays whole although
  // 100 is asked. The tagged picture is reduced by 1/4 and comes out as 300x400, turned.
  const Case cases[] = {
      {"wide.jpg", 0, 1600, 1200, 1600, 1200},    {"wide.jpg", 300, 400, 300, 1600, 1200},
      {"wide.jpg", 200, 200, 150, 1600, 1200},    {"wide.jpg", 700, 800, 600, 1600, 1200},
      {"wide.jpg", 1600, 1600, 1200, 1600, 1200}, {"wide.png", 100, 800, 600, 800, 600},
      {"tagged.jpg", 300, 300, 400, 1200, 1600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " reduced to " + std::to_string(c.reducedTo));
    const album::DecodedPicture decoded =
        album::DecodePicture(c.file, FreeImage_GetFileType(c.file, 0), false, {.reducedTo = c.reducedTo});
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(static_cast<int>(FreeImage_GetWidth(decoded.bitmap.get())), c.bitmapWidth);
    EXPECT_EQ(static_cast<int>(FreeImage_GetHeight(decoded.bitmap.get())), c.bitmapHeight);
    // These stay at full size whatever the bitmap's scale, and count the turn: 1200x1600 for the
    // tagged file.
    EXPECT_EQ(decoded.width, c.width);
    EXPECT_EQ(decoded.height, c.height);
  }
  // Upright: the tall picture's top left quarter is white (FreeImage keeps the bottom row first).
  const album::DecodedPicture reduced = album::DecodePicture("tagged.jpg", FIF_JPEG, false, {.reducedTo = 300});
  ASSERT_TRUE(reduced.ok());
  // Both start as black, so a point outside the bitmap would leave them unchanged. Were the tag
  // ignored, the bitmap would be only 300 rows high and row 359 would miss it, failing the check
  // for white.
  RGBQUAD topLeft{}, bottomLeft{};
  // The bitmap is 300x400, so its quarters meet at x = 150 and y = 200. Points 40 pixels in from
  // the corners keep clear of the blurred edges between them.
  FreeImage_GetPixelColor(reduced.bitmap.get(), 40, 399 - 40, &topLeft);
  FreeImage_GetPixelColor(reduced.bitmap.get(), 40, 40, &bottomLeft);
  // Not exactly 255 and 0, since JPEG compression and scaling may shift the values a little.
  EXPECT_GT(topLeft.rgbRed, 200);
  EXPECT_LT(bottomLeft.rgbRed, 50);
}

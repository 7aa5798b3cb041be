// HEIC, AVIF and JPEG XL: made here with the libraries' own encoders, read through the one
// decoder like every other picture.
#include <gtest/gtest.h>
#include <jxl/encode.h>

#include <algorithm>
#include <filesystem>

#include "album/codecs/jxl/JxlDecode.h"
#include "album/convert/PictureConversion.h"
#include "album/decode/PictureDecode.h"
#include "album/format/AlbumPictures.h"
#include "album/picture/PictureFormats.h"
#include "bench/QualityMetrics.h"
#include "support/TestSupport.h"
#include "tools/ModernEncode.h"
#include "tools/SamplePictures.h"

namespace {

using namespace testing_support;
using tools::ModernFormat;
namespace fs = std::filesystem;

struct FormatCase {
  const char* name;
  ModernFormat format;
  std::int32_t id;
  const char* extension;
};
const FormatCase kFormats[] = {{"Heic", ModernFormat::Heic, album::kHeicFormat, ".heic"},
                               {"Avif", ModernFormat::Avif, album::kAvifFormat, ".avif"},
                               {"Jxl", ModernFormat::Jxl, album::kJxlFormat, ".jxl"}};
std::string NameOf(const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; }

std::string Save(const fs::path& file, FIBITMAP* bitmap, tools::ModernEncoding encoding) {
  std::string error;
  const std::vector<std::uint8_t> bytes = tools::EncodeModern(bitmap, encoding, &error);
  if (bytes.empty()) throw std::runtime_error("cannot encode " + file.string() + ": " + error);
  WriteFileBytes(file, Bytes(bytes.begin(), bytes.end()));
  return file.string();
}

album::DecodedPicture Decode(const std::string& path, bool allowLarge = false) {
  const album::PictureHeader header = album::ReadPictureHeader(path);
  return album::DecodePicture(path, header.format, allowLarge);
}

// How close two pictures of the same size are, in dB.
double Psnr(FIBITMAP* a, FIBITMAP* b) {
  const album::FreeImageBitmap a24(FreeImage_ConvertTo24Bits(a)), b24(FreeImage_ConvertTo24Bits(b));
  return bench::CompareImages(bench::RgbImageOf(a24.get()), bench::RgbImageOf(b24.get())).psnr;
}

album::FreeImageBitmap RecordPicture(FIBITMAP* bitmap) {
  RecordingProgress progress;
  const auto converted = album::ConvertPictureToRecord(bitmap, progress);
  if (!converted) return nullptr;
  return album::RecordToBitmap(converted->record.data());
}

RGBQUAD ColourAt(FIBITMAP* bitmap, int x, int yFromTop) {
  const album::FreeImageBitmap rgb(FreeImage_ConvertTo24Bits(bitmap));
  RGBQUAD colour{};
  FreeImage_GetPixelColor(rgb.get(), static_cast<unsigned>(x), FreeImage_GetHeight(rgb.get()) - 1 - yFromTop, &colour);
  return colour;
}

class ModernFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ModernFormatTest, RecordComesCloseToTheSamePicturesPngRecord) {
  const TemporaryWorkingDirectory folder;
  const album::FreeImageBitmap photo = tools::MakeSamplePicture(480, 320, 21);
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, photo.get(), "photo.png", 0));
  const std::string file = Save(std::string("photo") + GetParam().extension, photo.get(), {GetParam().format});

  const album::PictureHeader header = album::ReadPictureHeader(file);
  ASSERT_EQ(header.status, album::PictureFileStatus::Read);
  EXPECT_EQ(header.format, GetParam().id);
  EXPECT_EQ(header.width, 480);
  EXPECT_EQ(header.height, 320);
  EXPECT_EQ(header.bpp, 24);

  const album::DecodedPicture png = Decode("photo.png");
  const album::DecodedPicture modern = Decode(file);
  ASSERT_TRUE(png.ok() && modern.ok()) << modern.damage;
  EXPECT_FALSE(modern.damaged()) << modern.damage;
  EXPECT_EQ(modern.width, 480);
  EXPECT_EQ(modern.height, 320);
  EXPECT_GT(Psnr(photo.get(), modern.bitmap.get()), 30.0);

  const album::FreeImageBitmap screen = album::MakeScreenPicture(photo.get(), {}, true);
  const album::FreeImageBitmap pngRecord = RecordPicture(png.bitmap.get());
  const album::FreeImageBitmap modernRecord = RecordPicture(modern.bitmap.get());
  ASSERT_TRUE(screen && pngRecord && modernRecord);
  const double pngPsnr = Psnr(screen.get(), pngRecord.get()), modernPsnr = Psnr(screen.get(), modernRecord.get());
  EXPECT_NEAR(modernPsnr, pngPsnr, 2.0) << "PNG record " << pngPsnr << " dB, this record " << modernPsnr << " dB";
}

// The scene is stored turned and marked with the turn: the decoder must bring it upright.
TEST_P(ModernFormatTest, StoredOrientationIsApplied) {
  const TemporaryWorkingDirectory folder;
  const album::FreeImageBitmap scene = MakeBlockScene(16, 12);  // 128x96
  for (const int orientation : {3, 6, 8}) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    const album::FreeImageBitmap stored = StoreForOrientation(scene.get(), orientation);
    tools::ModernEncoding encoding{GetParam().format};
    encoding.orientation = orientation;
    encoding.quality = 98;  // the blocks' sharp edges, kept
    const std::string file = Save(std::string("turned") + GetParam().extension, stored.get(), encoding);

    const album::PictureHeader header = album::ReadPictureHeader(file);
    EXPECT_EQ(header.width, 128);
    EXPECT_EQ(header.height, 96);
    const album::DecodedPicture decoded = Decode(file);
    ASSERT_TRUE(decoded.ok()) << decoded.damage;
    ASSERT_EQ(decoded.width, 128);
    ASSERT_EQ(decoded.height, 96);
    EXPECT_GT(Psnr(scene.get(), decoded.bitmap.get()), 30.0);
  }
}

TEST_P(ModernFormatTest, TransparentPartsAreLaidOverBlack) {
  const TemporaryWorkingDirectory folder;
  // White on the right half, fully transparent white on the left.
  album::FreeImageBitmap drawing(FreeImage_Allocate(64, 48, 32));
  for (int y = 0; y < 48; ++y) {
    BYTE* line = FreeImage_GetScanLine(drawing.get(), y);
    for (int x = 0; x < 64; ++x) {
      line[4 * x + FI_RGBA_RED] = line[4 * x + FI_RGBA_GREEN] = line[4 * x + FI_RGBA_BLUE] = 255;
      line[4 * x + FI_RGBA_ALPHA] = x < 32 ? 0 : 255;
    }
  }
  const std::string file = Save(std::string("drawing") + GetParam().extension, drawing.get(), {GetParam().format});
  EXPECT_EQ(album::ReadPictureHeader(file).bpp, 32);
  const album::DecodedPicture decoded = Decode(file);
  ASSERT_TRUE(decoded.ok()) << decoded.damage;
  EXPECT_EQ(decoded.bpp, 32);
  const RGBQUAD left = ColourAt(decoded.bitmap.get(), 8, 24), right = ColourAt(decoded.bitmap.get(), 56, 24);
  EXPECT_LE(std::max({left.rgbRed, left.rgbGreen, left.rgbBlue}), 8);
  EXPECT_GE(std::min({right.rgbRed, right.rgbGreen, right.rgbBlue}), 247);
}

// A file cut in half: named damaged, no bitmap, nothing thrown.
TEST_P(ModernFormatTest, FileCutShortIsReportedDamaged) {
  const TemporaryWorkingDirectory folder;
  const album::FreeImageBitmap photo = tools::MakeSamplePicture(256, 192, 4);
  const std::string file = Save(std::string("cut") + GetParam().extension, photo.get(), {GetParam().format});
  Bytes bytes = ReadFileBytes(file);
  bytes.resize(bytes.size() / 2);
  WriteFileBytes(file, bytes);

  const album::DecodedPicture decoded = album::DecodePicture(file, GetParam().id, false);
  EXPECT_FALSE(decoded.ok());
  EXPECT_FALSE(decoded.bitmap);
  EXPECT_NE(album::DescribeDecodeFailure(decoded).find("damaged"), std::string::npos)
      << album::DescribeDecodeFailure(decoded);
}

// A photo shared out between many threads, as when it is converted alone on a machine of many
// cores: each thread the decoder starts must fit in the reader's limit, and the pixels are those
// of one thread.
TEST_P(ModernFormatTest, ManyThreadsDecodeWithinTheReadersLimit) {
  const TemporaryWorkingDirectory folder;
  const album::FreeImageBitmap photo = tools::MakeSamplePicture(2048, 1536, 7);
  const std::string file = Save(std::string("photo") + GetParam().extension, photo.get(), {GetParam().format});
  const album::PictureHeader header = album::ReadPictureHeader(file);
  const album::DecodedPicture one = album::DecodePicture(file, header.format, false, {.threads = 1});
  const album::DecodedPicture many = album::DecodePicture(file, header.format, false, {.threads = 16});
  ASSERT_TRUE(one.ok()) << one.reason << one.damage;
  ASSERT_TRUE(many.ok()) << many.reason << many.damage;
  const unsigned pitch = FreeImage_GetPitch(one.bitmap.get()), height = FreeImage_GetHeight(one.bitmap.get());
  ASSERT_EQ(FreeImage_GetPitch(many.bitmap.get()), pitch);
  ASSERT_EQ(FreeImage_GetHeight(many.bitmap.get()), height);
  EXPECT_TRUE(std::equal(FreeImage_GetBits(one.bitmap.get()), FreeImage_GetBits(one.bitmap.get()) + pitch * height,
                         FreeImage_GetBits(many.bitmap.get())));
}

INSTANTIATE_TEST_SUITE_P(Formats, ModernFormatTest, ::testing::ValuesIn(kFormats), NameOf);

// HEIF's own pictures: deeper than 8 bits, several in one file.
class HeifTest : public ::testing::TestWithParam<FormatCase> {};

// HEIC only: Debian 12's libaom stops on an assertion when asked for a 10-bit AVIF.
TEST(HeicTest, TenBitPictureComesInEightBits) {
  const TemporaryWorkingDirectory folder;
  const album::FreeImageBitmap photo = tools::MakeSamplePicture(320, 240, 9);
  tools::ModernEncoding encoding{ModernFormat::Heic};
  encoding.bitDepth = 10;
  const std::string file = Save("deep.heic", photo.get(), encoding);
  const album::DecodedPicture decoded = Decode(file);
  ASSERT_TRUE(decoded.ok()) << decoded.damage;
  EXPECT_EQ(FreeImage_GetBPP(decoded.bitmap.get()), 24u);
  // Ten bits taken as eight without scaling would come out four times too bright or wrapped.
  EXPECT_GT(Psnr(photo.get(), decoded.bitmap.get()), 30.0);
}

TEST_P(HeifTest, FileOfTwoPicturesGivesThePrimaryOne) {
  const TemporaryWorkingDirectory folder;
  const album::FreeImageBitmap blue = MakeBitmap(96, 64, [](int, int) { return 0x2040D0u; });
  const album::FreeImageBitmap red = MakeBitmap(64, 96, [](int, int) { return 0xD04020u; });
  tools::ModernEncoding encoding{GetParam().format};
  encoding.secondPicture = red.get();  // stored first, not primary
  const std::string file = Save(std::string("burst") + GetParam().extension, blue.get(), encoding);
  const album::DecodedPicture decoded = Decode(file);
  ASSERT_TRUE(decoded.ok()) << decoded.damage;
  EXPECT_EQ(decoded.width, 96);
  EXPECT_EQ(decoded.height, 64);
  const RGBQUAD colour = ColourAt(decoded.bitmap.get(), 48, 32);
  EXPECT_GT(colour.rgbBlue, 150);
  EXPECT_LT(colour.rgbRed, 100);
}

// The picture size is in the 'ispe' box. Above 8192 pixels the person is asked from the header,
// and the picture refused without decoding when not allowed; a size beyond libheif's own limit
// is refused from the header.
TEST_P(HeifTest, LargeClaimedSizeIsDecidedBeforeDecoding) {
  const TemporaryWorkingDirectory folder;
  const album::FreeImageBitmap photo = tools::MakeSamplePicture(64, 48, 2);
  const std::string file = Save(std::string("huge") + GetParam().extension, photo.get(), {GetParam().format});
  const Bytes original = ReadFileBytes(file);
  for (const std::uint32_t side : {9000u, 60000u}) {
    SCOPED_TRACE("claimed side " + std::to_string(side));
    Bytes bytes = original;
    const Bytes ispe{'i', 's', 'p', 'e'};
    int patched = 0;
    for (auto at = std::search(bytes.begin(), bytes.end(), ispe.begin(), ispe.end()); at != bytes.end();
         at = std::search(at + 4, bytes.end(), ispe.begin(), ispe.end()), ++patched) {
      // version and flags, then width and height, big-endian.
      for (const int offset : {8, 12})
        for (int i = 0; i < 4; ++i) at[offset + i] = static_cast<std::uint8_t>(side >> (24 - 8 * i));
    }
    ASSERT_GT(patched, 0);
    WriteFileBytes(file, bytes);

    const album::PictureHeader header = album::ReadPictureHeader(file);
    const album::DecodedPicture refused = album::DecodePicture(file, GetParam().id, false);
    EXPECT_FALSE(refused.bitmap);
    if (side < 32768) {
      ASSERT_EQ(header.status, album::PictureFileStatus::Read);
      EXPECT_EQ(header.width, static_cast<std::int32_t>(side));
      EXPECT_EQ(header.height, static_cast<std::int32_t>(side));
      EXPECT_EQ(refused.status, album::PictureFileStatus::TooLarge);
    } else {
      EXPECT_EQ(header.status, album::PictureFileStatus::Unreadable);
      EXPECT_EQ(refused.status, album::PictureFileStatus::Unreadable);
    }
  }
}

// Without its 'ispe' box the primary picture has no size: damaged, said so while probing, and
// never decoded (the reader would have no limits to set from it).
TEST_P(HeifTest, PictureWithoutSizeIsDamaged) {
  const TemporaryWorkingDirectory folder;
  const album::FreeImageBitmap photo = tools::MakeSamplePicture(64, 48, 2);
  const std::string file = Save(std::string("sizeless") + GetParam().extension, photo.get(), {GetParam().format});
  Bytes bytes = ReadFileBytes(file);
  const Bytes ispe{'i', 's', 'p', 'e'};
  int renamed = 0;
  for (auto at = std::search(bytes.begin(), bytes.end(), ispe.begin(), ispe.end()); at != bytes.end();
       at = std::search(at + 4, bytes.end(), ispe.begin(), ispe.end()), ++renamed)
    at[3] = 'x';
  ASSERT_GT(renamed, 0);
  WriteFileBytes(file, bytes);

  const album::PictureHeader header = album::ReadPictureHeader(file);
  EXPECT_EQ(header.status, album::PictureFileStatus::Unreadable) << header.damage;
  const album::DecodedPicture decoded = album::DecodePicture(file, GetParam().id, true);
  EXPECT_FALSE(decoded.bitmap);
  EXPECT_EQ(decoded.status, album::PictureFileStatus::Unreadable);
}

// A coding libheif does not know, in an otherwise good file: a picture this machine cannot
// read, said so, not "not a picture".
TEST_P(HeifTest, UnknownCodingCannotBeReadHere) {
  const TemporaryWorkingDirectory folder;
  const std::string file = std::string("other") + GetParam().extension;
  SaveHeifOfUnknownCoding(file, GetParam().format == ModernFormat::Avif);

  const album::PictureHeader header = album::ReadPictureHeader(file);
  EXPECT_EQ(header.status, album::PictureFileStatus::NotReadableHere);
  const std::string expected =
      std::string(GetParam().format == ModernFormat::Avif ? "AVIF" : "HEIC") + ": cannot be read on this machine (";
  EXPECT_EQ(header.reason.rfind(expected, 0), 0u) << header.reason;
  const album::DecodedPicture decoded = album::DecodePicture(file, GetParam().id, false);
  EXPECT_EQ(decoded.status, album::PictureFileStatus::NotReadableHere);
  EXPECT_EQ(album::DescribeDecodeFailure(decoded).rfind(expected, 0), 0u) << album::DescribeDecodeFailure(decoded);
}

INSTANTIATE_TEST_SUITE_P(Formats, HeifTest, ::testing::Values(kFormats[0], kFormats[1]), NameOf);

// The sRGB the JPEG XL decoder is asked for is, name for name, the one libjxl's encoder library
// makes (which the web engine does not have).
TEST(JxlTest, SrgbIsTheLibrarysOwn) {
  JxlColorEncoding library{};
  JxlColorEncodingSetToSRGB(&library, JXL_FALSE);
  EXPECT_EQ(album::kJxlSrgb.color_space, library.color_space);
  EXPECT_EQ(album::kJxlSrgb.white_point, library.white_point);
  EXPECT_EQ(album::kJxlSrgb.primaries, library.primaries);
  EXPECT_EQ(album::kJxlSrgb.transfer_function, library.transfer_function);
  EXPECT_EQ(album::kJxlSrgb.rendering_intent, library.rendering_intent);
}

}  // namespace

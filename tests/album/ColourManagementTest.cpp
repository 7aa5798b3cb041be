// ICC colour management: photos in Adobe RGB and Display P3 come out as the sRGB original
// does when colour management is on (the default); pictures without a profile, or with an sRGB
// one, keep the classic records.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <memory>

#include "album/colour/ColourManagement.h"
#include "album/convert/PictureConversion.h"
#include "album/decode/PictureDecode.h"
#include "album/format/AlbumPictures.h"
#include "bench/QualityMetrics.h"
#include "support/TestSupport.h"
#include "tools/ModernEncode.h"
#include "tools/SamplePictures.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// The picture goes into a record and back out, so a comparison of two results sees what the
// records show, with the conversion's own loss on both sides. A failed conversion throws, which
// gtest reports as a failed test, instead of dereferencing an empty result.
album::FreeImageBitmap RecordPicture(FIBITMAP* bitmap, const album::ConversionSettings& settings) {
  album::FixedChoices choices(true, settings);
  const auto converted = album::ConvertPictureToRecord(bitmap, choices);
  if (!converted) throw std::runtime_error("no record");
  return album::RecordToBitmap(converted->record.data());
}

// In decibels, higher meaning closer. Callers may pass get() of temporaries, because those live
// until the whole expression has been evaluated.
double Psnr(FIBITMAP* a, FIBITMAP* b) { return bench::CompareImages(bench::RgbImageOf(a), bench::RgbImageOf(b)).psnr; }

// The name becomes the first half of a generated test name, so it may hold only characters gtest
// accepts there.
struct ProfileCase {
  const char* name;
  album::RgbPrimaries primaries;
  album::ToneCurve curve;
};
const ProfileCase kProfiles[] = {{"AdobeRgb", album::kAdobeRgbPrimaries, album::ToneCurve::Gamma22},
                                 {"DisplayP3", album::kDisplayP3Primaries, album::ToneCurve::Srgb}};

enum class Container { Png, Jpeg, Heic, Avif, Jxl };
struct ContainerCase {
  const char* name;
  Container container;
  bool classic;  // colour management can be turned off
};
// The classic flag picks which expectation the unmanaged record is held to, so it has to be right
// for each container added here.
const ContainerCase kContainers[] = {{"Png", Container::Png, true},
                                     {"Jpeg", Container::Jpeg, true},
                                     {"Heic", Container::Heic, false},
                                     {"Avif", Container::Avif, false},
                                     {"Jxl", Container::Jxl, false}};

// Only attaches the profile: the pixels must already be expressed in its colours. The file goes
// into the current directory under a fixed name, so the caller needs a temporary working
// directory. Failure to encode or save throws.
std::string SaveWithProfile(FIBITMAP* pixels, const std::vector<std::uint8_t>& profile, Container container) {
  if (container == Container::Png || container == Container::Jpeg) {
    // Attaching a profile changes the bitmap, and the one passed in still belongs to the caller.
    album::FreeImageBitmap tagged(FreeImage_Clone(pixels));
    // FreeImage takes a non-const pointer but copies the bytes, so the cast does not let it alter
    // the caller's profile.
    FreeImage_CreateICCProfile(tagged.get(), const_cast<std::uint8_t*>(profile.data()),
                               static_cast<long>(profile.size()));
    const bool png = container == Container::Png;
    const std::string file = png ? "wide.png" : "wide.jpg";
    // PNG is lossless; JPEG is saved at top quality with full-resolution chroma, so that the
    // file's own loss stays small beside the 30 dB the test asks for.
    if (!FreeImage_Save(png ? FIF_PNG : FIF_JPEG, tagged.get(), file.c_str(),
                        png ? 0 : JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444))
      throw std::runtime_error("cannot save " + file);
    return file;
  }
  tools::ModernEncoding encoding;
  // The last branch takes whatever is neither Heic nor Avif, so a container added to the enum
  // needs its own branch here.
  encoding.format = container == Container::Heic   ? tools::ModernFormat::Heic
                    : container == Container::Avif ? tools::ModernFormat::Avif
                                                   : tools::ModernFormat::Jxl;
  encoding.iccProfile = profile;
  std::string error;
  const auto bytes = tools::EncodeModern(pixels, encoding, &error);
  if (bytes.empty()) throw std::runtime_error("cannot encode: " + error);
  // The extension names no format, so the reader has to tell it from the content.
  WriteFileBytes("wide.pic", Bytes(bytes.begin(), bytes.end()));
  return "wide.pic";
}

// Two profiles combined with five containers make ten tests.
class WideGamutTest : public ::testing::TestWithParam<std::tuple<ProfileCase, ContainerCase>> {};

// The original is expressed in the wide profile's colours, saved with that profile and decoded
// again. Records of the original and of the decoded picture are then compared twice, with colour
// management on and off.
TEST_P(WideGamutTest, ManagedRecordComesCloseToTheSrgbOriginals) {
  const auto& [profileCase, containerCase] = GetParam();
  const TemporaryWorkingDirectory folder;
  const album::FreeImageBitmap original = tools::MakeSamplePicture(480, 320, 17);
  const std::vector<std::uint8_t> profile = album::MakeRgbProfile(profileCase.primaries, profileCase.curve);
  ASSERT_FALSE(profile.empty());
  const album::FreeImageBitmap wide = FromSrgb(original.get(), profile);
  const std::string file = SaveWithProfile(wide.get(), profile, containerCase.container);

  const album::PictureHeader header = album::ReadPictureHeader(file);
  const album::DecodedPicture decoded = album::DecodePicture(file, header.format, false);
  ASSERT_TRUE(decoded.ok()) << decoded.damage;
  EXPECT_TRUE(decoded.notes.empty()) << decoded.notes;

  const album::ConversionSettings managed = album::ConversionSettings::Best();
  // If the best settings did not manage colours, both comparisons below would run with the same
  // settings and show nothing about the option.
  ASSERT_TRUE(managed.colourManaged);
  // A copy differing in one flag, so any gap between the two figures comes from colour management
  // alone.
  album::ConversionSettings unmanaged = managed;
  unmanaged.colourManaged = false;
  const double managedPsnr =
      Psnr(RecordPicture(original.get(), managed).get(), RecordPicture(decoded.bitmap.get(), managed).get());
  const double unmanagedPsnr =
      Psnr(RecordPicture(original.get(), unmanaged).get(), RecordPicture(decoded.bitmap.get(), unmanaged).get());
  // Kept in the test report (--gtest_output=xml) for the figures.
  RecordProperty("managedPsnr", std::to_string(managedPsnr));
  RecordProperty("unmanagedPsnr", std::to_string(unmanagedPsnr));
  EXPECT_GE(managedPsnr, 30.0) << "colour managed";
  // The margin is relative: with a managed figure of 36 dB, the unmanaged one must stay below 33
  // dB.
  if (containerCase.classic) {
    // Without management the wide colours are shown as if sRGB: visibly duller.
    EXPECT_LT(unmanagedPsnr, managedPsnr - 3.0) << "managed " << managedPsnr << " dB";
  } else {
    // The new formats are always brought to sRGB, whatever the option.
    EXPECT_GE(unmanagedPsnr, 30.0) << "option off";
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, WideGamutTest,
                         ::testing::Combine(::testing::ValuesIn(kProfiles), ::testing::ValuesIn(kContainers)),
                         [](const auto& test) {
                           // Joins both names, giving for example "AdobeRgbPng". The pairs must
                           // stay distinct, since gtest refuses duplicate test names.
                           return std::string(std::get<0>(test.param).name) + std::get<1>(test.param).name;
                         });

// Takes over the profile and closes it, so the caller must not use the handle afterwards. The
// first save has no buffer and only reports the size; the second fills a buffer of that size.
std::vector<std::uint8_t> Saved(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

// By default a classic file whose profile is not sRGB is brought to sRGB, while one without a
// profile, or with an sRGB one, is made byte for byte as the classic conversion makes it; with
// colour management turned off every profile is ignored.
TEST(ColourManagement, DefaultRecordManagesOnlyProfilesOtherThanSrgb) {
  const album::FreeImageBitmap picture = tools::MakeSamplePicture(200, 150, 8);
  // The profile is taken by value because FreeImage wants a non-const pointer. The pixels are
  // cloned, so the bitmap passed in stays untagged.
  auto taggedWith = [&](FIBITMAP* pixels, std::vector<std::uint8_t> profile) {
    album::FreeImageBitmap tagged(FreeImage_Clone(pixels));
    FreeImage_CreateICCProfile(tagged.get(), profile.data(), static_cast<long>(profile.size()));
    return tagged;
  };
  const std::vector<std::uint8_t> adobe = album::MakeRgbProfile(album::kAdobeRgbPrimaries, album::ToneCurve::Gamma22);
  const album::FreeImageBitmap srgbTagged = taggedWith(picture.get(), Saved(cmsCreate_sRGBProfile()));
  // The converted bitmap is a temporary, which is enough because the lambda clones it before the
  // expression ends.
  const album::FreeImageBitmap adobeTagged = taggedWith(FromSrgb(picture.get(), adobe).get(), adobe);

  const album::ConversionSettings byDefault{};
  ASSERT_TRUE(byDefault.colourManaged);
  const album::FreeImageBitmap untaggedRecord = RecordPicture(picture.get(), byDefault);
  // Exact equality is asked here because an sRGB profile must change nothing. The Adobe RGB
  // picture has been through a colour conversion with rounding, so it is only held to a PSNR.
  EXPECT_TRUE(SamePixels(untaggedRecord.get(), RecordPicture(srgbTagged.get(), byDefault).get()));
  const double managedPsnr = Psnr(untaggedRecord.get(), RecordPicture(adobeTagged.get(), byDefault).get());
  RecordProperty("defaultAdobeRgbPsnr", std::to_string(managedPsnr));
  EXPECT_GE(managedPsnr, 30.0);

  album::ConversionSettings off = byDefault;
  off.colourManaged = false;
  album::ConversionSettings bestOff = album::ConversionSettings::Best();
  bestOff.colourManaged = false;
  // The same Adobe RGB pixels with the profile removed. If turning management off really ignores
  // profiles, this and the tagged bitmap must give identical records.
  const album::FreeImageBitmap adobeBytesUntagged(FreeImage_Clone(adobeTagged.get()));
  FreeImage_DestroyICCProfile(adobeBytesUntagged.get());
  // For a picture without a profile the option makes no difference: on or off, the pixels are the
  // same.
  EXPECT_TRUE(SamePixels(RecordPicture(picture.get(), off).get(), untaggedRecord.get()));
  for (const album::ConversionSettings& settings : {off, bestOff}) {
    SCOPED_TRACE(album::DescribeSettings(settings));
    EXPECT_TRUE(SamePixels(RecordPicture(adobeBytesUntagged.get(), settings).get(),
                           RecordPicture(adobeTagged.get(), settings).get()));
  }
}

struct UnusableProfile {
  const char* name;
  // A function, so the profile is built when the test runs and not while the tests are being
  // registered.
  std::function<std::vector<std::uint8_t>()> make;
  bool note;  // false: a usable sRGB profile, nothing to say and nothing changed
};

// A well-formed profile, but for grey and not RGB, so it is turned down for its kind and not for
// broken bytes.
std::vector<std::uint8_t> GreyProfile() {
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  std::vector<std::uint8_t> bytes = Saved(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
  cmsFreeToneCurve(gamma);  // the profile keeps a copy
  return bytes;
}

class UnusableProfileTest : public ::testing::TestWithParam<UnusableProfile> {};

// Pixels stay as they are; a profile that cannot be used is named in a note, never a failure.
TEST_P(UnusableProfileTest, LeavesThePixelsAlone) {
  const album::FreeImageBitmap picture = tools::MakeSamplePicture(64, 48, 1);
  // ConvertToSrgb works on the bitmap it is given, so it gets a clone and the picture stays as the
  // reference.
  const album::FreeImageBitmap converted(FreeImage_Clone(picture.get()));
  const std::string note = album::ConvertToSrgb(converted.get(), GetParam().make());
  // Compares two booleans: a note must appear exactly when the case expects one, so an unexpected
  // note on a usable sRGB profile fails as well.
  EXPECT_EQ(!note.empty(), GetParam().note) << note;
  EXPECT_TRUE(SamePixels(picture.get(), converted.get()));
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, UnusableProfileTest,
    ::testing::Values(UnusableProfile{"Damaged",
                                      [] {
                                        auto bytes =
                                            album::MakeRgbProfile(album::kAdobeRgbPrimaries, album::ToneCurve::Gamma22);
                                        // The start of the profile survives, but most of what its
                                        // header and tag table describe is gone.
                                        bytes.resize(bytes.size() / 3);
                                        return bytes;
                                      },
                                      true},
                      UnusableProfile{"NotAProfile", [] { return std::vector<std::uint8_t>(200, 0x41); }, true},
                      UnusableProfile{"Grey", GreyProfile, true},
                      UnusableProfile{"Srgb", [] { return Saved(cmsCreate_sRGBProfile()); }, false},
                      UnusableProfile{"SrgbMadeFromPrimaries",
                                      [] {
                                        // Built from primaries and not by lcms2's own sRGB
                                        // function, so sRGB has to be recognised in a profile from
                                        // another source too.
                                        return album::MakeRgbProfile(
                                            {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290},
                                            album::ToneCurve::Srgb);
                                      },
                                      false}),
    [](const auto& test) { return std::string(test.param.name); });

// A HEIC whose profile is damaged still decodes, with a note.
TEST(ColourManagement, DamagedProfileInAHeicIsNotedNotFatal) {
  const TemporaryWorkingDirectory folder;
  const album::FreeImageBitmap picture = tools::MakeSamplePicture(64, 48, 2);
  tools::ModernEncoding encoding;
  // A profile whose header is right and whose tags are garbage.
  encoding.iccProfile = album::MakeRgbProfile(album::kAdobeRgbPrimaries, album::ToneCurve::Gamma22);
  // An ICC header is 128 bytes long, so the fill begins at the tag count and spoils all that
  // follows, while the header still reads correctly.
  std::fill(encoding.iccProfile.begin() + 128, encoding.iccProfile.end(), 0xFF);
  ASSERT_TRUE(tools::SaveModern("noted.heic", picture.get(), encoding));
  const album::DecodedPicture decoded =
      album::DecodePicture("noted.heic", album::ReadPictureHeader("noted.heic").format, false);
  ASSERT_TRUE(decoded.ok()) << decoded.damage;
  // Decoding well and being undamaged are separate answers: an unusable profile must not mark the
  // picture as damaged, only leave a note.
  EXPECT_FALSE(decoded.damaged());
  EXPECT_NE(decoded.notes.find("colour profile ignored"), std::string::npos) << decoded.notes;
}

}  // namespace

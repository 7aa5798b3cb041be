// The date taken read from every kind of file that carries Exif, and the caption block.
#include <gtest/gtest.h>

#include <functional>

#include "album/format/Captions.h"
#include "album/picture/DateTaken.h"
#include "support/ExifBytes.h"
#include "support/FileBytes.h"
#include "tools/SamplePictures.h"

namespace {

using testing_support::ExifFile;
using testing_support::ExifTiff;

const album::CaptionDate kDate{2024, 7, 14, 10, 30, 5};
const char* const kDateText = "2024:07:14 10:30:05";

// Makes a real picture file in the given format, returns its bytes and removes it. The check is an
// EXPECT because a fatal assertion cannot be used in a function that returns a value.
ExifFile SavedSample(FREE_IMAGE_FORMAT format, const char* name) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / name;
  const tools::SamplePicture sample{name, 64, 48, format};
  EXPECT_TRUE(tools::SaveSamplePicture(sample, 7, file));
  const ExifFile bytes = testing_support::ReadFileBytes(file);
  std::filesystem::remove(file);
  return bytes;
}

TEST(DateTaken, EveryKindOfFileGivesItsDate) {
  const ExifFile jpeg = SavedSample(FIF_JPEG, "date-taken.jpg"), png = SavedSample(FIF_PNG, "date-taken.png");
  struct Case {
    const char* kind;
    // Wraps the same TIFF block in one kind of file, so all kinds are held to the same date.
    std::function<ExifFile(const ExifFile& tiff)> make;
  };
  const Case cases[] = {
      {"JPEG APP1", [&](const ExifFile& t) { return testing_support::JpegWithExif(jpeg, t); }},
      {"TIFF", [](const ExifFile& t) { return t; }},
      {"PNG eXIf", [&](const ExifFile& t) { return testing_support::PngWithExif(png, t); }},
      {"WebP EXIF", testing_support::WebpWithExif},
      {"HEIF Exif item", testing_support::HeifWithExif},
      {"JPEG XL Exif box", testing_support::JxlWithExif},
  };
  for (const Case& c : cases)
    for (const bool bigEndian : {false, true}) {
      SCOPED_TRACE(std::string(c.kind) + (bigEndian ? ", big-endian" : ", little-endian"));
      const ExifFile file = c.make(ExifTiff(kDateText, bigEndian));
      EXPECT_EQ(album::DateTakenFromBytes(file), kDate);
      // The usual stand-ins for an unknown date give none.
      EXPECT_EQ(album::DateTakenFromBytes(c.make(ExifTiff("0000:00:00 00:00:00", bigEndian))), std::nullopt);
      EXPECT_EQ(album::DateTakenFromBytes(c.make(ExifTiff("    :  :     :  :  ", bigEndian))), std::nullopt);
      // Cut anywhere, the file gives its date or none, never another.
      for (std::size_t size = 0; size < file.size(); ++size) {
        // Takes every prefix, from the empty one up to one byte short, so each length field and
        // offset is at some point left pointing past the end.
        const auto date = album::DateTakenFromBytes(std::span(file).first(size));
        if (date) {
          EXPECT_EQ(*date, kDate) << size;
        }
      }
    }
  EXPECT_EQ(album::DateTakenFromBytes(jpeg), std::nullopt) << "a JPEG without Exif";
  EXPECT_EQ(album::DateTakenFromBytes(png), std::nullopt) << "a PNG without Exif";

  // From a file, only its first bytes are read: Exif past them is not looked for.
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "date-taken-file.png";
  testing_support::WriteFileBytes(file, testing_support::PngWithExif(png, ExifTiff(kDateText)));
  EXPECT_EQ(album::ReadDateTaken(file), kDate);
  ExifFile late = testing_support::WebpWithExif(ExifTiff(kDateText));
  // Offset 12 is just behind the RIFF header, where the first chunk starts. The size bytes 0, 0,
  // 4, 0 are little-endian for 0x40000 = 262144.
  late.insert(late.begin() + 12, {'J', 'U', 'N', 'K', 0, 0, 0x04, 0});  // 256 KiB of another chunk first
  late.insert(late.begin() + 20, album::kDateTakenReadLimit, 0);
  // Raises the RIFF size to its maximum, so that the old, smaller size does not end the file
  // before the Exif chunk. The missing date is then due to the read limit alone.
  late[4] = late[5] = late[6] = late[7] = 0xFF;
  testing_support::WriteFileBytes(file, late);
  EXPECT_EQ(album::ReadDateTaken(file), std::nullopt);
  std::filesystem::remove(file);
  EXPECT_EQ(album::ReadDateTaken("no-such-file.jpg"), std::nullopt);
}

TEST(Captions, BlockKeepsNamesAndDatesWithinItsBounds) {
  const std::string longName(100, 'x');
  album::AlbumCaptions captions{"Été à Kraków — 2024",
                                {{"Dürer Łódź.jpg", kDate}, {"日本.png", std::nullopt}, {longName, kDate}}};
  // The number passed here ties the block to one album; parsing succeeds only with the same number
  // and the same count of pictures.
  const std::vector<std::uint8_t> block = album::MakeCaptionBlock(captions, 0x12345678u);
  EXPECT_EQ(block.size() % 4, 0u);
  const auto read = album::ParseCaptionBlock(block.data(), block.size(), 3, 0x12345678u);
  ASSERT_TRUE(read.has_value());
  // The dash lies outside the font: the placeholder, read back as U+FFFD.
  EXPECT_EQ(read->albumName, "Été à Kraków \uFFFD 2024");
  ASSERT_EQ(read->pictures.size(), 3u);
  EXPECT_EQ(read->pictures[0], (album::PictureCaption{"Dürer Łódź.jpg", kDate}));
  // Each character outside the font becomes one placeholder, so two of them give two, while the
  // ASCII ending survives.
  EXPECT_EQ(read->pictures[1], (album::PictureCaption{"\uFFFD\uFFFD.png", std::nullopt}));
  // A name that is too long is cut to the limit, not refused.
  EXPECT_EQ(read->pictures[2].name, std::string(CAPTION_FILE_NAME_MAX, 'x'));
  EXPECT_EQ(read->blockBytes, block.size());

  // Not this album's, not whole, or a byte changed: no captions.
  EXPECT_FALSE(album::ParseCaptionBlock(block.data(), block.size(), 3, 0x12345679u));
  EXPECT_FALSE(album::ParseCaptionBlock(block.data(), block.size(), 2, 0x12345678u));
  // Four bytes less keeps the length a multiple of 4, so it is not refused merely for being
  // misaligned.
  EXPECT_FALSE(album::ParseCaptionBlock(block.data(), block.size() - 4, 3, 0x12345678u));
  for (std::size_t i = 0; i < block.size(); ++i) {
    std::vector<std::uint8_t> changed = block;
    // Flips one bit in one byte at a time, over the entire block, so names, dates and any filler
    // are all covered by the check.
    changed[i] ^= 0x10;
    EXPECT_FALSE(album::ParseCaptionBlock(changed.data(), changed.size(), 3, 0x12345678u)) << i;
  }
}

TEST(Captions, FileNamesBecomeSafeNamesOfTheirOwn) {
  // Only the last extension is removed. Slashes, backslashes, a leading dot and the placeholder
  // become underscores. In ".png" the dot leads the name and starts no extension, so the result is
  // "_png". An empty name stays empty, so a caller must supply its own.
  const std::pair<const char*, const char*> cases[] = {
      {"IMG_1234.JPG", "IMG_1234"}, {"Dürer.tar.gz", "Dürer.tar"}, {"a/b\\c.png", "a_b_c"}, {"..", "_"},
      {".hidden.png", "_hidden"},   {"\uFFFD.png", "_"},           {".png", "_png"},        {"", ""},
  };
  for (const auto& [name, stem] : cases) EXPECT_EQ(album::SafeFileStem(name), stem) << name;
  // The file's stem is used only when no name was given; a given name wins.
  EXPECT_EQ(album::AlbumNameFor("/x/Summer 2024.gba", ""), "Summer 2024");
  EXPECT_EQ(album::AlbumNameFor("/x/Summer 2024.gba", "Holiday"), "Holiday");
}

}  // namespace

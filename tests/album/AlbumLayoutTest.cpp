// Capacity, crop geometry, colours, thumbnail slots and the viewer image's padding.
#include <gtest/gtest.h>

#include <filesystem>

#include "album/convert/PictureConversion.h"
#include "album/format/AlbumLayout.h"
#include "album/format/ViewerImage.h"
#include "support/TestSupport.h"

namespace {

using namespace testing_support;

// Bytes an album of n pictures takes after a viewer padded to p bytes.
std::int64_t AlbumBytes(std::int64_t p, std::int64_t n) { return p + 8 + 38912 * n + 17760 * ((n + 3) / 4); }

// One padded viewer size and the picture counts expected after it. The index into expected is the
// size index handed to the library, so index 0 is the 2 MB cartridge and index 4 the 32 MB one.
struct CapacityCase {
  std::int32_t padded;
  std::int32_t expected[5];  // 2, 4, 8, 16, 32 MB
};

class CapacityTest : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(CapacityTest, LargestCountThatFitsEachCartridge) {
  const CapacityCase& c = GetParam();
  for (int size = 0; size < 5; ++size) {
    SCOPED_TRACE(size);
    const std::int32_t n = album::ComputeCapacity(size, c.padded);
    EXPECT_EQ(n, c.expected[size]);
    const std::int64_t bytes = album::CartridgeSizeBytes(size);
    // The two checks together pin n as the largest count: n pictures fit, and one more does not.
    // AlbumBytes repeats the arithmetic apart from the library, so a wrong entry in the table
    // shows up as well as a wrong result.
    EXPECT_LE(AlbumBytes(c.padded, n), bytes);
    EXPECT_GT(AlbumBytes(c.padded, n + 1), bytes);
  }
}

// A smaller viewer does not gain the same everywhere, because a thumbnail strip is added whole for
// every four pictures. After 512 bytes, 48 pictures need 12 strips and end at 2081416; the 49th
// needs a record and a 13th strip, which passes 2097152.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, CapacityTest,
                         ::testing::Values(CapacityCase{65536, {46, 95, 191, 385, 772}},
                                           CapacityCase{512, {48, 96, 193, 386, 773}}),
                         [](const auto& param) { return "Viewer" + std::to_string(param.param.padded); });

// Both counts need 12 strips, since (46 + 3) / 4 and (47 + 3) / 4 are both 12. 46 pictures end at
// 2068616, 28536 bytes below the limit, which is less than the 38912 of one more record.
TEST(Capacity, FortySixFitTwoMegabytesAfterA64KViewerAndFortySevenDoNot) {
  EXPECT_LE(65536 + 8 + 46 * 38912 + 12 * 17760, 2097152);
  EXPECT_GT(65536 + 8 + 47 * 38912 + 12 * 17760, 2097152);
  EXPECT_EQ(album::AlbumEnd(65536, 46), 65536 + 8 + 46 * 38912 + 12 * 17760);
}

TEST(Capacity, NoSelectionCountsAsTwoMegabytes) {
  // Indexes just outside 0 to 4 on either side give the result of index 0 instead of failing.
  EXPECT_EQ(album::ComputeCapacity(-1, 65536), 46);
  EXPECT_EQ(album::ComputeCapacity(5, 65536), 46);
}

// The result is signed and is not clamped to zero, so a caller must be ready for a value below
// zero when the viewer leaves no room.
TEST(Capacity, ViewerTooLargeForTheCartridgeGivesANegativeCapacity) {
  EXPECT_LT(album::ComputeCapacity(0, 2097152), 0);
  // This viewer leaves exactly the 8 header bytes, one record and one strip. The limit is
  // therefore inclusive: an album that ends on the last byte of the cartridge still fits.
  EXPECT_EQ(album::ComputeCapacity(0, 2097152 - 8 - 38912 - 17760), 1);
}

// What an album may claim: no more than the largest cartridge holds after its viewer, and an
// offset past 4 GB does not wrap round to a small one.
TEST(Capacity, AnAlbumFitsTheLargestCartridgeOrIsNoAlbum) {
  const std::int32_t most = album::ComputeCapacity(album::kCartridgeSizeCount - 1, 65536);
  // The offset is 64 bits wide so that the 4 GB case can be expressed: cut to 32 bits it would be
  // 65536, where one picture fits easily. An offset of 33554432 fails even with no pictures,
  // because the 8 bytes of magic and count would lie past the end.
  struct Case {
    std::int64_t magicOffset;
    std::int32_t pictures;
    bool fits;
  } const cases[] = {
      {65536, most, true},
      {65536, most + 1, false},
      {65536, 0, true},
      {33554432, 0, false},
      {(std::int64_t{1} << 32) + 65536, 1, false},
      {-1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.magicOffset) + " " + std::to_string(c.pictures));
    EXPECT_EQ(album::FitsLargestCartridge(c.magicOffset, c.pictures), c.fits);
  }
}

struct CropCase {
  std::int32_t width, height;
  bool crops;
  std::int32_t top, bottom;  // rows [top, bottom) kept
};

class CropBandTest : public ::testing::TestWithParam<CropCase> {};

// A picture that is not cropped still gets a full band, from 0 to its height, so the rows can be
// used without looking at crops first.
TEST_P(CropBandTest, KeepsTheCentralBandOfAPictureTallerThanThreeToTwo) {
  const CropCase& c = GetParam();
  const album::CropBand band = album::ComputeCropBand(c.width, c.height);
  EXPECT_EQ(band.crops, c.crops);
  EXPECT_EQ(band.top, c.top);
  EXPECT_EQ(band.bottom, c.bottom);
}

// The kept height is two thirds of the width, rounded down, and the margins above and below are
// equal. For 1600x1200 that is 1066 rows and a margin of (1200 - 1066) / 2 = 67. For 240x321 the
// margin is 161 / 2 = 80, and the odd row left over stays in the band, giving 161 rows. Exactly
// 3:2 is not cropped.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, CropBandTest,
                         ::testing::Values(CropCase{1600, 1200, true, 67, 1133},   // rows 67..1132: 1066 high
                                           CropCase{1200, 1600, true, 400, 1200},  // upright, not turned: 1200x800
                                           CropCase{1920, 1080, false, 0, 1080},   // wider than 3:2: stretched
                                           CropCase{100, 100, true, 17, 83},       // 100x66
                                           CropCase{240, 321, true, 80, 241},      // band of 161 rows
                                           CropCase{240, 160, false, 0, 160}),
                         [](const auto& param) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, hence W and H instead of a separator such as a space or a
                           // dash.
                           return "W" + std::to_string(param.param.width) + "H" + std::to_string(param.param.height);
                         });

TEST(GbaColour, KeepsTheTopFiveBitsOfEachChannel) {
  // Red sits in the lowest five bits, green above it, blue on top: 255 >> 3 = 31, 128 >> 3 = 16
  // and 7 >> 3 = 0, so 31 + (16 << 5) = 0x021F. The low three bits are dropped, not rounded.
  EXPECT_EQ(album::GbaColor(255, 128, 7), 0x021F);
  EXPECT_EQ(album::GbaColor(7, 7, 7), 0);
  EXPECT_EQ(album::GbaColor(255, 255, 255), 0x7FFF);
  EXPECT_EQ(album::GbaColor(0, 0, 8), 1 << 10);
}

TEST(ThumbnailSlot, FourSlotsAStripOneHundredSixteenBytesApart) {
  EXPECT_EQ(album::ThumbnailSlotOffset(0), 0);
  EXPECT_EQ(album::ThumbnailSlotOffset(3), 3 * 116);
  EXPECT_EQ(album::ThumbnailSlotOffset(4), 17760);
  // Slot 5 is the second slot of the second strip: 5 / 4 = 1 strip of 17760 bytes, then 5 % 4 = 1
  // step of 116.
  EXPECT_EQ(album::ThumbnailSlotOffset(5), 17760 + 116);
  // The area grows by whole strips, so a fifth thumbnail costs as much as four more would.
  EXPECT_EQ(album::ThumbnailAreaSize(5), 2 * 17760);
  EXPECT_EQ(album::ThumbnailAreaSize(4), 17760);
  EXPECT_EQ(album::ThumbnailAreaSize(0), 0);
}

struct PaddingCase {
  std::size_t size;
  std::uint32_t padded;
};

class ViewerPaddingTest : public ::testing::TestWithParam<PaddingCase> {};

TEST_P(ViewerPaddingTest, FileBytesThenZerosUpToAMultipleOf512) {
  const TemporaryWorkingDirectory folder;
  const Bytes bytes = MakeViewerBytes(GetParam().size, 3);
  WriteFileBytes("viewer.bin", bytes);
  const album::ViewerLoadResult loaded = album::ReadViewerImage("viewer.bin");
  ASSERT_EQ(loaded.status, album::ViewerLoadStatus::Loaded);
  EXPECT_EQ(loaded.image.rawSize, GetParam().size);
  EXPECT_EQ(loaded.image.paddedSize, GetParam().padded);
  // This must stop the test on failure: the comparisons below walk the buffer by the file's length
  // and would run past the end of a shorter one.
  ASSERT_EQ(loaded.image.bytes.size(), GetParam().padded);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), loaded.image.bytes.begin()));
  EXPECT_TRUE(std::all_of(loaded.image.bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size()),
                          loaded.image.bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

// An empty file loads successfully with no bytes at all, so it is not rounded up to a block, and a
// caller cannot tell it from the status.
INSTANTIATE_TEST_SUITE_P(Sizes, ViewerPaddingTest,
                         ::testing::Values(PaddingCase{1, 512}, PaddingCase{512, 512}, PaddingCase{513, 1024},
                                           PaddingCase{0, 0}),
                         [](const auto& param) { return "Bytes" + std::to_string(param.param.size); });

TEST(ViewerImage, MissingFileIsNotOpenedAndNothingIsAllocated) {
  const TemporaryWorkingDirectory folder;
  const album::ViewerLoadResult loaded = album::ReadViewerImage("viewer.bin");
  EXPECT_EQ(loaded.status, album::ViewerLoadStatus::NotOpened);
  EXPECT_TRUE(loaded.image.bytes.empty());
  EXPECT_EQ(loaded.image.paddedSize, 0u);
}

TEST(ViewerImage, AFolderIsNotAViewer) {
  const TemporaryWorkingDirectory folder;
  // On Linux a directory can be opened for reading and only the read fails, so a successful open
  // does not prove that there is a file.
  std::filesystem::create_directory("viewer.bin");
  EXPECT_EQ(album::ReadViewerImage("viewer.bin").status, album::ViewerLoadStatus::NotOpened);
}

// Sizes past 32 bits once wrapped round to a small viewer; nothing larger than a cartridge is one.
TEST(ViewerImage, AViewerLargerThanACartridgeIsRefusedUnread) {
  const TemporaryWorkingDirectory folder;
  struct Case {
    std::uintmax_t size;
    album::ViewerLoadStatus status;
  };
  // The limit is inclusive: 32 MB loads and one byte more does not. In 32 bits, 4 GB would become
  // 0 and 4 GB + 512 would become 512, both of which would pass for small viewers.
  const Case cases[] = {
      {std::uintmax_t{32} << 20, album::ViewerLoadStatus::Loaded},
      {(std::uintmax_t{32} << 20) + 1, album::ViewerLoadStatus::TooLarge},
      {std::uintmax_t{4} << 30, album::ViewerLoadStatus::TooLarge},
      {(std::uintmax_t{4} << 30) + 512, album::ViewerLoadStatus::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    WriteFileBytes("viewer.bin", MakeViewerBytes(512));
    std::error_code ec;
    std::filesystem::resize_file("viewer.bin", c.size, ec);  // sparse: no disk space taken
    // Skipping returns from the whole test, so the cases after this one are not run either.
    if (ec) GTEST_SKIP() << "no room for a sparse file here: " << ec.message();
    const album::ViewerLoadResult loaded = album::ReadViewerImage("viewer.bin");
    EXPECT_EQ(loaded.status, c.status);
    if (c.status == album::ViewerLoadStatus::Loaded) {
      EXPECT_EQ(loaded.image.rawSize, c.size);
      // 32 MB is already a multiple of 512, so no padding is added and the buffer is as long as
      // the file.
      EXPECT_EQ(loaded.image.bytes.size(), c.size);
    } else {
      EXPECT_TRUE(loaded.image.bytes.empty());
      EXPECT_EQ(loaded.image.paddedSize, 0u);
    }
  }
}

TEST(ViewerImage, AShortReadKeepsWhatWasReadZeroFilled) {
  // Kernel attribute files claim a size of a page and give a few bytes.
  const std::filesystem::path file = "/sys/devices/system/cpu/online";
  std::error_code ec;
  const auto claimed = std::filesystem::file_size(file, ec);
  if (ec || claimed == 0) GTEST_SKIP() << "no kernel attribute file to read short here";
  const Bytes content = ReadFileBytes(file);
  if (content.size() >= claimed) GTEST_SKIP() << file << " reads whole";

  const album::ViewerLoadResult loaded = album::ReadViewerImage(file);
  // A short read is reported as not ok, yet the image is still filled in, unlike the other
  // failures, which leave it empty.
  EXPECT_EQ(loaded.status, album::ViewerLoadStatus::ReadShort);
  EXPECT_FALSE(loaded.ok());
  // rawSize keeps the size the file claimed, not the number of bytes that arrived, and the padding
  // is worked out from that claim.
  EXPECT_EQ(loaded.image.rawSize, claimed);
  EXPECT_EQ(loaded.image.paddedSize, album::PaddedViewerSize(static_cast<std::uint32_t>(claimed)));
  ASSERT_EQ(loaded.image.bytes.size(), loaded.image.paddedSize);
  EXPECT_TRUE(std::equal(content.begin(), content.end(), loaded.image.bytes.begin()));
  EXPECT_TRUE(std::all_of(loaded.image.bytes.begin() + static_cast<std::ptrdiff_t>(content.size()),
                          loaded.image.bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

}  // namespace

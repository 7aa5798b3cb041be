// Recognising an album inside a ROM file, and refusing a damaged one.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "album/base/ByteOrder.h"
#include "album/format/AlbumReader.h"
#include "support/TestSupport.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// The string is built from iterators, not from a pointer to characters, so zero bytes inside the
// ROM do not end it early.
std::istringstream StreamOf(const Bytes& bytes) {
  return std::istringstream(std::string(bytes.begin(), bytes.end()), std::ios::binary);
}

// A file whose first block carries `header` (the viewer image it was made with), padded with
// zeros to magicOffset, then the magic, a count of 1 and one record and strip of zeros.
Bytes RomWithMagicAt(const album::ViewerImage& header, std::size_t magicOffset, std::string_view magic = "Kav!") {
  Bytes bytes = header.bytes;
  // This can cut the header as well as extend it. A viewer of 70144 padded bytes with the magic at
  // 65536 loses its tail but keeps the first block, which is the part that is compared.
  bytes.resize(magicOffset, 0);
  bytes.insert(bytes.end(), magic.begin(), magic.end());
  // The count is stored low byte first.
  const Bytes one = {1, 0, 0, 0};
  bytes.insert(bytes.end(), one.begin(), one.end());
  bytes.resize(bytes.size() + 38912 + 17760, 0);
  return bytes;
}

// A case builds its ROM from the viewer the program has loaded, so the file can be made to match
// that viewer, differ from it in chosen bytes, or ignore it altogether.
struct LocateCase {
  const char* name;
  std::size_t viewerSize;  // the viewer the program has loaded
  std::function<Bytes(const album::ViewerImage&)> file;
  bool found;
  std::int64_t magicOffset;  // where the stream stands when found
};

class LocateAlbumTest : public ::testing::TestWithParam<LocateCase> {};

TEST_P(LocateAlbumTest, FindsTheMagicOnlyWhereAViewerImageCouldEnd) {
  const LocateCase& c = GetParam();
  const album::ViewerImage viewer = MakeViewer(c.viewerSize);
  std::istringstream in = StreamOf(c.file(viewer));
  ASSERT_EQ(album::LocateAlbum(in, viewer), c.found);
  if (c.found) {
    // On success the stream stands on the magic itself, not behind it. ReadAlbumCount depends on
    // this, since it skips the magic before reading the count.
    EXPECT_EQ(static_cast<std::int64_t>(in.tellg()), c.magicOffset);
  }
}

// The search goes in steps of 512 bytes and its limit is exclusive. With the 3072-byte viewer an
// album at 65024 is found and one at 65536 is not. The viewer of 70000 bytes pads to 70144, which
// moves the limit: 70144 is found and 70656 is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocateAlbumTest,
    ::testing::Values(
        LocateCase{"BuiltWithThisViewer", 3000, [](const auto& v) { return MakeAlbumBytes(v, 2); }, true, 3072},
        LocateCase{"MagicInCapitals", 3000, [](const auto& v) { return MakeAlbumBytes(v, 2, "KAV!"); }, true, 3072},
        LocateCase{"MagicInSmallLetters", 3000, [](const auto& v) { return MakeAlbumBytes(v, 2, "kav!"); }, true, 3072},
        LocateCase{"MagicInMixedCase", 3000, [](const auto& v) { return MakeAlbumBytes(v, 2, "kAv!"); }, true, 3072},
        LocateCase{"OtherMagic", 3000, [](const auto& v) { return MakeAlbumBytes(v, 2, "Kav?"); }, false, 0},
        LocateCase{"MagicOffABlockBoundary", 3000, [](const auto& v) { return RomWithMagicAt(v, 3072 + 100); }, false,
                   0},
        LocateCase{"MagicInTheFirstBlock", 3000,
                   [](const auto& v) {
                     Bytes b = MakeAlbumBytes(v, 1);
                     // The first four bytes take no part in comparing viewers, so the file still
                     // matches. The search starts at offset 0 and stops at the first magic, so the
                     // real one at 3072 is not reached.
                     std::copy_n("Kav!", 4, b.begin());
                     return b;
                   },
                   true, 0},
        LocateCase{"MagicJustBelowTheLimit", 3000, [](const auto& v) { return RomWithMagicAt(v, 65536 - 512); }, true,
                   65536 - 512},
        LocateCase{"MagicAtTheLimit", 3000, [](const auto& v) { return RomWithMagicAt(v, 65536); }, false, 0},
        LocateCase{"MagicBeyondTheLimit", 3000, [](const auto& v) { return RomWithMagicAt(v, 65536 + 1024); }, false,
                   0},
        LocateCase{"LargeViewerFindsItsOwnAlbums", 70000, [](const auto& v) { return MakeAlbumBytes(v, 1); }, true,
                   70144},
        LocateCase{"LargeViewerLooksUpToItsSizePlus512", 70000,
                   [](const auto& v) { return RomWithMagicAt(v, 70144 + 512); }, false, 0},
        LocateCase{"LargeViewerFindsAlbumsOfSmallerViewers", 70000,
                   [](const auto& v) { return RomWithMagicAt(v, 65536); }, true, 65536},
        LocateCase{"OneByteViewerIsComparedThroughItsZeros", 1, [](const auto& v) { return MakeAlbumBytes(v, 1); },
                   true, 512},
        LocateCase{"ZeroPictureAlbumEndsInAShortBlock", 3000, [](const auto& v) { return MakeAlbumBytes(v, 0); }, false,
                   0},
        LocateCase{"ZeroPictureAlbumWithAWholeBlock", 3000,
                   [](const auto& v) {
                     Bytes b = MakeAlbumBytes(v, 0);
                     // With no pictures the file ends 8 bytes into its last block. Adding 504
                     // makes that block a whole 512, and only then is its magic found.
                     b.resize(b.size() + 504, 0);
                     return b;
                   },
                   true, 3072},
        LocateCase{"OtherViewer", 3000,
                   [](const auto&) { return MakeAlbumBytes(MakeViewer(MakeNoiseBytes(3000, 99)), 2); }, false, 0},
        LocateCase{"OtherViewerSameBytes4To67", 3000,
                   [](const auto& v) {
                     Bytes b = MakeAlbumBytes(v, 2);
                     // These changes lie on both sides of the compared bytes 4 to 67: bytes 0 and
                     // 3 just before them, 68 just after, and 2000 far beyond. None of them may
                     // hide the album.
                     b[0] ^= 0xFF;
                     b[3] ^= 0xFF;
                     b[68] ^= 0xFF;
                     b[2000] ^= 0xFF;
                     return b;
                   },
                   true, 3072},
        LocateCase{"ByteSixtySevenDiffers", 3000,
                   [](const auto& v) {
                     Bytes b = MakeAlbumBytes(v, 2);
                     // A single flipped bit in the last compared byte is enough to make it another
                     // viewer's file.
                     b[67] ^= 0x01;
                     return b;
                   },
                   false, 0},
        LocateCase{"ShorterThanABlock", 3000,
                   [](const auto& v) { return Bytes(v.bytes.begin(), v.bytes.begin() + 511); }, false, 0},
        LocateCase{"EmptyViewerRecognisesNothing", 0, [](const auto&) { return MakeAlbumBytes(MakeViewer(3000), 1); },
                   false, 0}),
    [](const ::testing::TestParamInfo<LocateCase>& param) { return std::string(param.param.name); });

TEST(ReadAlbumCount, SkipsTheMagicAndLeavesTheStreamAtTheFirstRecord) {
  const album::ViewerImage viewer = MakeViewer(3000);
  std::istringstream in = StreamOf(MakeAlbumBytes(viewer, 5));
  // Needed for more than its result: it places the stream on the magic, where ReadAlbumCount must
  // begin.
  ASSERT_TRUE(album::LocateAlbum(in, viewer));
  EXPECT_EQ(album::ReadAlbumCount(in), 5);
  EXPECT_EQ(in.tellg(), 3072 + 8);
}

// Overwrites the count in place, directly after the four bytes of the magic, and leaves the file's
// length alone, so the count and the contents can disagree.
void SetCount(Bytes& bytes, std::size_t magicOffset, std::uint32_t count) {
  album::WriteLittleEndian32(bytes.data() + magicOffset + 4, count);
}

// A change made to a good album of five pictures, and whether the result still counts as an album.
struct DamageCase {
  const char* name;
  std::function<void(Bytes&)> damage;
  bool album;
};

class DamagedAlbumTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedAlbumTest, ACountTheFileCannotHoldIsNoAlbum) {
  const album::ViewerImage viewer = MakeViewer(3000);
  Bytes bytes = MakeAlbumBytes(viewer, 5);
  GetParam().damage(bytes);
  std::istringstream in = StreamOf(bytes);
  const auto info = album::ReadAlbumInfo(in, viewer);
  ASSERT_EQ(info.has_value(), GetParam().album);
  if (info) {
    EXPECT_EQ(info->magicOffset, 3072);
    // The thumbnails are located from the count, not from the file's length. With the count
    // lowered to 4 they are expected at 3080 + 4 * 38912 = 158728, where the fifth record used to
    // begin.
    EXPECT_EQ(info->thumbnailsOffset(), 3072 + 8 + 38912 * info->pictureCount);
    EXPECT_EQ(in.tellg(), 3072 + 8);
  }
}

// The file may be longer than its count needs, but never shorter. Six pictures need two strips
// just as five do, so that count fails only for want of 38912 bytes. 0xFFFFFFFF reads as -1, and
// 0x7FFFFFFF times the record size overflows 32 bits, so the check needs a wider type.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedAlbumTest,
    ::testing::Values(DamageCase{"Whole", [](Bytes&) {}, true},
                      DamageCase{"WithBytesAfterItsEnd", [](Bytes& b) { b.resize(b.size() + 1000, 0); }, true},
                      DamageCase{"OneByteShort", [](Bytes& b) { b.pop_back(); }, false},
                      DamageCase{"LastStripMissing", [](Bytes& b) { b.resize(b.size() - 17760); }, false},
                      DamageCase{"NegativeCount", [](Bytes& b) { SetCount(b, 3072, 0xFFFFFFFFu); }, false},
                      DamageCase{"HugeCount", [](Bytes& b) { SetCount(b, 3072, 0x7FFFFFFFu); }, false},
                      DamageCase{"CountOneTooHigh", [](Bytes& b) { SetCount(b, 3072, 6); }, false},
                      DamageCase{"SmallerCountThanRecords", [](Bytes& b) { SetCount(b, 3072, 4); }, true}),
    [](const ::testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

TEST(AlbumContentReader, ReadsEachRecordAndThumbnailRowWhereTheLayoutPutsIt) {
  const TemporaryWorkingDirectory folder;
  const album::ViewerImage viewer = MakeViewer(3000);
  const Bytes bytes = MakeAlbumBytes(viewer, 5);
  WriteFileBytes("five.gba", bytes);
  auto reader = album::AlbumContentReader::Open("five.gba", viewer);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->info().pictureCount, 5);
  const AlbumFile album(bytes, 3072);
  Bytes record(album::kRecordSize);
  // Going backwards and forwards shows that each read finds its own place and does not rely on
  // where the last one left the stream.
  for (std::int32_t i : {4, 0, 2}) {
    ASSERT_TRUE(reader->ReadRecord(i, record.data())) << i;
    EXPECT_TRUE(record == album.Record(i)) << i;
  }
  Bytes row(album::kStripRowBytes);
  // Rows are numbered through the whole thumbnail area, not per strip. Five pictures take two
  // strips of 37 rows, so 73 is the last row and 74, refused below, is the first outside.
  for (std::int64_t y : {std::int64_t{73}, std::int64_t{0}}) {
    ASSERT_TRUE(reader->ReadThumbnailRow(y, row.data())) << y;
    const auto at = static_cast<std::ptrdiff_t>(album.ThumbnailAreaOffset() + album::kStripRowBytes * y);
    EXPECT_TRUE(std::equal(row.begin(), row.end(), bytes.begin() + at)) << y;
  }
  EXPECT_FALSE(reader->ReadRecord(5, record.data()));
  EXPECT_FALSE(reader->ReadRecord(-1, record.data()));
  EXPECT_FALSE(reader->ReadThumbnailRow(74, row.data()));
  EXPECT_FALSE(album::AlbumContentReader::Open("five.gba", MakeViewer(MakeNoiseBytes(3000, 8))));
}

// An album claiming 110,000 pictures (a sparse file of 4.8 GB): its pictures are read one at a
// time with little memory, and reading it whole gives nothing instead of ending the program.
TEST(AlbumContentReader, AnAlbumOfMorePicturesThanMemoryIsReadOneAtATime) {
  if (kAddressSanitizer) GTEST_SKIP() << "address-space and thread limits do not apply to a sanitized program";
  const TemporaryWorkingDirectory folder;
  const album::ViewerImage viewer = MakeViewer(3000);
  // As many as the largest cartridge holds: no album has more.
  const std::int32_t kCount = album::ComputeCapacity(album::kCartridgeSizeCount - 1, 3072);
  Bytes head = viewer.bytes;
  for (const char c : std::string("Kav!")) head.push_back(static_cast<std::uint8_t>(c));
  for (int i = 0; i < 4; ++i) head.push_back(static_cast<std::uint8_t>(kCount >> (8 * i)));
  WriteFileBytes("huge.gba", head);
  const std::int64_t lastRecord = 3072 + 8 + std::int64_t{album::kRecordSize} * (kCount - 1);
  {
    // Opening for both input and output keeps the header written above; output alone would
    // truncate the file. Seeking past the end before writing leaves a hole.
    std::fstream file("huge.gba", std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(lastRecord);
    file << "last";
  }
  std::error_code ec;
  fs::resize_file("huge.gba", static_cast<std::uintmax_t>(album::AlbumEnd(3072, kCount)), ec);
  if (ec) GTEST_SKIP() << "no room for a sparse file here: " << ec.message();

  // The limit is set in a child because it would otherwise hold for every later test, and a
  // lowered hard limit cannot in general be raised again. Each failing step returns its own
  // number, so the child's end tells which one it was.
  const ChildEnd end = RunInChild([&] {
    // What the process uses now and 16 MB more: well below the 33 MB of the whole album.
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    // The first field of statm is the size of the whole address space, counted in pages, hence the
    // multiplication by the page size.
    statm >> pages;
    const rlim_t limit = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{16} << 20);
    const rlimit memory{limit, limit};
    if (::setrlimit(RLIMIT_AS, &memory) != 0) return 101;
    auto reader = album::AlbumContentReader::Open("huge.gba", viewer);
    if (!reader || reader->info().pictureCount != kCount) return 1;
    Bytes record(album::kRecordSize);
    if (!reader->ReadRecord(kCount - 1, record.data()) || std::string(record.begin(), record.begin() + 4) != "last")
      return 2;
    Bytes row(album::kStripRowBytes);
    // The last row of the last strip, so the offset is tested at the far end of the file.
    if (!reader->ReadThumbnailRow(album::StripCount(kCount) * album::kThumbHeight - 1, row.data())) return 3;
    // Reading everything needs more than the 16 MB of headroom. It must come back empty; an
    // exception that escaped would end the child without the expected 0.
    if (album::ReadAlbumContents("huge.gba", viewer)) return 4;
    return 0;
  });
  EXPECT_EQ(end, ChildEnd{0});
}

}  // namespace

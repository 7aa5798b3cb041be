// Which files may head an album, where the viewer is looked for and what happens to a place
// that holds something else, and the trailer every build ends with.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "album/base/ByteOrder.h"
#include "album/format/AlbumInspect.h"
#include "album/format/AlbumReader.h"
#include "album/format/AlbumTrailer.h"
#include "album/format/ViewerCheck.h"
#include "album/programs/ViewerLocation.h"
#include "support/TestSupport.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// A stand-in for our own viewer: our title and game code, then the length, CRC-32 and marker
// it ends with, made here from zlib and the trailer's layout alone.
Bytes OwnViewerBytes(std::size_t size) {
  // The size must leave room for the header and the 12 bytes at the end. The steps below depend on
  // their order: names, complement, checksum, then the ending.
  Bytes bytes = MakeViewerBytes(size - 12, 11);
  // Twelve characters of title and four of game code, written from 0xA0 to 0xAF.
  const std::string names = "ZELVIK ALBUMZALB";
  std::copy(names.begin(), names.end(), bytes.begin() + 0xA0);
  // The complement is worked out from header bytes that include the title, so it has to follow the
  // names.
  bytes[0xBD] = album::HeaderComplement(bytes);
  // Taken before the resize, so the checksum covers size - 12 bytes and not the ending itself. The
  // length written below does count the ending: 4000 for a file of 4000 bytes.
  const auto crc = static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
  bytes.resize(size);
  album::WriteLittleEndian32(bytes.data() + size - 12, static_cast<std::uint32_t>(size));
  album::WriteLittleEndian32(bytes.data() + size - 8, crc);
  std::copy_n("ZvkV", 4, bytes.end() - 4);
  return bytes;
}

// Apart from the empty file, a faulty case starts from a valid program and spoils one thing, so
// the reason shows which check caught it. The texts are compared whole, and a change of wording
// has to be made here too.
TEST(ViewerCheck, EachFaultIsNamed) {
  const Bytes own = OwnViewerBytes(4000);
  struct Case {
    const char* name;
    Bytes bytes;
    std::string reason;  // empty: a viewer
  };
  // Takes the bytes by value, so flipping bits leaves the caller's copy as it was.
  const auto changed = [](Bytes bytes, std::size_t at, std::uint8_t flip) {
    bytes[at] ^= flip;
    return bytes;
  };
  // The sizes and offsets sit on the edges: 0xC0 bytes are just a header and 0xBF one too few, 159
  // is the last byte before the title, and 0xBD is the complement. Losing its final byte shifts
  // our viewer's marker out of place, yet its title and code still show that an ending is due.
  const Case cases[] = {
      {"a foreign program", MakeViewerBytes(3000), ""},
      {"just its header", MakeViewerBytes(0xC0), ""},
      {"our own, whole", own, ""},
      {"empty", {}, "it is empty"},
      {"shorter than a header", MakeViewerBytes(0xBF), "it is too short to hold a cartridge header (191 bytes)"},
      {"no branch at its start", changed(MakeViewerBytes(3000), 3, 0xFF),
       "its header is wrong (it does not start with a branch instruction)"},
      {"the logo's last byte", changed(MakeViewerBytes(3000), 159, 0x01),
       "its header is wrong (the logo is not the handheld's)"},
      {"the complement", changed(MakeViewerBytes(3000), 0xBD, 0x01),
       "its header is wrong (the complement byte does not match)"},
      {"a title byte, the complement unchanged", changed(MakeViewerBytes(3000), 0xA5, 0x01),
       "its header is wrong (the complement byte does not match)"},
      {"our own cut short", Bytes(own.begin(), own.end() - 1),
       "it is cut short (the length and checksum our viewer ends with are missing)"},
      {"our own with a code byte changed", changed(own, 2000, 0x10),
       "it is damaged (its checksum does not match its bytes)"},
      {"our own claiming another length",
       [&own] {
         Bytes b = own;
         // The checksum does not cover the length field, so it still matches and the length is the
         // one thing wrong.
         album::WriteLittleEndian32(b.data() + b.size() - 12, 5000);
         return b;
       }(),
       "it is not whole (it says 5000 bytes, the file has 4000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const album::ViewerVerdict verdict = album::CheckViewerProgram(c.bytes);
    EXPECT_EQ(verdict.ok, c.reason.empty());
    EXPECT_EQ(verdict.reason, c.reason);
  }
}

TEST(ViewerCheck, AViewerMustLeaveRoomForOnePictureOnTheLargestCartridge) {
  // 32 MiB less the header, one record and one strip: the largest viewer with room left.
  const std::size_t largest = (std::size_t{32} << 20) - 8 - 38912 - 17760;
  // An album pads its viewer to a multiple of 512. The largest room is 33497752 bytes, which
  // rounds down to 33497600; one byte more would be padded to 33498112 and no longer fit.
  const std::size_t fits = largest / 512 * 512;
  EXPECT_TRUE(album::CheckViewerProgram(MakeViewerBytes(fits)).ok);
  const album::ViewerVerdict over = album::CheckViewerProgram(MakeViewerBytes(fits + 1));
  EXPECT_FALSE(over.ok);
  // Finding the text at position 0 makes this a test of how the reason starts; what follows is
  // left open.
  EXPECT_EQ(over.reason.rfind("it is too large to leave room for a picture on the largest cartridge", 0), 0u)
      << over.reason;
}

// Three places to look in, in order, whose folders exist but hold no viewer until a test writes
// one.
class ViewerRefusalTest : public ::testing::Test {
 protected:
  // Must stay the first member. Members are built in the order they are declared, and here reads
  // the current folder once this one has been set up; the relative paths in the tests then name
  // the same files as places.
  TemporaryWorkingDirectory work;
  fs::path here = fs::current_path();
  std::vector<fs::path> places{here / "first/viewer.bin", here / "second/viewer.bin", here / "third/viewer.bin"};
  void SetUp() override {
    for (const char* folder : {"first", "second", "third"}) fs::create_directories(folder);
  }
};

// With no place named, a bad candidate does not end the search: the first two are passed over, the
// third is taken, and the reasons are kept in the order of looking.
TEST_F(ViewerRefusalTest, APlaceFoundByLookingThatFailsIsSkippedWithItsReason) {
  const std::string html = "<html></html>";
  WriteFileBytes("first/viewer.bin", Bytes(html.begin(), html.end()));
  ASSERT_EQ(::mkfifo("second/viewer.bin", 0600), 0);  // opened, it would wait for a writer
  WriteFileBytes("third/viewer.bin", MakeViewerBytes(900, 3));

  const album::ViewerSearch search = album::FindViewerImage(places);
  ASSERT_TRUE(search.ok());
  EXPECT_EQ(search.file, places[2]);
  ASSERT_EQ(search.skipped.size(), 2u);
  EXPECT_EQ(album::DescribeRefusal(search.skipped[0]),
            "viewer.bin in " + (here / "first").string() +
                " is not a viewer program: it is too short to hold a cartridge header (13 bytes)");
  EXPECT_EQ(search.skipped[1].reason, "it is not a regular file");
  // One line for each place, with the reason in brackets where it was refused and the bare path
  // for the one that was taken.
  EXPECT_EQ(album::ViewerPlacesText(search.places, search.skipped),
            "  " + places[0].string() +
                " (not a viewer program: it is too short to hold a cartridge header (13 bytes))\n  " +
                places[1].string() + " (not a viewer program: it is not a regular file)\n  " + places[2].string());
}

TEST_F(ViewerRefusalTest, ANamedPlaceThatFailsEndsTheSearch) {
  // A good viewer lies in the third place throughout, so a search that wrongly went on past the
  // named one would succeed and fail the test.
  WriteFileBytes("third/viewer.bin", MakeViewerBytes(900, 3));
  struct Case {
    const char* name;
    std::function<void()> make;  // what the named place (the second) holds
    std::string reason;
  };
  const Case cases[] = {
      {"missing", [] {}, "there is no such file"},
      {"empty", [] { WriteFileBytes("second/viewer.bin", {}); }, "it is empty"},
      {"a pipe", [] { ::mkfifo("second/viewer.bin", 0600); }, "it is not a regular file"},
      {"a folder", [] { fs::create_directory("second/viewer.bin"); }, "it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before left, be it a file, a pipe or a folder; remove_all also accepts
    // that nothing is there.
    fs::remove_all("second/viewer.bin");
    c.make();
    const album::ViewerSearch search = album::FindViewerImage(places, places[1]);
    EXPECT_FALSE(search.ok());
    // Has to stop the test here, since refused is dereferenced below.
    ASSERT_TRUE(search.refused);
    EXPECT_EQ(search.refused->place, places[1]);
    EXPECT_EQ(search.refused->reason, c.reason);
    EXPECT_TRUE(search.loaded.image.bytes.empty());
  }
  // The last case left a folder under this name, and a file could not be written over it.
  fs::remove_all("second/viewer.bin");
  WriteFileBytes("second/viewer.bin", MakeViewerBytes(700, 2));
  const album::ViewerSearch named = album::LoadNamedViewer(places[1]);
  ASSERT_TRUE(named.ok());
  // The size of the file as read, not rounded up to the 1024 bytes that padding to 512 would give.
  EXPECT_EQ(named.loaded.image.rawSize, 700u);
}

// The trailer: whole on every build, damaged when the album's sampled bytes change, missing on
// albums made before it; and how info-like readers find albums through the viewer they carry.
TEST(AlbumTrailer, ABuiltAlbumEndsInAWholeTrailerThatNoticesChanges) {
  const TemporaryWorkingDirectory folder;
  const album::ViewerImage viewer = MakeViewer(3000);
  const std::vector<fs::path> inputs = {SavePicture("a.png", 40, 30, 1), SavePicture("b.png", 30, 40, 2)};
  ASSERT_TRUE(BuildTestAlbum("built.gba", inputs, viewer));
  const Bytes built = ReadFileBytes("built.gba");
  // The viewer's 3000 bytes padded to 3072, the 8-byte header, two records and one thumbnail
  // strip: 98664. The 32 bytes of the trailer follow, and the offsets in the cases count from
  // here.
  const std::size_t albumEnd = 3072 + 8 + 2 * 38912 + 17760;
  ASSERT_EQ(built.size(), albumEnd + 32);

  // The builder's mark in the last 20 bytes of the viewer's padding; zeroed, the album is as
  // one built before marks.
  const std::size_t mark = 3072 - 20;
  ASSERT_EQ(std::memcmp(built.data() + mark, "ZvkM", 4), 0);
  // Clears all 20 bytes of the mark, not just its four letters.
  const auto unmarked = [mark](Bytes& b) { std::fill(b.begin() + mark, b.begin() + mark + 20, 0); };
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    // The trailer's state by itself; it is compared only where cutShort is false. The two flags
    // below also depend on the mark: a missing trailer counts as cut short on a marked album, but
    // not on one without a mark.
    album::AlbumTrailerState state;
    bool cutShort;
    bool damaged;
  };
  const Case cases[] = {
      {"as built", [](Bytes&) {}, album::AlbumTrailerState::Whole, false, false},
      {"a sampled word 4 KiB in", [](Bytes& b) { b[3072 + 4096] ^= 1; }, album::AlbumTrailerState::Damaged, false,
       true},
      {"the last thumbnail word", [&](Bytes& b) { b[albumEnd - 1] ^= 1; }, album::AlbumTrailerState::Damaged, false,
       true},
      {"the trailer's own count", [&](Bytes& b) { b[albumEnd + 12] ^= 1; }, album::AlbumTrailerState::Damaged, false,
       true},
      {"the trailer's reserved bytes", [&](Bytes& b) { b[albumEnd + 30] ^= 1; }, album::AlbumTrailerState::Whole, false,
       false},
      {"no trailer", [&](Bytes& b) { b.resize(albumEnd); }, album::AlbumTrailerState::Missing, true, false},
      {"no trailer, zeros after", [&](Bytes& b) { std::fill(b.begin() + albumEnd, b.end(), 0); },
       album::AlbumTrailerState::Missing, true, false},
      {"cut inside the trailer", [&](Bytes& b) { b.resize(albumEnd + 16); }, album::AlbumTrailerState::Damaged, true,
       false},
      {"no trailer, padded",
       [&](Bytes& b) {
         // Shrinking first drops the trailer; growing then adds 0xFF up to 128 KiB, 32408 bytes in
         // all. Growing alone would leave the trailer in place.
         b.resize(albumEnd);
         b.resize(131072, 0xFF);
       },
       album::AlbumTrailerState::Missing, true, false},
      {"made before marks, no trailer",
       [&](Bytes& b) {
         unmarked(b);
         b.resize(albumEnd);
       },
       album::AlbumTrailerState::Missing, false, false},
      {"made before marks, no trailer, padded",
       [&](Bytes& b) {
         unmarked(b);
         b.resize(albumEnd);
         b.resize(131072, 0xFF);
       },
       album::AlbumTrailerState::Missing, false, false},
      {"made before marks, a sampled word",
       [&](Bytes& b) {
         // Without the mark the trailer still reads as Damaged, but damaged() stays false.
         unmarked(b);
         b[3072 + 4096] ^= 1;
       },
       album::AlbumTrailerState::Damaged, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy, so that changes do not add up from case to case.
    Bytes bytes = built;
    c.change(bytes);
    WriteFileBytes("changed.gba", bytes);
    const auto inspection = album::InspectAlbum("changed.gba");
    ASSERT_TRUE(inspection);
    // The album's own figures must still be read after any of these changes. The viewer's size is
    // the 3000 bytes it had before padding.
    EXPECT_EQ(inspection->pictureCount, 2);
    EXPECT_EQ(inspection->viewerSize, 3000);
    EXPECT_EQ(inspection->cutShort(), c.cutShort);
    EXPECT_EQ(inspection->damaged(), c.damaged);
    // The third condition matters for the unmarked album with a changed word: neither flag is set
    // there, and still it must not pass as sound.
    EXPECT_EQ(inspection->sound(), !c.cutShort && !c.damaged && c.state != album::AlbumTrailerState::Damaged);
    if (!c.cutShort) {
      EXPECT_EQ(inspection->trailer, c.state);
    }
    // Every reader takes the album as before, whatever follows it.
    EXPECT_TRUE(album::ReadAlbumInfo(fs::path("changed.gba"), viewer));
  }
}

// The trailer takes 32 bytes. Starting 32 below 2 MiB it ends exactly on the size and fits;
// starting 31 below it would pass it by one byte. An album that fills the size exactly gets none
// either, while one already a byte past it has room again.
TEST(AlbumTrailer, NoTrailerWhereItWouldPassACartridgeSize) {
  const std::int64_t twoMegabytes = 2 << 20;
  struct Case {
    std::int64_t romEnd;
    bool fits;
  };
  const Case cases[] = {{twoMegabytes - 32, true}, {twoMegabytes - 31, false}, {twoMegabytes, false},
                        {twoMegabytes + 1, true},  {(32 << 20) - 4, false},    {100000, true}};
  for (const Case& c : cases) EXPECT_EQ(album::TrailerFits(c.romEnd), c.fits) << c.romEnd;
}

// The reader gets the stream alone, without being told which viewer to expect. Album data starts
// at the padded end of the viewer: 3000 bytes give 3072, 70000 give 70144.
TEST(CarriedViewer, AlbumsAreFoundThroughTheViewerTheyCarry) {
  const Bytes own = OwnViewerBytes(70000);  // larger than the 64 KiB looked through otherwise
  struct Case {
    const char* name;
    Bytes file;
    bool found;
    std::int64_t magicOffset;
  };
  // A large foreign viewer has no ending that tells its length, so the album behind it stays out
  // of reach. Noise of 3000 bytes would be short enough, but without a valid header it is not
  // searched. The offset 0 in these two is never compared.
  const Case cases[] = {
      {"a foreign viewer", MakeAlbumBytes(MakeViewer(3000, 5), 1), true, 3072},
      {"our large viewer, by its trailer", MakeAlbumBytes(MakeViewer(own), 1), true, 70144},
      {"a large foreign viewer", MakeAlbumBytes(MakeViewer(70000, 5), 1), false, 0},
      {"no handheld header", MakeAlbumBytes(MakeViewer(MakeNoiseBytes(3000, 5)), 1), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(std::string(c.file.begin(), c.file.end()), std::ios::binary);
    const auto info = album::ReadCarriedAlbumInfo(in);
    // Ends the test on a mismatch, so the offset is looked at only where an album was both
    // expected and found.
    ASSERT_EQ(info.has_value(), c.found);
    if (info) {
      EXPECT_EQ(info->magicOffset, c.magicOffset);
    }
  }
}

}  // namespace

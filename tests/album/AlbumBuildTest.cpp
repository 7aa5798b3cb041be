// Whole builds: the bytes of the album, rebuilding from albums, and every way a build can fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "album/base/ByteOrder.h"
#include "album/build/AlbumBuild.h"
#include "album/files/FileReplace.h"
#include "album/format/AlbumReader.h"
#include "formats/AlbumFormat.h"
#include "support/TestSupport.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Each AlbumFile::Read below is given this value, and DamageCount and CutShortAt build their
// offsets on it. It belongs to the size in MakeViewer(3000), so a change to one needs a change to
// the other.
constexpr std::size_t kPadded = 3072;  // the 3000-byte test viewer, padded

// One row of the picture table. The name is a relative path, so it leads to the picture only while
// the fixture's folder is the working directory, and two rows with the same name would overwrite
// each other.
struct PictureFile {
  const char* name;
  int width, height;
  FREE_IMAGE_FORMAT format;
};

// Small pictures of every framing: landscape, portrait (turned), square, wide.
const PictureFile kPictures[] = {
    {"p0.png", 96, 72, FIF_PNG},   {"p1.jpg", 60, 90, FIF_JPEG}, {"p2.png", 80, 80, FIF_PNG},
    {"p3.jpg", 120, 50, FIF_JPEG}, {"p4.png", 72, 48, FIF_PNG},  {"p5.jpg", 50, 75, FIF_JPEG},
    {"p6.png", 64, 40, FIF_PNG},   {"p7.png", 45, 90, FIF_PNG},
};

// Fixture for whole builds, also the base of the two parameterised suites below. Every test starts
// in an empty folder of its own with the eight pictures in it, builds through a ListSession, and
// compares the album with what ReferenceConvert gives for the same source files.
class AlbumBuildTest : public ::testing::Test {
 protected:
  // Seeds run from 20 for p0 to 27 for p7, so no two pictures share one. The paths are stored in
  // table order, which makes Picture(i) and P(i) mean the same row.
  void SetUp() override {
    std::uint32_t seed = 20;
    for (const PictureFile& p : kPictures)
      pictures_.push_back(SavePicture(p.name, p.width, p.height, seed++, p.format));
  }

  // A bad index throws instead of reading past the end. A negative one does too, because the cast
  // turns it into a huge number.
  const std::string& Picture(int i) const { return pictures_.at(static_cast<std::size_t>(i)); }
  // Decodes the file at the time of the call, so the source must still be whole on disk when a
  // test compares. autoRotate has to match the answer the build was given; the default here equals
  // the default of RecordingProgress.
  static ReferencePicture Reference(const std::string& path, bool autoRotate = true) {
    const album::FreeImageBitmap source = LoadPicture(path);
    return ReferenceConvert(source.get(), autoRotate);
  }

  // Builds an album of the given pictures into file; gives its bytes taken apart.
  AlbumFile BuildOf(const std::vector<std::string>& inputs, const fs::path& file) {
    // A new session for each album keeps rows, answers and log entries of one build out of the
    // next. The checks here are EXPECT because a function that returns a value cannot use ASSERT;
    // after a failure the read below still runs.
    ListSession session(viewer_);
    // Add gives rows, not pictures: an album of five is one row, so 1 is right for albums as well
    // as pictures.
    for (const std::string& input : inputs) EXPECT_EQ(session.Add(input), 1) << input;
    const album::BuildReport report = session.Build(file);
    EXPECT_TRUE(report.ok()) << album::DescribeBuild(report);
    return AlbumFile::Read(file, kPadded);
  }

  // The album's records and thumbnails are, in order, those of the given pictures.
  static void ExpectPictures(const AlbumFile& album, const std::vector<std::string>& pictures,
                             std::int32_t firstSlot = 0) {
    // Picture i is compared with slot firstSlot + i, so with firstSlot 5 the second picture is
    // checked against slot 6. Comparing inside EXPECT_TRUE, not with EXPECT_EQ, keeps a mismatch
    // from printing the contents of both buffers.
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      SCOPED_TRACE(pictures[i]);
      const ReferencePicture reference = Reference(pictures[i]);
      const auto slot = firstSlot + static_cast<std::int32_t>(i);
      EXPECT_TRUE(album.Record(slot) == reference.record) << "record " << slot;
      EXPECT_TRUE(album.Thumbnail(slot) == reference.thumb) << "thumbnail " << slot;
    }
  }

  // A well-formed file: the right size for its count, "Kav!", and zeros where no thumbnail is.
  static void ExpectConsistent(const AlbumFile& album) {
    // The size check is an ASSERT because the loops below index into the thumbnail area. It leaves
    // just this helper, though: the calling test carries on after a failure.
    EXPECT_EQ(album.Magic(), "Kav!");
    ASSERT_EQ(album.bytes().size(), album.ExpectedSize());
    // A line of the area is 240 pixels of two bytes, 480 in all, so a strip of 17760 bytes is 37
    // lines high. Four thumbnails of 58 pixels cover columns 0 to 231, which leaves 232 to 239
    // blank in every line.
    const std::size_t rows = album.ThumbnailAreaBytes() / 480;
    for (std::size_t y = 0; y < rows; ++y)
      for (std::size_t x = 232; x < 240; ++x) ASSERT_EQ(album.ThumbnailAreaPixel(y, x), 0) << "column " << x;
    const std::vector<std::uint16_t> empty(58 * 37, 0);
    // Rounds the count up to whole strips of four. With 5 pictures, (5 + 3) / 4 * 4 is 8, so slots
    // 5, 6 and 7 must be blank; with 4 pictures the bound is 4 and nothing is left to check.
    for (std::int32_t slot = album.Count(); slot < (album.Count() + 3) / 4 * 4; ++slot)
      EXPECT_TRUE(album.Thumbnail(slot) == empty) << "unused slot " << slot;
  }

  // Declared first, so it is constructed before the other members and destroyed after them; the
  // folder exists for the whole life of the fixture.
  const TemporaryWorkingDirectory folder_;
  // The default seed makes the same bytes in every test. Albums built by a session and those made
  // by MakeAlbumBytes share this viewer, which is what lets one be put in the place of the other.
  const album::ViewerImage viewer_ = MakeViewer(3000);
  std::vector<std::string> pictures_;
};

TEST_F(AlbumBuildTest, PicturesBecomeRecordsAndThumbnailsInListOrder) {
  const AlbumFile album = BuildOf({Picture(0), Picture(1), Picture(2), Picture(3), Picture(4)}, "first.gba");
  // The viewer and its padding, whose last bytes carry the mark that a trailer follows.
  const auto markAt = static_cast<std::ptrdiff_t>(viewer_.bytes.size() - MARK_BYTES);
  // The comparison stops at markAt because MakeViewer fills the padding with zeros, while the
  // album has the mark in those last bytes.
  EXPECT_TRUE(std::equal(viewer_.bytes.begin(), viewer_.bytes.begin() + markAt, album.bytes().begin()));
  EXPECT_TRUE(IsMark(album.bytes().data() + markAt));
  EXPECT_EQ(album.Count(), 5);
  ExpectConsistent(album);
  // Five thumbnails at four to a strip need two strips, 35520 bytes.
  EXPECT_EQ(album.ThumbnailAreaBytes(), 2u * 17760);
  ExpectPictures(album, {Picture(0), Picture(1), Picture(2), Picture(3), Picture(4)});
}

// The album is one row that stands for five pictures. Its records and thumbnails must come over
// unchanged, and p5 and p6 follow in slots 5 and 6. The second strip then mixes a copied
// thumbnail, slot 4, with two newly made ones, so strips cannot simply be copied whole and
// appended.
TEST_F(AlbumBuildTest, AlbumOfFivePlusTwoPicturesCopiesRecordsAndReLaysThumbnails) {
  const AlbumFile first = BuildOf({Picture(0), Picture(1), Picture(2), Picture(3), Picture(4)}, "first.gba");

  ListSession session(viewer_);
  ASSERT_EQ(session.Add("first.gba"), 1);
  const picturelist::PictureEntry& entry = session.rows.EntryAt(0);
  EXPECT_EQ(entry.format, picturelist::kAlbumFormat);
  EXPECT_EQ(entry.pictureCount, 5);
  EXPECT_EQ(session.list.totalPictures(), 5);
  ASSERT_EQ(session.Add(Picture(5)), 1);
  ASSERT_EQ(session.Add(Picture(6)), 1);
  const album::BuildReport report = session.Build("second.gba");
  ASSERT_TRUE(report.ok()) << album::DescribeBuild(report);
  EXPECT_EQ(report.written, 7);
  EXPECT_TRUE(report.leftOut.empty());

  const AlbumFile second = AlbumFile::Read("second.gba", kPadded);
  EXPECT_EQ(second.Count(), 7);
  ExpectConsistent(second);
  EXPECT_EQ(second.ThumbnailAreaBytes(), 2u * 17760);
  for (std::int32_t i = 0; i < 5; ++i) {
    EXPECT_TRUE(second.Record(i) == first.Record(i)) << "record " << i;
    EXPECT_TRUE(second.Thumbnail(i) == first.Thumbnail(i)) << "thumbnail " << i;
  }
  ExpectPictures(second, {Picture(5), Picture(6)}, 5);
}

// Three is not a multiple of four, so the second album's thumbnails start in the last place of the
// first strip and run on into the next: its slots 0, 1 and 2 become 3, 4 and 5. Each one changes
// its column, and two of them change strip.
TEST_F(AlbumBuildTest, SecondAlbumOfThreeContinuesInSlotThree) {
  const AlbumFile first = BuildOf({Picture(0), Picture(1), Picture(2)}, "first.gba");
  const AlbumFile second = BuildOf({Picture(3), Picture(4), Picture(5)}, "second.gba");
  const AlbumFile both = BuildOf({"first.gba", "second.gba"}, "both.gba");
  EXPECT_EQ(both.Count(), 6);
  ExpectConsistent(both);
  for (std::int32_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(both.Record(i) == first.Record(i));
    EXPECT_TRUE(both.Record(3 + i) == second.Record(i));
    EXPECT_TRUE(both.Thumbnail(i) == first.Thumbnail(i));
    EXPECT_TRUE(both.Thumbnail(3 + i) == second.Thumbnail(i)) << "slot " << 3 + i;
  }
}

TEST_F(AlbumBuildTest, AnAlbumCanBeRebuiltOntoItself) {
  const AlbumFile first = BuildOf({Picture(0), Picture(1)}, "album.gba");
  // The destination is also an input, so its old records must stay readable until the last one is
  // copied. That holds because the new album is written to a temporary file, which takes the old
  // one's place at the end.
  const AlbumFile grown = BuildOf({"album.gba", Picture(2)}, "album.gba");
  EXPECT_EQ(grown.Count(), 3);
  ExpectConsistent(grown);
  EXPECT_TRUE(grown.Record(1) == first.Record(1));
  ExpectPictures(grown, {Picture(2)}, 2);
}

TEST_F(AlbumBuildTest, ProgressNamesEveryRowAndStep) {
  // BuildOf uses a session of its own, so nothing of this first build shows up in the log compared
  // below.
  BuildOf({Picture(6), Picture(4), Picture(2)}, "small.gba");
  ListSession session(viewer_);
  for (const std::string& input : {Picture(0), std::string("small.gba"), Picture(7)}) ASSERT_EQ(session.Add(input), 1);
  ASSERT_TRUE(session.Build("out.gba").ok());
  // p0 is wider than tall but not as wide as 3:2; p7 is tall, and turned it is wider than 3:2.
  auto steps = [](const char* framing) {
    // A converted picture goes through these seven steps; just the third depends on its shape. For
    // p0 it is a crop, since 96 x 72 is a ratio of 1.33 against 1.5. For p7, 45 x 90, it is a
    // turn.
    return std::vector<std::string>{"status: Loading",
                                    "status: Converting to 24 bits",
                                    framing,
                                    "status: Rescale to GBA resolution",
                                    "status: Color Quantize",
                                    "status: Generate Thumb",
                                    "status: Output to Album"};
  };
  // The total of 5 counts pictures: p0, the three of small.gba and p7. The title line counts rows
  // from 0 instead, and the album takes number 1 without showing it, so p7 appears as 0002/0003.
  std::vector<std::string> expected = {"begin 5", "top: Picture (0000/0003) : " + Picture(0)};
  for (const std::string& step : steps("status: Crop")) expected.push_back(step);
  for (const char* line : {"advance 1", "top: Album : small.gba", "status: Transfering Pictures",
                           "status: Transfering Thumbs", "advance 3"})
    expected.push_back(line);
  expected.push_back("top: Picture (0002/0003) : " + Picture(7));
  for (const std::string& step : steps("status: Rotate")) expected.push_back(step);
  for (const char* line : {"advance 1", "top: Closing Album", "status: Writing Thumbs", "end"})
    expected.push_back(line);
  // The whole log is compared, so an added, missing or reordered line in the build's progress
  // fails here even when the album itself is right.
  EXPECT_EQ(session.progress.log, expected);
  // The advances add up to the announced total, 1 + 3 + 1, while rowsDone counts list rows and
  // ends at 3.
  EXPECT_EQ(session.progress.position, 5);
  EXPECT_EQ(session.progress.rowsDone, 3);
}

TEST_F(AlbumBuildTest, AutoRotateIsReadAnewForEachPicture) {
  ListSession session(viewer_);
  ASSERT_EQ(session.Add(Picture(1)), 1);
  ASSERT_EQ(session.Add(Picture(5)), 1);
  // Both pictures are portrait, 60 x 90 and 50 x 75, so turning matters for each. The first
  // question takes true and the second false; a build that asked once and kept the answer would
  // turn both.
  session.progress.autoRotateAnswers = {true, false};
  ASSERT_TRUE(session.Build("out.gba").ok());
  const AlbumFile album = AlbumFile::Read("out.gba", kPadded);
  EXPECT_TRUE(album.Record(0) == Reference(Picture(1), true).record);
  EXPECT_TRUE(album.Record(1) == Reference(Picture(5), false).record);
  // Shows that the two answers really give different records for this picture. Without that, the
  // check above would pass whatever the build had been told.
  EXPECT_FALSE(album.Record(1) == Reference(Picture(5), true).record);
}

// Two of six rows are lost while converting, in different ways: complex.tif loads but has no
// 24-bit form, and p7.png is cut in half. The survivors must close up into slots 0 to 3 in list
// order.
TEST_F(AlbumBuildTest, PicturesThatNoLongerLoadOrConvertShrinkTheAlbumToWhatWasWritten) {
  // Loads (complex numbers), but has no 24-bit form.
  const album::FreeImageBitmap complex(FreeImage_AllocateT(FIT_COMPLEX, 40, 30));
  ASSERT_TRUE(FreeImage_Save(FIF_TIFF, complex.get(), "complex.tif", 0));
  const std::string truncated = Picture(7);

  ListSession session(viewer_);
  for (const std::string& input :
       {Picture(0), std::string("complex.tif"), Picture(1), truncated, Picture(2), Picture(3)})
    ASSERT_EQ(session.Add(input), 1) << input;
  // Cut after the rows were added, so the list has already accepted the picture and it is the
  // build that meets the damage.
  fs::resize_file(truncated, fs::file_size(truncated) / 2);

  const album::BuildReport report = session.Build("out.gba");
  ASSERT_TRUE(report.ok()) << album::DescribeBuild(report);
  // Both bad files are still there when the build counts, so they are in this number; their loss
  // shows in written and leftOut.
  EXPECT_EQ(report.counted, 6);
  EXPECT_EQ(report.written, 4);
  ASSERT_EQ(report.leftOut.size(), 2u);
  EXPECT_EQ(report.leftOut[0].path, "complex.tif");
  EXPECT_EQ(report.leftOut[1].path, truncated);
  EXPECT_NE(album::DescribeBuild(report).find("4 pictures"), std::string::npos);

  const AlbumFile album = AlbumFile::Read("out.gba", kPadded);
  EXPECT_EQ(album.Count(), 4);
  ExpectConsistent(album);
  EXPECT_EQ(album.ThumbnailAreaBytes(), 17760u);  // one strip, not the two the count asked for
  ExpectPictures(album, {Picture(0), Picture(1), Picture(2), Picture(3)});
}

TEST_F(AlbumBuildTest, BuildWhereNoPictureConvertsFailsAndKeepsTheOldAlbum) {
  BuildOf({Picture(0), Picture(1)}, "out.gba");
  // The whole file is kept for comparison, since a half-written replacement could still have the
  // right size or count.
  const Bytes before = ReadFileBytes("out.gba");
  const album::FreeImageBitmap complex(FreeImage_AllocateT(FIT_COMPLEX, 40, 30));
  ASSERT_TRUE(FreeImage_Save(FIF_TIFF, complex.get(), "complex.tif", 0));

  ListSession session(viewer_);
  ASSERT_EQ(session.Add("complex.tif"), 1);
  const album::BuildReport report = session.Build("out.gba");
  // With its single row lost, the build ends without an album. That is an outcome of its own, not
  // a success with zero pictures, and it must leave both the old album and the folder as they
  // were.
  EXPECT_EQ(report.outcome, album::BuildOutcome::NothingConverted);
  EXPECT_EQ(report.written, 0);
  ASSERT_EQ(report.leftOut.size(), 1u);
  EXPECT_EQ(ReadFileBytes("out.gba"), before);
  EXPECT_EQ(TemporaryFilesLeft("."), std::vector<std::string>{});
}

// An album input swapped for a named pipe after it was added is never opened as a pipe: the
// count takes it as no album and the build leaves it out with the reason, without waiting
// for a writer.
TEST_F(AlbumBuildTest, AlbumSwappedForAPipeIsLeftOutWithoutWaiting) {
  BuildOf({Picture(0), Picture(1)}, "first.gba");
  ListSession session(viewer_);
  ASSERT_EQ(session.Add("first.gba"), 1);
  ASSERT_EQ(session.Add(Picture(2)), 1);
  // mkfifo fails on a name that exists, so the album has to be removed before the pipe can take
  // its name.
  fs::remove("first.gba");
  ASSERT_EQ(::mkfifo("first.gba", 0600), 0);

  // Just the row of p2 is counted. The next two checks ask the album readers directly: a plain
  // open of a pipe for reading blocks until a writer comes, and here none does, so a reader that
  // tried it would hang the test.
  EXPECT_EQ(album::CountAlbumPictures(session.list, viewer_), 1);
  EXPECT_FALSE(album::ReadAlbumInfo("first.gba", viewer_));
  EXPECT_FALSE(album::AlbumContentReader::Open("first.gba"));
  const album::BuildReport report = session.Build("out.gba");
  ASSERT_TRUE(report.ok()) << album::DescribeBuild(report);
  EXPECT_EQ(report.written, 1);
  ASSERT_EQ(report.leftOut.size(), 1u);
  EXPECT_EQ(report.leftOut[0].path, "first.gba");
  EXPECT_EQ(report.leftOut[0].reason, "it is no longer a regular file");
}

// A picture file that changed after it was added is looked at again before it is decoded.
struct ChangedPictureCase {
  const char* name;
  // Runs after the test has removed the file, so it has to make something new at that path. mkfifo
  // depends on this.
  std::function<void(const std::string& path)> change;
  const char* reason;  // part of the left-out reason
};

// Deriving from the fixture gives every case its own folder and pictures, so a change made by one
// case cannot reach another.
class ChangedPictureTest : public AlbumBuildTest, public ::testing::WithParamInterface<ChangedPictureCase> {};

TEST_P(ChangedPictureTest, IsLeftOutAtOnceWithItsReason) {
  ListSession session(viewer_);
  for (const std::string& input : {Picture(0), Picture(2), Picture(3)}) ASSERT_EQ(session.Add(input), 1);
  // The row was added while p2 was an ordinary small picture. From here on the list entry and the
  // file disagree, which is the state the build has to notice.
  fs::remove(Picture(2));
  GetParam().change(Picture(2));

  const album::BuildReport report = session.Build("out.gba");
  ASSERT_TRUE(report.ok()) << album::DescribeBuild(report);
  EXPECT_EQ(report.written, 2);
  ASSERT_EQ(report.leftOut.size(), 1u);
  EXPECT_EQ(report.leftOut[0].path, Picture(2));
  EXPECT_NE(report.leftOut[0].reason.find(GetParam().reason), std::string::npos) << report.leftOut[0].reason;
  // p3 was the third row and must now be in slot 1, right behind p0.
  ExpectPictures(AlbumFile::Read("out.gba", kPadded), {Picture(0), Picture(3)});
}

// The last argument turns the name field into the test's name, so names must be unique and may
// hold letters, digits and underscores, but no spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedPictureTest,
    ::testing::Values(
        // Reading a pipe would wait for a writer that never comes.
        ChangedPictureCase{"ReplacedByAPipe",
                           [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
                           "not a regular file"},
        // Nobody was asked about this size.
        ChangedPictureCase{"ReplacedByAVeryLargePicture",
                           [](const std::string& path) { SavePicture(path, 8193, 10, 1, FIF_PNG); }, "(8193 x 10)"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(AlbumBuildTest, VeryLargePictureThePersonAllowedIsBuilt) {
  SavePicture("wide.png", 8193, 10, 1);
  ListSession session(viewer_);
  // Adding this picture asks one question, and the queued yes lets it in. The build then takes it.
  // In ChangedPictureTest a picture of the same size is left out, because there the question was
  // never put: the file had been small when it was added.
  session.prompter.answers = {true};
  ASSERT_EQ(session.Add("wide.png"), 1);
  ASSERT_EQ(session.prompter.Questions(), 1u);
  const album::BuildReport report = session.Build("out.gba");
  ASSERT_TRUE(report.ok()) << album::DescribeBuild(report);
  EXPECT_EQ(report.written, 1);
  EXPECT_TRUE(report.leftOut.empty());
}

// A cut JPEG still yields a picture, so it is kept and reported as damaged; a PNG cut in half, as
// in the test of pictures that no longer load, is left out. The three lists of outcomes stay
// apart: written counts this one, and leftOut does not name it.
TEST_F(AlbumBuildTest, TruncatedJpegIsTakenAsFarAsItDecodesAndReportedDamaged) {
  const std::string cut = SavePicture("cut.jpg", 160, 120, 9, FIF_JPEG);
  // Keeps six tenths of the file, rounded down. The multiplication has to come first, since 6 / 10
  // alone is 0 in integer arithmetic.
  fs::resize_file(cut, fs::file_size(cut) * 6 / 10);
  ListSession session(viewer_);
  for (const std::string& input : {Picture(0), cut, Picture(1)}) ASSERT_EQ(session.Add(input), 1);

  const album::BuildReport report = session.Build("out.gba");
  ASSERT_TRUE(report.ok()) << album::DescribeBuild(report);
  EXPECT_EQ(report.written, 3);
  EXPECT_TRUE(report.leftOut.empty());
  ASSERT_EQ(report.damaged.size(), 1u);
  EXPECT_EQ(report.damaged[0].path, cut);
  // Tests that the reason begins with this text: searching backwards from position 0 can match
  // nowhere else.
  EXPECT_EQ(report.damaged[0].reason.rfind("damaged: ", 0), 0u) << report.damaged[0].reason;
  EXPECT_NE(report.damaged[0].reason.find(", taken as far as it decodes"), std::string::npos);
  EXPECT_EQ(album::DescribeBuild(report),
            "Album written with 3 pictures, 1 of them damaged and taken as far as it decodes");
  ExpectPictures(AlbumFile::Read("out.gba", kPadded), {Picture(0)});
}

TEST_F(AlbumBuildTest, PictureStoredTurnedWithItsOrientationTagGivesTheRecordOfTheUprightScene) {
  const album::FreeImageBitmap scene = MakeBlockScene(6, 8);  // portrait: auto-rotate turns it
  SaveJpegWithOrientation("upright.jpg", scene.get(), 0);
  // The pixels are stored turned and the tag says how to turn them back, so both files show the
  // same scene. A build that ignored the tag would take the second one for a landscape picture.
  SaveJpegWithOrientation("tagged.jpg", StoreForOrientation(scene.get(), 6).get(), 6);
  // Run with both settings because the tag must be obeyed either way. With auto-rotation on, it
  // has to be applied before the choice to turn is made; with it off, the tag alone decides how
  // the picture stands.
  for (const bool autoRotate : {true, false}) {
    SCOPED_TRACE(autoRotate);
    ListSession session(viewer_);
    session.progress.autoRotate = autoRotate;
    for (const char* input : {"upright.jpg", "tagged.jpg"}) ASSERT_EQ(session.Add(input), 1);
    ASSERT_TRUE(session.Build("out.gba").ok());
    const AlbumFile album = AlbumFile::Read("out.gba", kPadded);
    EXPECT_TRUE(album.Record(1) == album.Record(0));
    EXPECT_TRUE(album.Thumbnail(1) == album.Thumbnail(0));
  }
}

TEST_F(AlbumBuildTest, ReplacedAlbumKeepsItsPermissions) {
  BuildOf({Picture(0)}, "private.gba");
  // The album that ends up here is a new file put in the old one's place, so the mode 0600 set now
  // survives only if the build carries it over.
  fs::permissions("private.gba", fs::perms::owner_read | fs::perms::owner_write);
  BuildOf({Picture(1), Picture(2)}, "private.gba");
  EXPECT_EQ(AlbumFile::Read("private.gba", kPadded).Count(), 2);
  EXPECT_EQ(fs::status("private.gba").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// A row whose file changed after it was added, before or during the build (the window lets
// the person change the list and the files while a build runs): it is left out, what was
// copied of it is taken back, and the rows around it keep their slots. The thumbnail area was
// made for the counted total and nothing may be placed beyond it.
struct RowChangeCase {
  const char* name;
  std::vector<std::string> albumOf = {};     // the pictures of three.gba, built first (none: no album)
  std::vector<std::string> inputs;           // the list, in order
  std::function<void(ListSession&)> change;  // at once, or hooked into the build
  // What the build finds when it counts, before it converts or copies. A file changed by a hook is
  // counted as it was before the hook ran.
  std::int32_t counted;
  std::int32_t written;
  // The test expects exactly one row to be lost, so a case has to name one path and damage one
  // row.
  std::string leftOut;
  std::vector<std::string> kept;  // the pictures the album holds, from slot firstSlot on
  // Greater than 0 when copied album records come before the pictures in kept: three.gba fills
  // slots 0 to 2, so the picture after it is looked for in slot 3.
  std::int32_t firstSlot = 0;
  std::optional<std::int32_t> barPosition = {};  // where the bar ends, where it matters
};

// The parameter lists below are evaluated before any fixture exists, so they cannot call
// Picture(i) and read the table itself. The index is not checked and must be 0 to 7.
std::string P(int i) { return kPictures[i].name; }

// Writes count into the album's header.
void DamageCount(const char* file, std::uint32_t count) {
  // The count is a little-endian word that follows the four characters of the magic, at 3072 + 4 =
  // 3076. The file keeps its size, so the new count no longer agrees with the records that are
  // there.
  Bytes bytes = ReadFileBytes(file);
  album::WriteLittleEndian32(bytes.data() + kPadded + 4, count);
  WriteFileBytes(file, bytes);
}

// Cuts three.gba short when the build shows `status`, in the middle of its first record.
std::function<void(ListSession&)> CutShortAt(std::string status) {
  // Calling the result just installs a hook; the cut happens later, inside the build's own call of
  // SetStatusLine. Both lambdas copy status because they run after CutShortAt has returned. The
  // hook gets the bare text without the log's "status: " prefix, so the argument must match the
  // build's spelling exactly.
  return [status](ListSession& session) {
    session.progress.onStatus = [status](std::string_view shown) {
      // Leaves 3072 + 8 + 38912 + 100 = 42092 bytes of an album that was whole when it was
      // counted.
      if (shown == status) fs::resize_file("three.gba", kPadded + 8 + 38912 + 100);
    };
  };
}

class RowChangeTest : public AlbumBuildTest, public ::testing::WithParamInterface<RowChangeCase> {};

TEST_P(RowChangeTest, RowIsLeftOutWithoutAGap) {
  const RowChangeCase& c = GetParam();
  // Built through a session of its own before the one under test exists, so neither its progress
  // nor its rows count in the checks below.
  if (!c.albumOf.empty()) BuildOf(c.albumOf, "three.gba");
  ListSession session(viewer_);
  for (const std::string& input : c.inputs) ASSERT_EQ(session.Add(input), 1) << input;
  // Runs when all rows are in the list and before the build starts. A case that wants to act
  // during the build sets a hook on the session here.
  c.change(session);

  const album::BuildReport report = session.Build("out.gba");
  ASSERT_TRUE(report.ok()) << album::DescribeBuild(report);
  EXPECT_EQ(report.counted, c.counted);
  EXPECT_EQ(report.written, c.written);
  ASSERT_EQ(report.leftOut.size(), 1u);
  EXPECT_EQ(report.leftOut[0].path, c.leftOut);
  if (c.barPosition) {
    // Checked just where a case sets it. For the missing picture the bar must reach 3 although 2
    // were counted and written.
    EXPECT_EQ(session.progress.position, *c.barPosition);
  }
  const AlbumFile album = AlbumFile::Read("out.gba", kPadded);
  // The header's count, the file's size and the slots must all follow what was really written.
  // Space reserved for a lost row, or a record left behind by it, would show here or in
  // ExpectConsistent.
  EXPECT_EQ(album.Count(), c.written);
  ExpectConsistent(album);
  ExpectPictures(album, c.kept, c.firstSlot);
}

// In the two damaged-count cases the album adds nothing to the count, which leaves 1 for p3. In
// the two cut-short cases the count is 1 + 3 + 1 = 5. The three slots of the album are then taken
// back, so p1, which would have gone to slot 4, ends up in slot 1. A build that merely skipped the
// row would leave a gap there.
INSTANTIATE_TEST_SUITE_P(Changes, RowChangeTest,
                         ::testing::Values(RowChangeCase{.name = "PictureGoneBeforeTheBuild",
                                                         .inputs = {P(0), P(1), P(2)},
                                                         .change = [](ListSession&) { fs::remove(P(1)); },
                                                         .counted = 2,
                                                         .written = 2,
                                                         .leftOut = P(1),
                                                         .kept = {P(0), P(2)},
                                                         .barPosition = 3},  // the bar still moves for it
                                           RowChangeCase{
                                               .name = "AlbumCountDamagedToMinusOne",
                                               .albumOf = {P(0), P(1), P(2)},
                                               .inputs = {"three.gba", P(3)},
                                               .change = [](ListSession&) { DamageCount("three.gba", 0xFFFFFFFFu); },
                                               .counted = 1,
                                               .written = 1,
                                               .leftOut = "three.gba",
                                               .kept = {P(3)}},
                                           RowChangeCase{.name = "AlbumCountDamagedToFour",
                                                         .albumOf = {P(0), P(1), P(2)},
                                                         .inputs = {"three.gba", P(3)},
                                                         .change = [](ListSession&) { DamageCount("three.gba", 4); },
                                                         .counted = 1,
                                                         .written = 1,
                                                         .leftOut = "three.gba",
                                                         .kept = {P(3)}},
                                           RowChangeCase{.name = "PictureAddedDuringTheBuild",
                                                         .albumOf = {P(0), P(1), P(2)},
                                                         .inputs = {"three.gba", P(3)},
                                                         .change =
                                                             [](ListSession& session) {
                                                               // The hook holds the session by reference, which is
                                                               // sound because the session lives in the test body
                                                               // until after Build returns.
                                                               session.progress.goOn = [&session](int row) {
                                                                 // No row is done yet, but the total of 3 + 1 = 4
                                                                 // already stands. p4 therefore comes in beyond the
                                                                 // counted total and is left out, while the four
                                                                 // counted pictures are written as planned.
                                                                 if (row == 0) {
                                                                   EXPECT_EQ(session.Add(P(4)), 1);
                                                                 }
                                                                 return true;
                                                               };
                                                             },
                                                         .counted = 4,
                                                         .written = 4,
                                                         .leftOut = P(4),
                                                         .kept = {P(3)},
                                                         .firstSlot = 3},
                                           RowChangeCase{.name = "AlbumThatGrewDuringTheBuild",
                                                         .albumOf = {P(0), P(1), P(2)},
                                                         .inputs = {"three.gba", P(3)},
                                                         .change =
                                                             [](ListSession& session) {
                                                               // The album is counted with 3 pictures and then
                                                               // replaced by one with 5. Neither five nor the first
                                                               // three may be taken, as the row no longer matches
                                                               // its count; the whole row goes, and p3 moves to
                                                               // slot 0.
                                                               session.progress.goOn = [&session](int row) {
                                                                 if (row == 0)
                                                                   WriteFileBytes("three.gba",
                                                                                  MakeAlbumBytes(session.viewer, 5));
                                                                 return true;
                                                               };
                                                             },
                                                         .counted = 4,
                                                         .written = 1,
                                                         .leftOut = "three.gba",
                                                         .kept = {P(3)}},
                                           // Another program writing it, a failing disk.
                                           RowChangeCase{.name = "AlbumCutShortWhilePicturesAreCopied",
                                                         .albumOf = {P(2), P(3), P(4)},
                                                         .inputs = {P(0), "three.gba", P(1)},
                                                         .change = CutShortAt("Transfering Pictures"),
                                                         .counted = 5,
                                                         .written = 2,
                                                         .leftOut = "three.gba",
                                                         .kept = {P(0), P(1)}},
                                           RowChangeCase{.name = "AlbumCutShortWhileThumbsAreCopied",
                                                         .albumOf = {P(2), P(3), P(4)},
                                                         .inputs = {P(0), "three.gba", P(1)},
                                                         .change = CutShortAt("Transfering Thumbs"),
                                                         .counted = 5,
                                                         .written = 2,
                                                         .leftOut = "three.gba",
                                                         .kept = {P(0), P(1)}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(AlbumBuildTest, TotalAboveCapacityIsRefusedAndNothingWritten) {
  ListSession session(viewer_);
  for (int i : {0, 1, 2}) ASSERT_EQ(session.Add(Picture(i)), 1);
  const std::vector<std::string> before = FolderNames(".");

  // Three pictures against a limit of 2. The refusal has to come before anything starts: one
  // warning and no question, no file in the folder, and not even a "begin" in the log.
  const album::BuildReport refused = session.Build("out.gba", 2);
  EXPECT_EQ(refused.outcome, album::BuildOutcome::OverCapacity);
  ASSERT_EQ(session.prompter.messages.size(), 1u);
  EXPECT_FALSE(session.prompter.messages[0].question);
  // The two escapes are one character in UTF-8. The second ends before the p because p is not a
  // hexadecimal digit; a letter from a to f in that place would be read as part of it.
  EXPECT_EQ(session.prompter.messages[0].caption, "Too many \xC2\xA8pictures");
  EXPECT_EQ(session.prompter.messages[0].text, "Maximum Album Size of 2 Pictures");
  EXPECT_EQ(FolderNames("."), before);
  EXPECT_TRUE(session.progress.log.empty());

  // The same session again with a limit equal to the total: the limit is inclusive, and a refused
  // build leaves the list fit for another try.
  const album::BuildReport accepted = session.Build("out.gba", 3);
  EXPECT_TRUE(accepted.ok());
  EXPECT_EQ(AlbumFile::Read("out.gba", kPadded).Count(), 3);
}

TEST_F(AlbumBuildTest, StoppedBuildLeavesNoTemporaryFileAndTheDestinationAsItWas) {
  for (const bool destinationExists : {false, true}) {
    SCOPED_TRACE(destinationExists);
    const Bytes old = {'o', 'l', 'd'};
    if (destinationExists) WriteFileBytes("out.gba", old);
    ListSession session(viewer_);
    for (int i : {0, 1, 2}) ASSERT_EQ(session.Add(Picture(i)), 1);
    // Yes while no row is done, no from then on. One row is therefore converted into the temporary
    // file before the stop, so there is real output to throw away.
    session.progress.goOn = [](int row) { return row < 1; };

    const album::BuildReport report = session.Build("out.gba");
    EXPECT_EQ(report.outcome, album::BuildOutcome::Stopped);
    EXPECT_EQ(session.progress.rowsDone, 1);
    // A stopped build must still close its progress display, or a window would be left with an
    // open bar.
    EXPECT_EQ(session.progress.log.back(), "end");
    EXPECT_EQ(TemporaryFilesLeft("."), std::vector<std::string>{});
    EXPECT_EQ(fs::exists("out.gba"), destinationExists);
    if (destinationExists) {
      EXPECT_EQ(ReadFileBytes("out.gba"), old);
    }
  }
}

TEST_F(AlbumBuildTest, WriteFailureOfTheTemporaryFileKeepsTheOldAlbum) {
  const Bytes old = MakeAlbumBytes(viewer_, 1);
  WriteFileBytes("out.gba", old);
  const std::vector<std::string> before = FolderNames(".");

  // A file size limit stops every writer, root included; run the build in a child that has one.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit on every path. If it returned into the test runner, it would
  // run the fixture's destructor and delete the folder that the parent still has to look at.
  if (child == 0) {
    // By default the signal for passing the size limit kills the process. With it ignored, the
    // write fails with an error instead, which is what the build is meant to handle.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit, in bytes for a single file. It is set after the fork, so the parent and
    // the other tests keep theirs.
    const rlimit limit{60000, 60000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ListSession session(viewer_);
    for (int i : {0, 1, 2})
      if (session.Add(Picture(i)) != 1) ::_exit(100);
    // The outcome travels back as the exit status, which has room for 8 bits. The 100 above marks
    // a failed Add, so it is not taken for an outcome.
    const album::BuildReport report = session.Build("out.gba");
    ::_exit(static_cast<int>(report.outcome));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // The limit also bounds the memory file the picture reader hands the pixels back in: the
  // build stops at the first picture for want of it, or later at writing the album.
  EXPECT_TRUE(WEXITSTATUS(status) == static_cast<int>(album::BuildOutcome::WriteFailed) ||
              WEXITSTATUS(status) == static_cast<int>(album::BuildOutcome::ResourceExhausted))
      << WEXITSTATUS(status);
  // The old album and the list of names together show that the failed temporary file was removed
  // and never took the destination's place.
  EXPECT_EQ(ReadFileBytes("out.gba"), old);
  EXPECT_EQ(FolderNames("."), before);
}

TEST_F(AlbumBuildTest, DestinationThatCannotBeWrittenFailsBeforeAnyPictureIsConverted) {
  fs::create_directory("taken");
  WriteFileBytes("taken/keep.txt", {'k'});
  WriteFileBytes("plain-file", {'f'});
  fs::create_directory("read-only");
  // Without the write bit the folder can be entered and listed, but no file can be made in it.
  fs::permissions("read-only", fs::perms::owner_read | fs::perms::owner_exec);
  fs::create_symlink("taken", "link-to-folder");
  struct Case {
    const char* destination;
    const char* why;
  };
  const Case cases[] = {
      {"taken", "Is a directory"},
      {"link-to-folder", "Is a directory"},
      {"plain-file/out.gba", "Not a directory"},
      {"no-such-folder/out.gba", "No such file or directory"},
      {"/proc/out.gba", ""},
      {"/dev/null", "not a regular file"},
      {"read-only/out.gba", "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    const std::vector<std::string> before = FolderNames(".");
    // In a child that meets permission bits, as a person does, even when the tests run as root.
    const ChildEnd end = RunInChild([&] {
      if (!LoseFileAccessOverride()) return 101;
      ListSession session(viewer_);
      if (session.Add(Picture(0)) != 1) return 100;
      const album::BuildReport report = session.Build(c.destination);
      const std::string text = album::DescribeBuild(report);
      if (report.outcome != album::BuildOutcome::TemporaryFileFailed) return 1;
      if (text.find(c.destination) == std::string::npos || text.find(c.why) == std::string::npos) return 2;
      if (!session.progress.log.empty()) return 3;  // not begun, nothing converted
      return 0;
    });
    EXPECT_EQ(end, ChildEnd{0});
    EXPECT_EQ(FolderNames("."), before);
  }
  // After all cases, the folder, the file and the read-only folder that stood in the way must hold
  // exactly what they held before.
  EXPECT_EQ(FolderNames("taken"), std::vector<std::string>{"keep.txt"});
  EXPECT_EQ(ReadFileBytes("plain-file"), Bytes{'f'});
  EXPECT_TRUE(fs::is_empty("read-only"));
}

// A person's own files and links, even under the names of the build's temporary files, are
// never written, followed or removed.
TEST_F(AlbumBuildTest, FilesAndLinksNamedLikeTemporaryFilesAreLeftAlone) {
  // Made absolute because the working directory moves into a case folder below, and a link there
  // has to go on leading to this file.
  const fs::path victim = fs::absolute("victim.txt");
  WriteFileBytes(victim, {'v'});
  // The beginning of the temporary names used by this process for out.gba; a number from 0 on and
  // ".part" follow. With 0 and 1 both taken by links, the build has to manage without either name.
  const std::string ours = ".out.gba." + std::to_string(::getpid());
  struct Planted {
    std::string name;
    std::string linkTo;  // empty: a file of the person's
  };
  // The second link of the last case leads to nothing. Opening it for writing in the ordinary way
  // would create its target in the case folder, which is why made-through-a-link must not exist
  // afterwards.
  const std::vector<std::vector<Planted>> cases = {
      {{"TMP_ALBUM.$$$", ""}},
      {{"TMP_ALBUM.$$$", victim.string()}},
      {{ours + ".0.part", victim.string()}, {ours + ".1.part", "made-through-a-link"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].front().name + " -> " + cases[i].front().linkTo);
    const fs::path folder = fs::absolute("case" + std::to_string(i));
    fs::create_directory(folder);
    for (const Planted& p : cases[i]) {
      if (p.linkTo.empty())
        WriteFileBytes(folder / p.name, {'m', 'i', 'n', 'e'});
      else
        fs::create_symlink(p.linkTo, folder / p.name);
    }
    ListSession session(viewer_);
    // The path is absolute so that the row still finds its picture after the change of folder on
    // the next line.
    ASSERT_EQ(session.Add(fs::absolute(Picture(0))), 1);
    fs::current_path(folder);  // the working directory, and the destination's folder
    const album::BuildReport report = session.Build("out.gba");
    // Moved back before the first assertion, so that relative paths mean the fixture's folder
    // again for the rest of this pass and for the next.
    fs::current_path(folder_.path());
    ASSERT_TRUE(report.ok()) << album::DescribeBuild(report);

    EXPECT_EQ(AlbumFile::Read(folder / "out.gba", kPadded).Count(), 1);
    EXPECT_EQ(ReadFileBytes(victim), Bytes{'v'});
    EXPECT_FALSE(fs::exists(folder / "made-through-a-link"));
    for (const Planted& p : cases[i]) {
      if (p.linkTo.empty()) {
        EXPECT_EQ(ReadFileBytes(folder / p.name), (Bytes{'m', 'i', 'n', 'e'}));
      } else {
        // Looks at the link itself and where it leads. Reading through it would not tell a link
        // that was left alone from one replaced by a file with the same contents.
        ASSERT_TRUE(fs::is_symlink(folder / p.name)) << p.name;
        EXPECT_EQ(fs::read_symlink(folder / p.name), p.linkTo);
      }
    }
  }
}

// A link chosen as the destination stays a link: the file it leads to is replaced, in that
// file's own folder.
TEST_F(AlbumBuildTest, SymlinkedDestinationReplacesTheFileItLeadsTo) {
  fs::create_directories("albums/kept");
  fs::create_directory("links");
  struct Case {
    const char* link;
    std::string linkTo;
    const char* target;
    bool targetExists;  // a link to nothing makes no file where it points
  };
  // Relative targets are resolved from the folder of the link, hence the leading "..". The order
  // matters: to-link.gba leads to relative.gba, which the first case makes, so the third goes
  // through two links to reach a.gba.
  const Case cases[] = {
      {"links/relative.gba", "../albums/kept/a.gba", "albums/kept/a.gba", true},
      {"links/absolute.gba", fs::absolute("albums/kept/b.gba").string(), "albums/kept/b.gba", true},
      {"links/to-link.gba", "relative.gba", "albums/kept/a.gba", true},
      {"links/dangling.gba", "../albums/new.gba", "albums/new.gba", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    if (c.targetExists) {
      // Written anew in each pass, so the third case starts from old contents and not from the
      // album that the first case left in a.gba.
      WriteFileBytes(c.target, {'o', 'l', 'd'});
      fs::permissions(c.target, fs::perms::owner_read | fs::perms::owner_write);
    }
    fs::create_symlink(c.linkTo, c.link);
    if (!c.targetExists) {
      ListSession session(viewer_);
      ASSERT_EQ(session.Add(Picture(1)), 1);
      const album::BuildReport report = session.Build(c.link);
      EXPECT_EQ(report.outcome, album::BuildOutcome::TemporaryFileFailed);
      EXPECT_NE(album::DescribeBuild(report).find("a link to a file that does not exist"), std::string::npos);
      // symlink_status does not follow links, so this is false just when nothing at all stands
      // under that name, a dangling link included.
      EXPECT_FALSE(fs::exists(fs::symlink_status(c.target)));
      EXPECT_EQ(TemporaryFilesLeft("albums"), std::vector<std::string>{});
      continue;
    }
    BuildOf({Picture(1), Picture(2)}, c.link);

    ASSERT_TRUE(fs::is_symlink(c.link));
    EXPECT_EQ(fs::read_symlink(c.link), c.linkTo);
    const AlbumFile album = AlbumFile::Read(c.target, kPadded);
    EXPECT_EQ(album.Count(), 2);
    ExpectPictures(album, {Picture(1), Picture(2)});
    if (c.targetExists) {
      EXPECT_EQ(fs::status(c.target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
    // Both the folder of the link and that of the target are searched, because a temporary file
    // could have been left behind in either.
    for (const char* folder : {"links", "albums", "albums/kept"})
      EXPECT_EQ(TemporaryFilesLeft(folder), std::vector<std::string>{}) << folder;
  }
}

// A process id tells nothing of a writer (it may be another PID namespace's, or reused): the
// lock a live writer holds does (see ReplacementFileTest), so an unlocked leftover goes
// whichever id its name holds.
TEST_F(AlbumBuildTest, StaleTemporaryFilesOfTheDestinationThatNoWriterHoldsAreRemoved) {
  const std::string dead = std::to_string(DeadProcessId());
  // The parent process is certainly running while the test runs, yet it holds no lock on the file
  // named after it. A cleanup that went by process ids would keep that file.
  const std::string alive = std::to_string(::getppid());
  const std::vector<std::string> removed = {".out.gba." + dead + ".0.part", ".out.gba." + alive + ".0.part"};
  // Each name misses the pattern in a single place: another destination, a letter where the number
  // belongs, no leading dot, and something after ".part". The cleanup has to match the whole name.
  const std::vector<std::string> kept = {
      ".other.gba." + dead + ".0.part",  // another destination's
      ".out.gba." + dead + ".x.part",    // not a name the build gives
      "out.gba." + dead + ".0.part",
      ".out.gba." + dead + ".0.part.keep",
  };
  for (const std::string& name : kept) WriteFileBytes(name, {'k'});
  for (const std::string& name : removed) WriteFileBytes(name, {'s', 't', 'a', 'l', 'e'});

  BuildOf({Picture(0)}, "out.gba");
  for (const std::string& name : removed) EXPECT_FALSE(fs::exists(name)) << name;
  for (const std::string& name : kept) EXPECT_EQ(ReadFileBytes(name), Bytes{'k'}) << name;
}

TEST_F(AlbumBuildTest, ReadOnlyWorkingDirectoryBuilds) {
  // Made while the folder can still be written to. The album goes in here, so a build that put any
  // helper file into the working directory would fail.
  fs::create_directory("albums");
  const std::string picture = fs::absolute(Picture(0)).string();
  fs::permissions(folder_.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const ChildEnd end = RunInChild([&] {
    if (!LoseFileAccessOverride()) return 101;
    if (::access(".", W_OK) == 0) return 102;  // the folder must really be read-only here
    ListSession session(viewer_);
    if (session.Add(picture) != 1) return 100;
    return session.Build("albums/out.gba").ok() ? 0 : 1;
  });
  // Has to be undone for the cleanup: the destructor of the temporary folder adds permissions to
  // what is below the folder, not to the folder itself, and without write permission there its
  // entries cannot be removed.
  fs::permissions(folder_.path(), fs::perms::owner_all);
  EXPECT_EQ(end, ChildEnd{0});
  EXPECT_EQ(AlbumFile::Read("albums/out.gba", kPadded).Count(), 1);
}

// The file a replacement is written into: fresh, private, never a planted link's target.
TEST(ReplacementFileTest, WritesAFreshPrivateFileAndReplacesOnlyOnCommit) {
  const TemporaryWorkingDirectory folder;
  WriteFileBytes("victim.txt", {'v'});
  // Both ways of making the temporary file have to keep the same promises. Just the named one has
  // a path to inspect, so the checks on temporaryPath() depend on the naming.
  for (const album::TemporaryNaming naming :
       {album::TemporaryNaming::UnnamedWhereOffered, album::TemporaryNaming::AlwaysNamed}) {
    SCOPED_TRACE(static_cast<int>(naming));
    WriteFileBytes("out.gba", {'o', 'l', 'd'});
    fs::permissions("out.gba", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string ours = ".out.gba." + std::to_string(::getpid());
    // Takes the first name the writer would try. The writer has to move on to number 1 and leave
    // the link alone, not open it and write into victim.txt.
    fs::create_symlink("victim.txt", ours + ".0.part");

    {
      album::ReplacementFile file;
      // Open, Truncate and Commit give back an error code, which is false on success; that is why
      // success is asserted with ASSERT_FALSE.
      ASSERT_FALSE(file.Open("out.gba", naming));
      if (naming == album::TemporaryNaming::AlwaysNamed) {
        ASSERT_FALSE(file.temporaryPath().empty());
        EXPECT_EQ(file.temporaryPath().filename(), ours + ".1.part");
        EXPECT_FALSE(fs::is_symlink(file.temporaryPath()));
        EXPECT_EQ(fs::status(file.temporaryPath()).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
      }
      // The block ends without a Commit, so the destructor has to drop the text. The old file
      // stays, and the planted link is the one ".part" name left.
      file.stream() << "discarded";
    }
    EXPECT_EQ(ReadFileBytes("out.gba"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(TemporaryFilesLeft("."), std::vector<std::string>{ours + ".0.part"});

    album::ReplacementFile file;
    ASSERT_FALSE(file.Open("out.gba", naming));
    file.stream() << "new album, longer than it will be";
    // The first 9 bytes are "new album"; the rest must not reach the destination. A build needs
    // this when it writes fewer pictures than it counted.
    ASSERT_FALSE(file.Truncate(9));
    ASSERT_FALSE(file.Commit());
    EXPECT_EQ(ReadFileBytes("out.gba"), (Bytes{'n', 'e', 'w', ' ', 'a', 'l', 'b', 'u', 'm'}));
    EXPECT_EQ(fs::status("out.gba").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(ReadFileBytes("victim.txt"), Bytes{'v'});
    EXPECT_EQ(TemporaryFilesLeft("."), std::vector<std::string>{ours + ".0.part"});
    // The next pass plants the same link again, and create_symlink fails on a name that exists.
    fs::remove(ours + ".0.part");
  }
}

// Leftovers of earlier writers go only when they are surely ours and dead: a regular file of
// this user, of exactly the shape the writer makes, that no live writer holds locked. The ids
// in the names are of a process gone, as a writer in another PID namespace looks from here.
TEST(ReplacementFileTest, CleanupRemovesOnlyOurOwnLeftoversNoLiveWriterHolds) {
  const TemporaryWorkingDirectory folder;
  const std::string dead = std::to_string(DeadProcessId());
  const std::string stale = ".out.gba." + dead + ".0.part";
  const bool root = ::geteuid() == 0;
  struct Case {
    std::string name;
    std::function<void(const std::string&)> make;
    bool removed;
  };
  const auto plain = [](const std::string& name) { WriteFileBytes(name, {'p'}); };
  // The first two have exactly the shape a writer makes, with a number of one digit and of two.
  // Each of the others differs in one respect: an id or number written another way, a missing or
  // extra part, another destination, or something that is not a regular file.
  std::vector<Case> cases{
      {stale, plain, true},
      {".out.gba." + dead + ".17.part", plain, true},
      {".out.gba.0" + dead + ".0.part", plain, false},  // a leading zero: never written so
      {".out.gba." + dead + ".00.part", plain, false},
      {".out.gba." + dead + ".part", plain, false},
      {".out.gba." + dead + ".0.part.keep", plain, false},
      {".out.gba.+" + dead + ".0.part", plain, false},
      {".other.gba." + dead + ".0.part", plain, false},
      {".out.gba." + dead + ".1.part", [](const std::string& name) { ::mkfifo(name.c_str(), 0600); }, false},
      {".out.gba." + dead + ".2.part", [](const std::string& name) { fs::create_directory(name); }, false},
  };
  if (root) {
    // Giving a file away takes root, so this case is added just then. Its name fits the pattern,
    // which leaves the owner as the sole reason to keep it.
    cases.push_back({".out.gba." + dead + ".3.part",
                     [](const std::string& name) {
                       WriteFileBytes(name, {'u'});
                       ASSERT_EQ(::chown(name.c_str(), 54321, 54321), 0);  // another user's private file
                     },
                     false});
  }
  for (const Case& c : cases) c.make(c.name);

  {
    album::ReplacementFile file;
    // Opening is enough to start the cleanup. Nothing is committed, so out.gba itself is not made.
    ASSERT_FALSE(file.Open("out.gba"));
  }
  // symlink_status looks at the entry itself, so the pipe and the folder are seen without being
  // opened.
  for (const Case& c : cases) EXPECT_EQ(fs::exists(fs::symlink_status(c.name)), !c.removed) << c.name;

  // A live writer's file, held by another process, stays; once that process is gone it goes.
  WriteFileBytes(stale, {'l'});
  // The child writes one byte once it holds the lock, and the parent waits for that byte. Without
  // this, the parent could run its cleanup before the lock is taken and remove the file.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    // Read access is enough, as flock works on any open descriptor whatever its mode.
    const int fd = ::open(stale.c_str(), O_RDONLY);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(ready[1], "x", 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char said = 0;
  ASSERT_EQ(::read(ready[0], &said, 1), 1);
  {
    album::ReplacementFile file;
    ASSERT_FALSE(file.Open("out.gba"));
  }
  // The same file name was removed in the first half of the test; the lock held by the child is
  // the one thing that has changed.
  EXPECT_TRUE(fs::exists(stale));
  ::kill(holder, SIGKILL);
  // A lock goes when its holder's descriptors are closed. Waiting for the killed child makes sure
  // of that before the next Open looks at the file.
  WaitForChild(holder);
  ::close(ready[0]);
  ::close(ready[1]);
  {
    album::ReplacementFile file;
    ASSERT_FALSE(file.Open("out.gba"));
  }
  EXPECT_FALSE(fs::exists(stale));
  // Comes last, so every other check has run by now. It marks the test as skipped for people other
  // than root, to show that one case is missing.
  if (!root) GTEST_SKIP() << "another user's leftover needs root to make (chown); that case did not run";
}

// Our own writer's temporary file is locked while it lives, named or not, so that a cleanup
// started by another writer of the same destination leaves it.
TEST(ReplacementFileTest, ATemporaryFileIsLockedWhileItLives) {
  const TemporaryWorkingDirectory folder;
  album::ReplacementFile writer;
  ASSERT_FALSE(writer.Open("out.gba", album::TemporaryNaming::AlwaysNamed));
  const fs::path name = writer.temporaryPath();
  ASSERT_FALSE(name.empty());
  // A second open gets a lock of its own to ask for, so it conflicts with the writer's even within
  // one process. A duplicated descriptor would share the writer's lock and prove nothing.
  const int fd = ::open(name.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // LOCK_NB makes the call fail at once if the file is locked; without it the test would wait for
  // its own writer.
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ::close(fd);
  {
    album::ReplacementFile other;
    ASSERT_FALSE(other.Open("out.gba"));
  }
  EXPECT_TRUE(fs::exists(name));
  // The first writer must still be able to finish after another one has opened and dropped a
  // replacement for the same destination.
  writer.stream() << "whole";
  ASSERT_FALSE(writer.Commit());
  EXPECT_EQ(ReadFileBytes("out.gba"), (Bytes{'w', 'h', 'o', 'l', 'e'}));
}

// A destination name whose temporary name would be too long still gets one (the name is cut
// in it); a name too long for the filesystem itself is refused before anything is written.
TEST(ReplacementFileTest, LongNamesAreCutInTheTemporaryNameOrRefusedAtOnce) {
  const TemporaryWorkingDirectory folder;
  // 255 bytes is the longest name common Linux filesystems take. The dot, process id, number and
  // ".part" of a temporary name do not fit on top of that, so part of the name has to give way.
  const std::string longest(255, 'n');
  for (const album::TemporaryNaming naming :
       {album::TemporaryNaming::UnnamedWhereOffered, album::TemporaryNaming::AlwaysNamed}) {
    SCOPED_TRACE(static_cast<int>(naming));
    album::ReplacementFile file;
    ASSERT_FALSE(file.Open(longest, naming));
    file.stream() << "x";
    ASSERT_FALSE(file.Commit());
    EXPECT_EQ(ReadFileBytes(longest), Bytes{'x'});
  }
  album::ReplacementFile tooLong;
  EXPECT_EQ(tooLong.Open(std::string(256, 'n')), std::errc::filename_too_long);
  // One entry is left after two commits and a refusal: no temporary file, and nothing under a
  // shortened name.
  EXPECT_EQ(FolderNames("."), std::vector<std::string>{longest});
}

// A new file's permissions follow the umask, read from /proc where there is one and without it
// where there is none (a container, a chroot).
TEST(ReplacementFileTest, ANewFileFollowsTheUmaskWithAndWithoutProc) {
  const TemporaryWorkingDirectory folder;
  struct Case {
    bool hideProc;
    mode_t mask;
    fs::perms expected;
  };
  // A new file starts from 0666 and the mask takes bits away: 077 leaves 0600, 022 leaves 0644 and
  // 027 leaves 0640. The cases that need no privileges come first, so they run before any skip.
  const Case cases[] = {
      {false, 077, fs::perms::owner_read | fs::perms::owner_write},
      {false, 022, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read},
      {true, 077, fs::perms::owner_read | fs::perms::owner_write},
      {true, 027, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hideProc) + " " + std::to_string(c.mask));
    // The file of the pass before has to go, since a replacement keeps the permissions of the file
    // it replaces and the mask would then not matter.
    fs::remove("new.gba");
    // Mask and mounts are changed in a child, so neither reaches the test process. The mounts are
    // made private before /proc is taken away; otherwise the unmount could spread to the namespace
    // the child came from.
    const ChildEnd end = RunInChild([&c] {
      // /proc leaves this process's view only: a mount namespace of its own, where it is unmounted.
      if (c.hideProc &&
          (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
           ::umount2("/proc", MNT_DETACH) != 0))
        return 77;
      // Makes sure that /proc is really gone. If it were still there, the case would pass without
      // testing what it is for.
      if (c.hideProc && fs::exists("/proc/self/status")) return 78;
      ::umask(c.mask);
      album::ReplacementFile file;
      if (file.Open("new.gba") || !(file.stream() << "n") || file.Commit()) return 1;
      return 0;
    });
    // A return of 77 means that the child could not set up its namespace, which is a matter of
    // privileges and not of the writer. The skip ends the whole test, with the cases before it
    // already checked.
    if (end == ChildEnd{77}) GTEST_SKIP() << "hiding /proc needs a mount namespace of its own (root)";
    ASSERT_EQ(end, ChildEnd{0});
    EXPECT_EQ(fs::status("new.gba").permissions() & fs::perms::all, c.expected);
  }
}

// Root replacing another user's album in a folder all may write to (sticky, as /tmp) makes a
// file of root's own, with the permissions root's umask gives: never one the other user still
// owns, or may write to because the old file let everyone.
TEST(ReplacementFileTest, RootsReplacementOfAnotherUsersAlbumIsRootsOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root (chown)";
  const TemporaryWorkingDirectory folder;
  fs::create_directory("shared");
  fs::permissions("shared", fs::perms::all | fs::perms::sticky_bit);
  constexpr uid_t kOther = 54321;
  WriteFileBytes("shared/theirs.gba", {'o', 'l', 'd'});
  // The owner and the open mode 0666 are both things the replacement must not take over, although
  // one that replaces the person's own album does keep its mode.
  ASSERT_EQ(::chown("shared/theirs.gba", kOther, kOther), 0);
  ASSERT_EQ(::chmod("shared/theirs.gba", 0666), 0);
  // The mask is set in the child alone. With 022, a new file gets 0666 without the write bits of
  // group and others, which is the 0644 expected below.
  const ChildEnd end = RunInChild([] {
    ::umask(022);
    album::ReplacementFile file;
    if (file.Open("shared/theirs.gba") || !(file.stream() << "new") || file.Commit()) return 1;
    return 0;
  });
  ASSERT_EQ(end, ChildEnd{0});
  struct stat replaced {};
  ASSERT_EQ(::stat("shared/theirs.gba", &replaced), 0);
  EXPECT_EQ(replaced.st_uid, 0u);
  EXPECT_EQ(replaced.st_gid, ::getegid());
  // 07777 takes in the set-user, set-group and sticky bits along with the permissions, so a
  // special bit on the new file would fail here too.
  EXPECT_EQ(replaced.st_mode & 07777, 0644u);
  EXPECT_EQ(ReadFileBytes("shared/theirs.gba"), (Bytes{'n', 'e', 'w'}));
}

TEST_F(AlbumBuildTest, CountingPassTakesAlbumsByTheirStoredCountsAndSkipsMissingFiles) {
  WriteFileBytes("twelve.gba", MakeAlbumBytes(viewer_, 12));
  ListSession session(viewer_);
  for (const std::string& input : {std::string("twelve.gba"), Picture(0), Picture(1)}) ASSERT_EQ(session.Add(input), 1);
  EXPECT_EQ(session.list.totalPictures(), 14);
  fs::remove(Picture(1));
  WriteFileBytes("twelve.gba", MakeAlbumBytes(viewer_, 9));
  // The album now holds 9 and one picture is left, which makes 10. The missing picture adds
  // nothing to this total but keeps its row, so the list's own counter differs: 9 + 1 + 1 = 11.
  EXPECT_EQ(album::CountAlbumPictures(session.list, viewer_), 10);
  EXPECT_EQ(session.rows.EntryAt(0).pictureCount, 9);
  EXPECT_EQ(session.rows.EntryAt(2).pictureCount, 1);  // missing now, left as it was
  // The counter follows the album's new count, so deleting its row later leaves it right.
  EXPECT_EQ(session.list.totalPictures(), 11);
  session.rows.Select(0);
  // Deleting takes the row's current count of 9 from 11 and leaves 2. Had the counter stayed at 14
  // while the row changed to 9, it would now show 5.
  session.list.DeleteSelected();
  EXPECT_EQ(session.list.totalPictures(), 2);
}

TEST_F(AlbumBuildTest, PreviewOfAnAlbumTakesItsNewCountIntoTheCounter) {
  WriteFileBytes("album.gba", MakeAlbumBytes(viewer_, 3));
  ListSession session(viewer_);
  ASSERT_EQ(session.Add("album.gba"), 1);
  WriteFileBytes("album.gba", MakeAlbumBytes(viewer_, 5));
  // A preview reads the album again and finds 5 where the row said 3. Row and counter have to
  // change together, or a later removal of the row would subtract a number that was never added.
  EXPECT_TRUE(session.list.PreparePreview(0));
  EXPECT_EQ(session.rows.EntryAt(0).pictureCount, 5);
  EXPECT_EQ(session.list.totalPictures(), 5);
}

}  // namespace

// What a path is: a picture by content, by extension, or an album for this viewer.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "album/format/AlbumReader.h"
#include "album/picture/PictureFormats.h"
#include "picturelist/PictureEntry.h"
#include "picturelist/PictureProbe.h"
#include "support/TestSupport.h"
#include "tools/ModernEncode.h"
#include "tools/SamplePictures.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// One row of the probe table: how to make a file, and what ProbePictureEntry must return and leave
// in the entry for it. A failed row can be read on its own, because each one builds its file from
// nothing.
struct ProbeCase {
  const char* name;
  // Called inside the test body, not when the table is built, so the file lands in that test's
  // temporary folder. It is given the viewer because an album is accepted only by the viewer it
  // was made with; picture rows ignore the argument.
  std::function<std::string(const album::ViewerImage&)> make;  // writes the file, gives its path
  bool accepted;
  // -1 stands both for an album and for a file that was turned down, so it must be read together
  // with accepted and pictureCount.
  std::int32_t format;
  // 1 for a picture, the album's own count for an album, 0 for a file left out.
  std::int32_t pictureCount;
  // Size as shown, after any orientation tag is applied. Albums are accepted with all three at 0.
  std::int32_t width, height, bpp;
};

std::string Album(const album::ViewerImage& viewer, const char* name, std::int32_t count) {
  WriteFileBytes(name, MakeAlbumBytes(viewer, count));
  return name;
}

// Cuts a valid PNG to its first size bytes. The signature takes 8 bytes and the header chunk 25,
// so 30 stops inside that chunk's checksum, while 400 leaves the header whole and cuts later data.
std::string TruncatedPng(const char* name, std::uintmax_t size) {
  SavePicture(name, 64, 48, 5);
  fs::resize_file(name, size);
  return name;
}

// The default orientation 1 means upright. The bitmap is only borrowed: callers pass .get() of a
// temporary, which lives until the call has returned.
std::string Modern(const char* name, tools::ModernFormat format, FIBITMAP* stored, int orientation = 1) {
  tools::ModernEncoding encoding;
  encoding.format = format;
  encoding.orientation = orientation;
  // Throwing fails the test at once. Otherwise a missing encoder would show up only as a file
  // wrongly turned down, pointing at the probe instead of the set-up.
  if (!tools::SaveModern(name, stored, encoding)) throw std::runtime_error(std::string("cannot encode ") + name);
  return name;
}

// Orientation follows the Exif numbering: 6 and 8 are quarter turns, so width and height swap. A 4
// by 6 block scene is 32 x 48 pixels, and tag 6 makes the expected size 48 x 32.
std::string Jpeg(const char* name, FIBITMAP* stored, int orientation, int flags) {
  SaveJpegWithOrientation(name, stored, orientation, flags);
  return name;
}

class ProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTest, FillsTheEntryAndDecides) {
  // Must come before make() runs and outlive the probe, since the files are written and probed by
  // relative name.
  const TemporaryWorkingDirectory folder;
  const album::ViewerImage viewer = MakeViewer(3000);
  picturelist::PictureEntry entry;
  // The album rows use this same viewer, which is then handed to the probe; the row for another
  // viewer's album builds its own.
  entry.path = GetParam().make(viewer);
  ScriptedPrompter prompter;
  EXPECT_EQ(picturelist::ProbePictureEntry(entry, viewer, prompter), GetParam().accepted);
  EXPECT_EQ(entry.format, GetParam().format);
  EXPECT_EQ(entry.pictureCount, GetParam().pictureCount);
  EXPECT_EQ(entry.width, GetParam().width);
  EXPECT_EQ(entry.height, GetParam().height);
  EXPECT_EQ(entry.bpp, GetParam().bpp);
  // No row here is large enough to need a question, and a file that is turned down is left out
  // without a message.
  EXPECT_TRUE(prompter.messages.empty());
}

// The name field becomes the suffix of the test's name, so it must be unique in the table and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeTest,
    ::testing::Values(
        ProbeCase{"Png", [](const auto&) { return SavePicture("a.png", 64, 48, 1); }, true, FIF_PNG, 1, 64, 48, 24},
        ProbeCase{"Jpeg", [](const auto&) { return SavePicture("holiday.jpg", 30, 50, 1, FIF_JPEG); }, true, FIF_JPEG,
                  1, 30, 50, 24},
        ProbeCase{"ContentBeforeExtension", [](const auto&) { return SavePicture("photo.jpg", 64, 48, 1, FIF_PNG); },
                  true, FIF_PNG, 1, 64, 48, 24},
        ProbeCase{"PictureNamedLikeAnAlbum", [](const auto&) { return SavePicture("photo.gba", 64, 48, 1, FIF_BMP); },
                  true, FIF_BMP, 1, 64, 48, 24},
        ProbeCase{"Album", [](const auto& v) { return Album(v, "old.gba", 3); }, true, -1, 3, 0, 0, 0},
        ProbeCase{"AlbumWithAnyName", [](const auto& v) { return Album(v, "old-album", 2); }, true, -1, 2, 0, 0, 0},
        // Its extension sends it the picture way; it does not decode and is not tried as an album.
        ProbeCase{"AlbumNamedLikeAPicture", [](const auto& v) { return Album(v, "old.jpg", 3); }, false, -1, 0, 0, 0,
                  0},
        ProbeCase{"AlbumOfAnotherViewer",
                  [](const auto&) { return Album(MakeViewer(MakeNoiseBytes(3000, 99)), "other.gba", 3); }, false, -1, 0,
                  0, 0, 0},
        ProbeCase{"DamagedAlbum",
                  [](const auto& v) {
                    Bytes bytes = MakeAlbumBytes(v, 3);
                    // One byte short is enough: the album must be turned down as a whole, not
                    // accepted with fewer pictures.
                    bytes.resize(bytes.size() - 1);
                    WriteFileBytes("short.gba", bytes);
                    return std::string("short.gba");
                  },
                  false, -1, 0, 0, 0, 0},
        ProbeCase{"RecognisedButHeaderUnreadable", [](const auto&) { return TruncatedPng("cut.gba", 30); }, false, -1,
                  0, 0, 0, 0},
        // Only the header is read: the missing rest is the build's to report.
        ProbeCase{"TruncatedAfterItsHeader", [](const auto&) { return TruncatedPng("half.png", 400); }, true, FIF_PNG,
                  1, 64, 48, 24},
        // Stored 30 x 50, shown turned a quarter: its size is that of the upright picture.
        ProbeCase{"JpegTurnedByItsTag",
                  [](const auto&) { return Jpeg("turned.jpg", MakeBlockScene(4, 6).get(), 6, JPEG_DEFAULT); }, true,
                  FIF_JPEG, 1, 48, 32, 24},
        // By content whatever the name; stored 30 x 50, shown turned a quarter.
        ProbeCase{
            "HeicNamedJpeg",
            [](const auto&) { return Modern("phone.jpg", tools::ModernFormat::Heic, MakeBlockScene(4, 6).get()); },
            true, album::kHeicFormat, 1, 32, 48, 24},
        ProbeCase{
            "AvifTurned",
            [](const auto&) { return Modern("web.avif", tools::ModernFormat::Avif, MakeBlockScene(4, 6).get(), 6); },
            true, album::kAvifFormat, 1, 48, 32, 24},
        ProbeCase{
            "JxlTurned",
            [](const auto&) { return Modern("cam.jxl", tools::ModernFormat::Jxl, MakeBlockScene(4, 6).get(), 8); },
            true, album::kJxlFormat, 1, 48, 32, 24},
        ProbeCase{"ProgressiveJpeg",
                  [](const auto&) { return Jpeg("prog.jpg", MakeBlockScene(5, 3).get(), 0, JPEG_PROGRESSIVE); }, true,
                  FIF_JPEG, 1, 40, 24, 24},
        ProbeCase{"GreyJpeg",
                  [](const auto&) {
                    // The conversion returns a new bitmap, so it needs an owner that lasts until
                    // the file is saved. The 24 x 16 scene with tag 8 is shown as 16 x 24, and
                    // stays at 8 bpp.
                    const album::FreeImageBitmap grey(FreeImage_ConvertToGreyscale(MakeBlockScene(3, 2).get()));
                    return Jpeg("grey.jpg", grey.get(), 8, JPEG_DEFAULT);
                  },
                  true, FIF_JPEG, 1, 16, 24, 8},
        ProbeCase{"LoadsButHasNoColours",
                  [](const auto&) {
                    // 16-bit grey samples are not FreeImage's standard bitmap type, yet the probe
                    // accepts the file and reports its real depth of 16.
                    const album::FreeImageBitmap grey(FreeImage_AllocateT(FIT_UINT16, 20, 10));
                    FreeImage_Save(FIF_PNG, grey.get(), "grey16.png", 0);
                    return std::string("grey16.png");
                  },
                  true, FIF_PNG, 1, 20, 10, 16},
        ProbeCase{"Text",
                  [](const auto&) {
                    // Neither the content nor the extension belongs to a picture, and the bytes
                    // are no album of this viewer either.
                    WriteFileBytes("notes.txt", Bytes(2000, 'x'));
                    return std::string("notes.txt");
                  },
                  false, -1, 0, 0, 0, 0},
        // Found by fuzzing: FreeImage's DDS reader asks for petabytes for this header; the
        // failed allocation must leave the file out, not end the program.
        ProbeCase{"ImpossibleSizeInItsHeader",
                  [](const auto&) {
                    WriteFileBytes(
                        "claims.dds",
                        Bytes{0x00, 0xb2, 0xd1, 0xf0, 0x21, 0x40, 0x5f, 0x7e, 0x9d, 0xbc, 0xdb, 0xfa, 0x1e, 0x3d,
                              0x5c, 0x7b, 0x9a, 0xb9, 0xd8, 0xf7, 0x1b, 0x3a, 0x59, 0x78, 0x97, 0xb6, 0xd5, 0xf4,
                              0x18, 0x37, 0x6e, 0x8d, 0xac, 0xcb, 0xea, 0x0e, 0x2d, 0x4c, 0x6b, 0x8a, 0xa9, 0x3a,
                              0x59, 0x78, 0x97, 0xb6, 0xd5, 0xf4, 0x18, 0x37, 0x6e, 0x8d, 0xac, 0xcb, 0xea, 0x0e,
                              0x2d, 0x4c, 0x6b, 0x8a, 0xa9, 0xc8, 0xe7, 0x0b, 0x2a, 0x49, 0x68, 0x87, 0xa6, 0xc5,
                              0x6f, 0x6c, 0x6c, 0x65, 0x69, 0x49, 0x68, 0x87, 0xa6, 0xc5, 0xe4});
                    return std::string("claims.dds");
                  },
                  false, -1, 0, 0, 0, 0},
        ProbeCase{"Missing", [](const auto&) { return std::string("nothing-here.gba"); }, false, -1, 0, 0, 0, 0},
        // Opening a pipe would wait for a writer that never comes.
        ProbeCase{"NamedPipe",
                  [](const auto&) {
                    ::mkfifo("pipe.jpg", 0600);
                    // The name looks like a picture's, so a name alone must not be enough to have
                    // the path opened; a probe that did so would hang the whole test run.
                    return std::string("pipe.jpg");
                  },
                  false, -1, 0, 0, 0, 0},
        ProbeCase{"Folder",
                  [](const auto&) {
                    // A folder with an album's extension: it exists, but has no content to read,
                    // and must be turned down like a missing file.
                    fs::create_directory("folder.gba");
                    return std::string("folder.gba");
                  },
                  false, -1, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ProbeCase>& param) { return std::string(param.param.name); });

TEST(Probe, FileFreeImageRecognisesButCannotDecodeIsNeverTriedAsAnAlbum) {
  const TemporaryWorkingDirectory folder;
  // A viewer that happens to begin like a PNG file: its albums look like PNG files by content.
  Bytes viewerBytes = MakeViewerBytes(3000);
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Overwrites the first 8 of the 3000 bytes. This has to happen before the viewer and the album
  // are made, so that both carry the same altered start.
  std::copy(std::begin(signature), std::end(signature), viewerBytes.begin());
  const album::ViewerImage viewer = MakeViewer(viewerBytes);
  WriteFileBytes("album.gba", MakeAlbumBytes(viewer, 2));
  // These two checks prove the set-up: FreeImage takes the file for a PNG, and the album reader
  // accepts it for this viewer. Without both, the refusal below would say nothing about which way
  // was chosen.
  ASSERT_EQ(FreeImage_GetFileType("album.gba", 0), FIF_PNG);
  ASSERT_TRUE(album::ReadAlbumInfo(fs::path("album.gba"), viewer));

  picturelist::PictureEntry entry;
  entry.path = "album.gba";
  ScriptedPrompter prompter;
  // Recognition by content settles the way. When decoding then fails, there is no second try as an
  // album, though that try would have succeeded.
  EXPECT_FALSE(picturelist::ProbePictureEntry(entry, viewer, prompter));
  EXPECT_EQ(entry.pictureCount, 0);
}

TEST(Probe, DecompressionBombIsAskedAboutFromItsHeaderWithoutDecoding) {
  const TemporaryWorkingDirectory folder;
  // 778 bytes that would take about 11 GB once decoded.
  const Bytes bomb = tools::OversizedPngHeader(60000, 60000);
  ASSERT_EQ(bomb.size(), 778u);
  WriteFileBytes("bomb.png", bomb);
  const album::ViewerImage viewer = MakeViewer(3000);

  // Probed in a child, whose peak memory is its own.
  int channel[2];
  // The pipe must exist before the fork so that both processes hold its ends.
  ASSERT_EQ(::pipe(channel), 0);
  // The peak reported by getrusage never goes down, so in the parent an earlier test's larger peak
  // could hide what this probe takes.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    // ExaminePath takes no prompter: it only reports what it found, so the child has no question
    // to answer.
    const picturelist::ExaminedPicture examined = picturelist::ExaminePath("bomb.png", viewer);
    ::getrusage(RUSAGE_SELF, &after);
    // Four plain longs can cross the pipe as raw bytes because both ends are the same program.
    // They also fit easily in the pipe's buffer, so the child does not wait for the parent to
    // read.
    const long report[4] = {static_cast<long>(examined.status), examined.entry.width, examined.entry.height,
                            after.ru_maxrss - before.ru_maxrss};
    // The child leaves through _exit, which skips destructors and the test framework's own ending;
    // a normal return would run the folder's clean-up in the child and carry on with the remaining
    // tests.
    const bool written = ::write(channel[1], report, sizeof report) == static_cast<ssize_t>(sizeof report);
    ::_exit(written ? 0 : 1);
  }
  ::close(channel[1]);
  long report[4] = {};
  // The parent has closed its own write end by now. If the child dies before reporting, read
  // therefore returns 0 instead of waiting for ever.
  const auto got = ::read(channel[0], report, sizeof report);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Checked only after waitpid, so a failure here does not leave the child unreaped. The report's
  // values mean nothing unless all of it arrived.
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof report));
  EXPECT_EQ(report[0], static_cast<long>(album::PictureFileStatus::Read));  // large: by its size, below
  EXPECT_EQ(report[1], 60000);
  EXPECT_EQ(report[2], 60000);
  // Linux gives ru_maxrss in kilobytes, so the limit is 50 MB. Decoding at 3 bytes a pixel would
  // need 60000 x 60000 x 3 = 10.8 billion bytes.
  EXPECT_LT(report[3], 50 * 1024) << "kilobytes taken by probing";  // a decode would take gigabytes
}

// Sizes on either side of the limit, with whether the user is asked about them.
struct LargeCase {
  int width, height, bpp;
  bool asks;
};

class LargePictureTest : public ::testing::TestWithParam<LargeCase> {};

// The limit is on each side, not on the area, and 8192 itself is still within it: 8192 x 8192
// passes unasked, while 8193 x 10, with far fewer pixels, asks. At 1 bpp the largest bitmap here
// takes only 8 MB.
TEST_P(LargePictureTest, AsksBeforeTakingAPictureAbove8192) {
  const TemporaryWorkingDirectory folder;
  const LargeCase& c = GetParam();
  const album::FreeImageBitmap bitmap(FreeImage_Allocate(c.width, c.height, c.bpp));
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap.get(), "large.png", 0));
  const album::ViewerImage viewer = MakeViewer(3000);

  // Both answers are tried even where no question is expected: there, a scripted "no" must not
  // change the result.
  for (const bool answer : {true, false}) {
    // A new entry and prompter for each answer, so neither filled fields nor recorded messages
    // carry over from the first round.
    picturelist::PictureEntry entry;
    entry.path = fs::absolute("large.png").string();
    ScriptedPrompter prompter;
    prompter.answers = {answer};
    // Without a question the picture is always taken; with one, the answer decides. For 8193 x 10,
    // true gives true and false gives false.
    EXPECT_EQ(picturelist::ProbePictureEntry(entry, viewer, prompter), answer || !c.asks);
    EXPECT_EQ(entry.width, c.width);  // filled whatever the answer
    EXPECT_EQ(entry.height, c.height);
    EXPECT_EQ(entry.bpp, c.bpp);
    if (!c.asks) {
      EXPECT_TRUE(prompter.messages.empty());
      continue;
    }
    // An ASSERT, because the lines below index messages[0], which must exist.
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].question);
    EXPECT_EQ(prompter.messages[0].caption, "Large Picture");
    // For the second case the last part reads "(8193 x 10 8 bpp)", followed by the question on its
    // own line.
    EXPECT_EQ(prompter.messages[0].text, "Picture " + entry.path.string() + "\nis very Large (" +
                                             std::to_string(c.width) + " x " + std::to_string(c.height) + " " +
                                             std::to_string(c.bpp) + " bpp)\nLoad It Anyway ?");
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargePictureTest,
                         ::testing::Values(LargeCase{8192, 8192, 1, false}, LargeCase{8193, 10, 8, true},
                                           LargeCase{10, 8193, 8, true}),
                         [](const auto& param) {
                           // Named by size alone, as in W8193H10, so two cases of equal size and
                           // different depth would clash.
                           return "W" + std::to_string(param.param.width) + "H" + std::to_string(param.param.height);
                         });

TEST(TypeText, NamesEachKnownFormat) {
  // PCX and HDR stand for formats without a text of their own: both get the general "Picture
  // File".
  const std::pair<std::int32_t, const char*> known[] = {{-1, "Zelvik Album"},
                                                        {FIF_BMP, "Windows BMP"},
                                                        {FIF_ICO, "Icon"},
                                                        {FIF_JPEG, "Jpeg"},
                                                        {FIF_PNG, "PNG"},
                                                        {FIF_TARGA, "Targa"},
                                                        {FIF_TIFF, "Tiff"},
                                                        {FIF_PSD, "PhotoShop"},
                                                        {FIF_DDS, "DirectX Surface"},
                                                        {FIF_GIF, "Gif"},
                                                        {FIF_PCX, "Picture File"},
                                                        {FIF_HDR, "Picture File"},
                                                        {album::kHeicFormat, "HEIC"},
                                                        {album::kAvifFormat, "AVIF"},
                                                        {album::kJxlFormat, "JPEG XL"}};
  // Compares the characters, not the pointers; the format number is printed to tell which row
  // failed.
  for (const auto& [format, text] : known) EXPECT_STREQ(picturelist::TypeText(format), text) << format;
  // The table above uses FreeImage's names and would still pass if their values changed. These
  // lines pin the numbers themselves.
  EXPECT_EQ(FIF_JPEG, 2);
  EXPECT_EQ(FIF_PNG, 13);
  EXPECT_EQ(FIF_GIF, 25);
}

TEST(RowText, FileNameInCapitals) {
  EXPECT_EQ(picturelist::RowText("/home/ana/Pictures/holiday.jpg"), "HOLIDAY.JPG");
  EXPECT_EQ(picturelist::RowText("plain.png"), "PLAIN.PNG");
  // Capitals must go beyond ASCII: the two-byte UTF-8 letter C3 A9 becomes C3 89, which a
  // byte-by-byte ASCII conversion would leave alone. In the literals, a hex escape runs on over
  // any hex digit, and ends here only because t, T and the dot are not hex digits.
  EXPECT_EQ(picturelist::RowText("/fotos/\xC3\xA9t\xC3\xA9.png"), "\xC3\x89T\xC3\x89.PNG");  // été
}

}  // namespace

// The zelvik-album program as people run it: exit statuses, messages and the files it writes.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <ctime>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <regex>
#include <sstream>
#include <thread>

#include "album/base/ByteOrder.h"
#include "album/base/ProjectInfo.h"
#include "album/base/TextFormat.h"
#include "album/convert/PictureConversion.h"
#include "album/files/FileReplace.h"
#include "album/format/AlbumLayout.h"
#include "album/format/AlbumPictures.h"
#include "cli/InterruptCleanup.h"
#include "support/ExifBytes.h"
#include "support/TestSupport.h"
#include "tools/HostilePictures.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Starts zelvik-album with the arguments in the working directory, input on its stdin. inChild
// runs in the child just before the program starts (limits, another user).
StartedProgram StartZelvik(const std::vector<std::string>& args, const std::function<void()>& inChild = {},
                           const std::string& input = {}, const std::string& program = ZELVIK_ALBUM_PROGRAM) {
  // The program's own path goes first as argv[0] and the caller's arguments follow it, so a caller
  // such as ZelvikAway can swap the binary and leave the arguments alone.
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  return StartProgram(
      argv,
      [&inChild] {
        ::alarm(120);  // a program that blocks fails the test instead of hanging it
        // The alarm is set before this call and a pending alarm outlives exec, so the 120 seconds
        // cover inChild as well as the program. The test for emptiness is needed because calling
        // an empty std::function throws; a caller may pass nothing or a null function pointer.
        if (inChild) inChild();
      },
      input);
}

// Starts the program and waits for its end. The two overloads are told apart by the second
// argument: a callable lands here, text lands in the one below. With arguments alone only this one
// fits, because the other has no default.
ProgramRun Zelvik(const std::vector<std::string>& args, const std::function<void()>& inChild = {}) {
  return FinishProgram(StartZelvik(args, inChild));
}

// The text becomes the program's standard input and nothing is run in the child beforehand. Lists
// given as --files-from=- reach the program this way.
ProgramRun Zelvik(const std::vector<std::string>& args, const std::string& input) {
  return FinishProgram(StartZelvik(args, {}, input));
}

// The program copied into bin/ of the working folder: no viewer.bin beside it, as the build
// folder has, and none installed beside that bin.
ProgramRun ZelvikAway(const std::vector<std::string>& args, const std::function<void()>& inChild = {}) {
  // The folder is relative, so this must run inside a test's temporary folder, where it leaves a
  // bin/ behind. A test that compares the names in that folder has to allow for it.
  fs::create_directories("bin");
  // Overwriting lets one test call this several times; without it the second copy would throw.
  fs::copy_file(ZELVIK_ALBUM_PROGRAM, "bin/zelvik-album", fs::copy_options::overwrite_existing);
  // The path is made absolute because inChild may change folder before the program is started.
  // With the relative bin/zelvik-album, a child that first moved into empty/ would look for
  // empty/bin/zelvik-album.
  return FinishProgram(StartZelvik(args, inChild, {}, (fs::current_path() / "bin/zelvik-album").string()));
}

// The viewer the build made, beside the program; empty when the viewer is not built.
Bytes BuiltViewer() {
  // Looks beside the program under test, not in the working folder, where the fixture keeps its
  // own small viewer.bin. Callers must test for an empty result and skip, since the comparisons
  // they make need real bytes.
  const fs::path file = fs::path(ZELVIK_ALBUM_PROGRAM).parent_path() / "viewer.bin";
  return fs::exists(file) ? ReadFileBytes(file) : Bytes{};
}

// An empty part is found in any text. Tables that leave their expected message empty rely on this
// to mean that nothing is checked.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A user the tests run programs as where a second user is needed (they run as root in CI).
constexpr uid_t kOtherUser = 54321;

// Gives each test a temporary working folder holding a viewer.bin, so the tests can use short
// relative names such as out.gba without meeting each other's files.
class ZelvikAlbumTest : public ::testing::Test {
 protected:
  // This runs after folder_ has been constructed, so the viewer lands in the temporary folder. It
  // has 3000 bytes and the album after it starts at 3072, which is why the tests pass 3072 to
  // AlbumFile::Read.
  void SetUp() override { WriteFileBytes("viewer.bin", MakeViewerBytes(3000)); }
  // The index counts cartridge sizes from the smallest: 0 goes with the 2MB line of info and with
  // --size 2, and 4 with the 32MB line. The 3072 is where the album starts behind the fixture's
  // viewer, so the result holds for that viewer only.
  static std::int32_t Capacity(int sizeIndex) { return album::ComputeCapacity(sizeIndex, 3072); }

  // As a member it is made before SetUp and destroyed after the test body, which covers each file
  // the test writes by a relative name.
  const TemporaryWorkingDirectory folder_;
};

TEST_F(ZelvikAlbumTest, ProgramHelpAndEachCommandsOwnHelp) {
  const std::string help = Zelvik({"--help"}).out;
  EXPECT_EQ(help.rfind("Usage: zelvik-album build -o OUT.gba", 0), 0u) << help;
  for (const char* part : {"\n  info ", "\n  extract ", "Exit status:", "\n  0  ", "\n  1  ", "\n  2  ", "\n  3  "})
    EXPECT_TRUE(Contains(help, part)) << part;
  // The last lines: where to report bugs, or, when the address is an installed file, the
  // documentation only.
  const std::string address = ZELVIK_PROJECT_URL;
  const bool installedFile = address.rfind("file://", 0) == 0;
  const std::string footer =
      installedFile ? "\nFull documentation: " + address.substr(7) + "\n"
                    : "\nReport bugs to: <" + address + ">\nZelvik Album Builder home page: <" + address + ">\n";
  EXPECT_TRUE(help.ends_with(footer)) << help;
  EXPECT_EQ(Contains(help, "Report bugs"), !installedFile) << help;
  EXPECT_FALSE(Contains(help, "--files-from")) << "a command's own option in the program's help";
  EXPECT_EQ(Zelvik({"-h"}).out, help);

  // Each command's help: its usage and its own options only, on standard output.
  struct Case {
    std::vector<std::string> args;
    std::string usage;
    std::vector<std::string> has;
    std::vector<std::string> hasNot;
  };
  for (const Case& c : std::vector<Case>{
           {{"build", "--help"},
            "build -o OUT.gba",
            {"--files-from=FILE", "-0, --null", "--jobs=N", "--json"},
            {"DIR/picture"}},
           {{"info", "-h"}, "info ", {"--json", "--viewer=FILE"}, {"--jobs", "--force", "--files-from"}},
           {{"extract", "x.gba", "--help"}, "extract ", {"--force", "picture-NNNN.png"}, {"--json", "--jobs"}}}) {
    const ProgramRun run = Zelvik(c.args);
    EXPECT_EQ(run.status, 0) << c.args[0];
    EXPECT_EQ(run.out.rfind("Usage: zelvik-album " + c.usage, 0), 0u) << run.out;
    for (const std::string& part : c.has) EXPECT_TRUE(Contains(run.out, part)) << c.args[0] << ": " << part;
    for (const std::string& part : c.hasNot) EXPECT_FALSE(Contains(run.out, part)) << c.args[0] << ": " << part;
    EXPECT_TRUE(run.out.ends_with(footer)) << c.args[0];
  }

  // --version, before or after a command, with the copyright's year.
  const std::regex versionText(
      "^zelvik-album [0-9.]+\nCopyright \\(C\\) 20[0-9][0-9] the Zelvik Album Builder authors\n");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--version"}, {"build", "--version"}, {"info", "x.gba", "--version"}, {"extract", "--version"}}) {
    const ProgramRun version = Zelvik(args);
    EXPECT_EQ(version.status, 0) << args[0];
    EXPECT_TRUE(std::regex_search(version.out, versionText)) << version.out;
  }
}

TEST_F(ZelvikAlbumTest, MisspeltCommandsAndOptionsGetASuggestion) {
  struct Case {
    std::vector<std::string> args;
    std::string said;  // empty: no suggestion at all
  };
  for (const Case& c :
       std::vector<Case>{{{"biuld"}, "unknown command 'biuld'; did you mean 'build'?"},
                         {{"inf", "x.gba"}, "did you mean 'info'?"},
                         {{"extarct"}, "did you mean 'extract'?"},
                         {{"bake"}, ""},
                         {{"build", "--colr=fit"}, "unknown option '--colr=fit'; did you mean '--colour'?"},
                         {{"build", "--no-rotat"}, ""},  // a prefix getopt takes as it is
                         {{"build", "--allow-larger"}, "did you mean '--allow-large'?"},
                         {{"info", "--jsn", "x.gba"}, "did you mean '--json'?"},
                         {{"extract", "--jsn"}, ""},  // not an option of extract
                         {{"build", "--sharpen"}, "did you mean '--shape'?"},
                         {{"build", "--frobnicate"}, ""},
                         {{"build", "6", "-\xb8-no-rot"}, ""}}) {  // a byte getopt cannot name
    const ProgramRun run = Zelvik(c.args);
    EXPECT_EQ(run.status, 2) << c.args.back();
    if (c.said.empty())
      EXPECT_FALSE(Contains(run.err, "did you mean")) << run.err;
    else
      EXPECT_TRUE(Contains(run.err, c.said)) << run.err;
  }
}

// Each row breaks a rule of the command line itself, and status 2 keeps that apart from trouble
// with files, which gives 1.
TEST_F(ZelvikAlbumTest, WrongUsageExitsWithTwo) {
  // The picture is real, so the rows that name it cannot fail for want of an input. The rows with
  // info and extract name an out.gba that does not exist: they must still give 2 and not 1, which
  // shows the arguments are judged before the files.
  SavePicture("a.png", 30, 20, 1);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {},
           {"bake"},
           {"build", "a.png"},          // no output
           {"build", "-o", "out.gba"},  // no input
           {"build", "-o", "out.gba", "--size", "3", "a.png"},
           {"build", "-o", "out.gba", "--sharpen", "a.png"},
           {"build", "-o", "out.gba", "a.png", "--size"},  // a missing value is never a default
           {"build", "a.png", "-o"},
           {"build", "-o", "out.gba", "--jobs", "0", "a.png"},
           {"build", "-o", "out.gba", "--no-rotate=yes", "a.png"},
           {"build", "-o", "out.gba", "--shape=round", "a.png"},
           {"build", "-o", "out.gba", "--colour", "nearer", "a.png"},
           {"build", "-o", "out.gba", "--dither=101", "a.png"},
           {"build", "-o", "out.gba", "--dither=some", "a.png"},
           {"build", "-o", "out.gba", "--best=yes", "a.png"},
           {"info", "--shape", "fit", "a.png"},
           {"info"},
           {"info", "out.gba", "--viewer"},
           {"info", "--jobs", "2", "a.png"},  // an option of another command
           {"extract", "out.gba"},
           {"extract", "out.gba", "dir", "--allow-large"}}) {
    const ProgramRun run = Zelvik(args);
    // The first row is an empty list, and back() on an empty vector is undefined, hence the test
    // before naming the argument.
    EXPECT_EQ(run.status, 2) << (args.empty() ? "" : args.back()) << "\n" << run.err;
    EXPECT_FALSE(run.err.empty());
  }
  // Looked at once after all rows, since none of them may have created the output, not even those
  // where -o out.gba was given correctly.
  EXPECT_FALSE(fs::exists("out.gba"));
}

TEST_F(ZelvikAlbumTest, BuildInfoExtract) {
  fs::create_directories("pics/more");
  SavePicture("pics/a.png", 90, 60, 1);
  SavePicture("pics/more/b.jpg", 60, 90, 2, FIF_JPEG);
  SavePicture("pics/c.png", 64, 64, 3);
  SavePicture("extra.png", 100, 50, 4);

  const ProgramRun build = Zelvik({"build", "-o", "out.gba", "pics", "extra.png"});
  ASSERT_EQ(build.status, 0) << build.err;
  EXPECT_TRUE(Contains(build.err, "picture 1/4: 'pics/a.png'\n")) << build.err;
  EXPECT_TRUE(Contains(build.err, "zelvik-album: album written with 4 pictures to 'out.gba'")) << build.err;
  EXPECT_EQ(TemporaryFilesLeft("."), std::vector<std::string>{});
  const AlbumFile album = AlbumFile::Read("out.gba", 3072);
  EXPECT_EQ(album.Count(), 4);
  EXPECT_EQ(album.bytes().size(), album.ExpectedSize());
  const album::FreeImageBitmap extra = LoadPicture("extra.png");
  EXPECT_TRUE(album.Record(3) == ReferenceConvert(extra.get(), true).record);

  const ProgramRun info = Zelvik({"info", "out.gba"});
  EXPECT_EQ(info.status, 0);
  EXPECT_TRUE(Contains(info.out, "'out.gba': an album with 4 pictures for the viewer it carries\n")) << info.out;
  EXPECT_TRUE(
      std::regex_search(info.out, std::regex("\\n +32MB \\(256Mb\\) +" + std::to_string(Capacity(4)) + " pictures\\n")))
      << info.out;
  EXPECT_TRUE(
      std::regex_search(info.out, std::regex("\\n +2MB \\(16Mb\\) +" + std::to_string(Capacity(0)) + " pictures\\n")))
      << info.out;

  const ProgramRun notAlbum = Zelvik({"info", "extra.png"});
  EXPECT_EQ(notAlbum.status, 1);
  EXPECT_EQ(notAlbum.out, "'extra.png': not an album (no viewer with an album after it)\n");

  const ProgramRun extract = Zelvik({"extract", "out.gba", "back"});
  ASSERT_EQ(extract.status, 0) << extract.err;
  // Its summary goes where build's does, leaving standard output to what a script reads.
  EXPECT_EQ(extract.out, "");
  EXPECT_EQ(extract.err, "zelvik-album: 4 pictures written to 'back'\n");
  // Named as the pictures' files were, from the album's captions.
  EXPECT_EQ(FolderNames("back"), (std::vector<std::string>{"a.png", "b.png", "c.png", "extra.png", "thumbnails.png"}));
  // Each pixel is the record's palette colour, each 5-bit channel widened to 8 bits.
  const Bytes record = album.Record(3);
  const album::FreeImageBitmap picture = LoadPicture("back/extra.png");
  ASSERT_EQ(FreeImage_GetWidth(picture.get()), 240u);
  ASSERT_EQ(FreeImage_GetHeight(picture.get()), 160u);
  const album::FreeImageBitmap rgb(FreeImage_ConvertTo24Bits(picture.get()));
  for (int y = 0; y < 160; y += 7)
    for (int x = 0; x < 240; x += 11) {
      const std::uint16_t colour = RecordPixel(record, x, y);
      const BYTE* pixel = FreeImage_GetScanLine(rgb.get(), 159 - y) + 3 * x;
      ASSERT_EQ(pixel[FI_RGBA_RED], album::ExpandChannel(Red(colour)));
      ASSERT_EQ(pixel[FI_RGBA_GREEN], album::ExpandChannel(Green(colour)));
      ASSERT_EQ(pixel[FI_RGBA_BLUE], album::ExpandChannel(Blue(colour)));
    }
  const album::FreeImageBitmap sheet = LoadPicture("back/thumbnails.png");
  EXPECT_EQ(FreeImage_GetWidth(sheet.get()), 240u);
  EXPECT_EQ(FreeImage_GetHeight(sheet.get()), 37u);
}

// An album used as input brings all its pictures, so one file is enough to go past the limit of a
// cartridge.
TEST_F(ZelvikAlbumTest, SizeBoundsTheAlbum) {
  // One picture more than the 2MB size holds, the smallest number that has to be refused there.
  WriteFileBytes("big.gba", MakeAlbumBytes(MakeViewer(3000), Capacity(0) + 1));
  const ProgramRun refused = Zelvik({"build", "--size", "2", "-o", "out.gba", "big.gba"});
  EXPECT_EQ(refused.status, 1);
  // The expected text has the two UTF-8 bytes of U+00A8 directly before the word. The hex escape
  // ends at the p, which is not a hex digit, so the literal needs no splitting.
  EXPECT_TRUE(Contains(refused.err,
                       "Too many \xC2\xA8pictures: Maximum Album Size of " + std::to_string(Capacity(0)) + " Pictures"))
      << refused.err;
  EXPECT_FALSE(fs::exists("out.gba"));
  EXPECT_EQ(TemporaryFilesLeft("."), std::vector<std::string>{});

  // The same input with the next larger size must go through whole. This shows that the refusal
  // came from the size chosen and not from the file.
  const ProgramRun accepted = Zelvik({"build", "--size", "4", "-o", "out.gba", "big.gba"});
  EXPECT_EQ(accepted.status, 0) << accepted.err;
  EXPECT_EQ(AlbumFile::Read("out.gba", 3072).Count(), Capacity(0) + 1);
}

TEST_F(ZelvikAlbumTest, NoRotateKeepsTallPicturesUpright) {
  SavePicture("tall.png", 60, 90, 9);
  const album::FreeImageBitmap tall = LoadPicture("tall.png");
  for (const bool rotate : {true, false}) {
    std::vector<std::string> args = {"build", "-v", "-o", "out.gba", "tall.png"};
    if (!rotate) args.insert(args.begin() + 1, "--no-rotate");
    const ProgramRun run = Zelvik(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Contains(run.err, "  rotating\n"), rotate) << run.err;
    EXPECT_TRUE(AlbumFile::Read("out.gba", 3072).Record(0) == ReferenceConvert(tall.get(), rotate).record);
  }
}

TEST_F(ZelvikAlbumTest, PictureOptionsMakeTheRecordsTheEngineMakesWithThem) {
  SavePicture("wide.png", 96, 54, 4);
  SavePicture("tall.png", 40, 70, 5);
  const album::FreeImageBitmap wide = LoadPicture("wide.png");
  const album::FreeImageBitmap tall = LoadPicture("tall.png");
  auto settings = [](album::PictureShape shape, album::ColourRule colour, int dither, bool brighten,
                     bool colourManaged = true) {
    return album::ConversionSettings{shape, colour, dither, brighten, colourManaged};
  };
  using album::ColourRule;
  using album::PictureShape;
  const struct {
    std::vector<std::string> options;
    album::ConversionSettings settings;
  } cases[] = {
      {{}, {}},
      {{"--best"}, album::ConversionSettings::Best()},
      {{"--shape=fit", "--colour", "nearest"}, settings(PictureShape::Fit, ColourRule::Nearest, 0, false)},
      {{"--shape", "fill", "--dither"}, settings(PictureShape::Fill, ColourRule::Truncate, 75, false)},
      {{"--dither=30", "--brighten"}, settings(PictureShape::Classic, ColourRule::Truncate, 30, true)},
      {{"--brighten", "--best", "--dither=0"}, settings(PictureShape::Fill, ColourRule::Nearest, 0, true, true)},
      {{"--colour-managed"}, settings(PictureShape::Classic, ColourRule::Truncate, 0, false, true)},
      {{"--no-colour-managed"}, settings(PictureShape::Classic, ColourRule::Truncate, 0, false, false)},
      {{"--best", "--no-colour-managed"}, settings(PictureShape::Fill, ColourRule::Nearest, 75, false, false)},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"build", "-o", "out.gba"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"wide.png", "tall.png"});
    const ProgramRun run = Zelvik(args);
    SCOPED_TRACE(album::DescribeSettings(c.settings));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Contains(run.err, "pictures made " + album::DescribeSettings(c.settings)), !c.settings.IsClassic())
        << run.err;
    const AlbumFile album = AlbumFile::Read("out.gba", 3072);
    for (int i = 0; i < 2; ++i) {
      RecordingProgress engine;
      engine.settings = c.settings;
      const auto converted = album::ConvertPictureToRecord(i == 0 ? wide.get() : tall.get(), engine);
      ASSERT_TRUE(converted);
      EXPECT_TRUE(album.Record(i) == Bytes(converted->record.begin(), converted->record.end())) << "picture " << i;
      EXPECT_EQ(album.Thumbnail(i), ThumbnailColours(converted->thumbnail.get())) << "picture " << i;
    }
  }
}

TEST_F(ZelvikAlbumTest, LargePicturesOnlyWhenAllowed) {
  const album::FreeImageBitmap large(FreeImage_Allocate(8193, 10, 8));
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, large.get(), "large.png", 0));

  const ProgramRun skipped = Zelvik({"build", "-o", "out.gba", "large.png"});
  EXPECT_EQ(skipped.status, 1);
  EXPECT_TRUE(Contains(skipped.err, "left out 'large.png': larger than 8192 pixels (--allow-large takes it)"))
      << skipped.err;
  EXPECT_TRUE(Contains(skipped.err, "no pictures to put in the album")) << skipped.err;
  EXPECT_FALSE(fs::exists("out.gba"));

  const ProgramRun allowed = Zelvik({"build", "--allow-large", "-o", "out.gba", "large.png"});
  EXPECT_EQ(allowed.status, 0) << allowed.err;
  EXPECT_EQ(AlbumFile::Read("out.gba", 3072).Count(), 1);
}

// An input that does not exist and a viewer that cannot be found both end the build with status 1
// before an album appears.
TEST_F(ZelvikAlbumTest, MissingInputOrViewerWritesNothing) {
  SavePicture("a.png", 30, 20, 1);
  // A name that leads nowhere stops everything although a.png is good. That is stricter than the
  // treatment of a file that exists but cannot be read, which is left out with status 3.
  const ProgramRun missing = Zelvik({"build", "-o", "out.gba", "a.png", "gone.png"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(Contains(missing.err, "gone.png")) << missing.err;

  fs::rename("viewer.bin", "other.bin");
  // The fixture's viewer has just been renamed, but the build folder may hold one beside the
  // program. Running the copy takes that away too, so the search has to fail.
  const ProgramRun noViewer = ZelvikAway({"build", "-o", "out.gba", "a.png"});
  EXPECT_EQ(noViewer.status, 1);
  EXPECT_TRUE(Contains(noViewer.err, "viewer.bin")) << noViewer.err;
  // Each place looked at is named, the working folder's first.
  EXPECT_TRUE(Contains(noViewer.err, "looked in:\n  " + (fs::current_path() / "viewer.bin").string())) << noViewer.err;
  // Neither kind of failure may depend on the viewer: info gives its usual status for a picture
  // that is no album even with no viewer.bin in the folder.
  EXPECT_EQ(Zelvik({"info", "a.png"}).status, 1);
  EXPECT_FALSE(fs::exists("out.gba"));

  // A viewer named outright may have any file name. This also shows that the renamed file was fine
  // and that only the search had failed.
  const ProgramRun otherViewer = Zelvik({"build", "--viewer", "other.bin", "-o", "out.gba", "a.png"});
  EXPECT_EQ(otherViewer.status, 0) << otherViewer.err;
  EXPECT_EQ(AlbumFile::Read("out.gba", 3072).Count(), 1);
}

TEST_F(ZelvikAlbumTest, FailedSaveIsAFailureAndKeepsTheOldAlbum) {
  SavePicture("a.png", 30, 20, 1);
  fs::create_directory("taken");
  const ProgramRun run = Zelvik({"build", "-o", "taken", "a.png"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Contains(run.err, "cannot write 'taken")) << run.err;
  EXPECT_TRUE(fs::is_directory("taken"));
  EXPECT_EQ(TemporaryFilesLeft("."), std::vector<std::string>{});
}

TEST_F(ZelvikAlbumTest, PictureThatCannotBeConvertedIsReported) {
  SavePicture("a.png", 30, 20, 1);
  const album::FreeImageBitmap complex(FreeImage_AllocateT(FIT_COMPLEX, 40, 30));
  ASSERT_TRUE(FreeImage_Save(FIF_TIFF, complex.get(), "complex.tif", 0));
  const ProgramRun run = Zelvik({"build", "-o", "out.gba", "complex.tif", "a.png"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(Contains(run.err, "left out 'complex.tif'")) << run.err;
  EXPECT_TRUE(Contains(run.err, "album written with 1 picture to 'out.gba'")) << run.err;
  const AlbumFile album = AlbumFile::Read("out.gba", 3072);
  EXPECT_EQ(album.Count(), 1);
  EXPECT_EQ(album.bytes().size(), album.ExpectedSize());
}

// Builds in one folder share nothing: not a temporary file, not each other's pictures.
TEST_F(ZelvikAlbumTest, TwoBuildsAtOnceInOneFolderEachEqualTheSameBuildAlone) {
  // One album name whatever the output is called: the same album.
  std::vector<std::string> a = {"build", "--name=a", "-o"}, b = {"build", "--name=b", "-o"};
  a.push_back("alone-a.gba");
  b.push_back("alone-b.gba");
  for (std::uint32_t i = 0; i < 6; ++i) {
    a.push_back(SavePicture("a" + std::to_string(i) + ".png", 320, 240, 100 + i));
    b.push_back(SavePicture("b" + std::to_string(i) + ".jpg", 240, 320, 200 + i, FIF_JPEG));
  }
  ASSERT_EQ(Zelvik(a).status, 0);
  ASSERT_EQ(Zelvik(b).status, 0);
  const Bytes aloneA = ReadFileBytes("alone-a.gba"), aloneB = ReadFileBytes("alone-b.gba");
  ASSERT_NE(aloneA, aloneB);

  for (const auto& [outA, outB] : {std::pair{"a.gba", "b.gba"}, std::pair{"same.gba", "same.gba"}}) {
    SCOPED_TRACE(std::string(outA) + " and " + outB);
    a[3] = outA;
    b[3] = outB;
    const StartedProgram first = StartZelvik(a), second = StartZelvik(b);
    const ProgramRun runA = FinishProgram(first), runB = FinishProgram(second);
    EXPECT_EQ(runA.status, 0) << runA.err;
    EXPECT_EQ(runB.status, 0) << runB.err;
    if (std::string(outA) != outB) {
      EXPECT_TRUE(ReadFileBytes(outA) == aloneA);
      EXPECT_TRUE(ReadFileBytes(outB) == aloneB);
    } else {
      // One of the two albums, whole, whichever finished last.
      const Bytes same = ReadFileBytes(outA);
      EXPECT_TRUE(same == aloneA || same == aloneB);
    }
    EXPECT_EQ(TemporaryFilesLeft("."), std::vector<std::string>{});
  }
}

// Ends a build with a signal while it is converting and checks that the folder looks as it did
// before, with the old album's bytes unchanged.
TEST_F(ZelvikAlbumTest, KilledMidBuildLeavesTheOldAlbumAndNoTemporaryFile) {
  std::vector<std::string> args = {"build", "-o", "out.gba"};
  // Twenty-four pictures of 400 by 300 give the build enough work to still be running when the
  // signal comes after the fourth.
  for (std::uint32_t i = 0; i < 24; ++i)
    args.push_back(SavePicture("p" + std::to_string(i) + ".png", 400, 300, 300 + i));
  const Bytes old = MakeAlbumBytes(MakeViewer(3000), 2);
  WriteFileBytes("out.gba", old);
  // Taken after the pictures and the old album are in place, so the comparison at the end finds
  // any additional file, whatever its name.
  const std::vector<std::string> before = FolderNames(".");

  const StartedProgram started = StartZelvik(args);
  // Kill it once it is well into the pictures (or give up waiting after a minute).
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // The log is read again every few milliseconds while the program runs. If the line does not
  // appear within the minute the signal is sent all the same, and the checks below then decide.
  while (!Contains(ReadAll(started.err), "picture 4/24") && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::kill(started.pid, SIGTERM);
  const ProgramRun run = FinishProgram(started);

  // The program has to end by the signal itself and not with an ordinary exit status, so that a
  // shell or make sees it was interrupted.
  EXPECT_EQ(run.signal, SIGTERM) << run.err;
  EXPECT_FALSE(Contains(run.err, "album written")) << run.err;
  EXPECT_TRUE(ReadFileBytes("out.gba") == old);
  EXPECT_EQ(FolderNames("."), before);
}

// The signal handler itself, for a temporary file that has a name while it is written.
TEST(InterruptCleanup, RemovesTheNamedTemporaryFileAndEndsWithTheSignal) {
  // This is a plain test without the fixture, so it makes its own temporary folder.
  const TemporaryWorkingDirectory folder;
  WriteFileBytes("out.gba", {'o', 'l', 'd'});
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    // The handler belongs to a whole process and the signal ends it, so both are tried in a child.
    // The returned numbers tell how far it got: 1 if the file did not open, 2 if it had no name on
    // disk, 3 if raise came back.
    const ChildEnd end = RunInChild([signal] {
      cli::RemoveTemporaryFileOnInterrupt();
      album::ReplacementFile file;
      // Open gives something true on failure. The naming is forced because only a file with a name
      // can be left lying in the folder, which is the case the handler is there for.
      if (file.Open("out.gba", album::TemporaryNaming::AlwaysNamed)) return 1;
      file.stream() << "half an album";
      // Flushed so that the text is in the file and not still in the stream's buffer when the
      // signal arrives.
      file.stream().flush();
      if (!fs::exists(file.temporaryPath())) return 2;
      ::raise(signal);
      return 3;
    });
    // No exit status and the same signal: the handler cleans up and then lets the process end as
    // the signal would have ended it.
    EXPECT_EQ(end, (ChildEnd{-1, signal}));
    EXPECT_EQ(ReadFileBytes("out.gba"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(TemporaryFilesLeft("."), std::vector<std::string>{});
  }
}

// Where no thread can be started the pictures are converted one after another; where memory
// is short a build ends with an album or an error, never with an abort.
TEST_F(ZelvikAlbumTest, BuildsUnderThreadAndMemoryLimitsFinishWithoutAbort) {
  if (kAddressSanitizer) GTEST_SKIP() << "address-space and thread limits do not apply to a sanitized program";
  // A folder, so that the walk that examines its files ahead meets the limits as well.
  fs::create_directory("pics");
  for (std::uint32_t i = 0; i < 6; ++i) SavePicture("pics/p" + std::to_string(i) + ".png", 160, 120, 400 + i);
  std::vector<std::string> args = {"build", "--name=pics", "-o", "free.gba", "pics"};
  ASSERT_EQ(Zelvik(args).status, 0);
  const Bytes free = ReadFileBytes("free.gba");

  // One process for the user and no more: the program runs, its threads and its picture reader
  // cannot. No picture can be read, so the build stops and the old album stays. The system
  // administrator has no such limit, so the program runs as a user with no other process.
  fs::permissions(".", fs::perms::all);
  const Bytes old = MakeAlbumBytes(MakeViewer(3000), 1);
  args[3] = "threads.gba";
  WriteFileBytes("threads.gba", old);
  fs::permissions("threads.gba", fs::perms::all);
  const ProgramRun threads = Zelvik(args, [] {
    const rlimit one{1, 1};
    ::setrlimit(RLIMIT_NPROC, &one);
    if (::getuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(54321) != 0 || ::setuid(54321) != 0)) ::_exit(126);
  });
  EXPECT_EQ(threads.status, 1) << threads.err;
  EXPECT_TRUE(Contains(threads.err, "zelvik-album: the build ran out of resources: the picture reader")) << threads.err;
  EXPECT_TRUE(ReadFileBytes("threads.gba") == old);

  args[3] = "memory.gba";
  int complete = 0;
  for (rlim_t megabytes = 16; megabytes <= 64; megabytes += 4) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB");
    WriteFileBytes("memory.gba", old);
    const ProgramRun run = Zelvik(args, [megabytes] {
      const rlimit memory{megabytes << 20, megabytes << 20};
      ::setrlimit(RLIMIT_AS, &memory);
    });
    EXPECT_EQ(run.signal, 0) << run.err;
    if (run.status == 0) {
      ++complete;
      EXPECT_TRUE(ReadFileBytes("memory.gba") == free);
    } else {
      // Too little to start (127), or to read or convert a picture (1): the old album stays.
      // A picture is never left out for want of memory: the album would lack it for no fault
      // of its own.
      EXPECT_TRUE(run.status == 1 || run.status == 127) << run.status << "\n" << run.err;
      EXPECT_TRUE(ReadFileBytes("memory.gba") == old);
    }
    EXPECT_EQ(TemporaryFilesLeft("."), std::vector<std::string>{});
  }
  EXPECT_GT(complete, 0);
}

// A size only the reader learns is held to the cap with --allow-large too: the bilevel TIFF of
// 46000 x 46000 is left out, not converted to 6 GB of 24-bit pixels.
TEST_F(ZelvikAlbumTest, PictureBeyondTheCapIsLeftOutWhenLargeOnesAreAllowed) {
  SavePicture("a.png", 30, 20, 1);
  tools::WriteBytes("bilevel.tif", tools::BilevelTiff(46000, 46000));
  for (const bool allowLarge : {true, false}) {
    SCOPED_TRACE(allowLarge ? "allowed" : "not allowed");
    fs::remove("out.gba");
    std::vector<std::string> arguments = {"build", "-o", "out.gba", "bilevel.tif", "a.png"};
    if (allowLarge) arguments.insert(arguments.begin() + 1, "--allow-large");
    const ProgramRun run = Zelvik(arguments);
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(Contains(run.err, allowLarge ? "left out 'bilevel.tif': too large to decode"
                                             : "left out 'bilevel.tif': larger than 8192 pixels"))
        << run.err;
    EXPECT_EQ(AlbumFile::Read("out.gba", 3072).Count(), 1);
  }
}

// Each picture that crashes, hangs or bombs FreeImage's readers is left out with its reason;
// the others make the album.
TEST_F(ZelvikAlbumTest, HostilePicturesAreLeftOutAndTheRestBuilt) {
  SavePicture("a.png", 30, 20, 1);
  for (const tools::HostilePicture& picture : tools::HostilePictures()) {
    SCOPED_TRACE(picture.file);
    tools::WriteBytes(picture.file, picture.bytes);
    fs::remove("out.gba");
    const ProgramRun run = Zelvik({"build", "-o", "out.gba", picture.file, "a.png"});
    EXPECT_EQ(run.status, 3) << run.err;
    const std::string why = picture.kind == tools::HostileKind::Bomb
                                ? "left out '" + picture.file + "': larger than 8192 pixels"
                                : "left out '" + picture.file + "': could not be read: the reader failed";
    EXPECT_TRUE(Contains(run.err, why)) << run.err;
    EXPECT_TRUE(Contains(run.err, "zelvik-album: album written with 1 picture to 'out.gba'")) << run.err;
    const AlbumFile album = AlbumFile::Read("out.gba", 3072);
    EXPECT_EQ(album.Count(), 1);
  }
}

// A picture cut short is damaged in every format that can tell, as a JPEG is.
TEST_F(ZelvikAlbumTest, CutPicturesAreReportedDamaged) {
  // Cut to three quarters and to half: each needs more bytes than are left.
  const std::vector<std::string> cut = {"sample.bmp",     "sample.sgi", "sample.psd",  "sample.tga",
                                        "sample-raw.ppm", "sample.pcx", "sample.wbmp", "sample.koa",
                                        "sample.iff",     "sample.pbm", "sample.pgm",  "sample.ppm"};
  SavePicture("good.png", 30, 20, 1);
  std::vector<tools::FormatSample> samples = tools::FormatSamples();
  // FreeImage writes no WBMP here: type 0, no extensions, 16 x 8, a bit a pixel.
  tools::FileBytes wbmp = {0, 0, 16, 8};
  for (int i = 0; i < 16; ++i) wbmp.push_back(static_cast<std::uint8_t>(i * 37));
  samples.push_back({"sample.wbmp", wbmp});
  std::vector<std::string> tried;
  for (const tools::FormatSample& sample : samples) {
    if (std::find(cut.begin(), cut.end(), sample.file) == cut.end()) continue;
    tried.push_back(sample.file);
    // A header of 512 bytes: the SGI sample cut in half has none left.
    for (const std::size_t quarters :
         sample.file == "sample.sgi" ? std::vector<std::size_t>{3} : std::vector<std::size_t>{3, 2}) {
      SCOPED_TRACE(sample.file + " cut to " + std::to_string(quarters) + "/4");
      tools::WriteBytes(sample.file, tools::FileBytes(sample.bytes.begin(),
                                                      sample.bytes.begin() + sample.bytes.size() * quarters / 4));
      const ProgramRun run = Zelvik({"build", "-o", "out.gba", sample.file, "good.png"});
      EXPECT_EQ(run.status, 3) << run.err;
      // The small IFF sample keeps its pixels in its last 16 bytes: cut, it has none left to
      // take, and is left out.
      const std::string said = sample.file == "sample.iff"
                                   ? "left out 'sample.iff': the picture could not be loaded (the file ends before its "
                                     "pixels begin)"
                                   : "damaged '" + sample.file + "': damaged: the file ends early";
      EXPECT_TRUE(Contains(run.err, said)) << run.err;
    }
  }
  std::sort(tried.begin(), tried.end());
  std::vector<std::string> all = cut;
  std::sort(all.begin(), all.end());
  EXPECT_EQ(tried, all);
}

// Plain PNM pixels that are not numbers, or above the largest value the header gives, make a
// damaged picture, not one of whatever the reader made of them.
TEST_F(ZelvikAlbumTest, PlainPnmWithJunkForPixelsIsReportedDamaged) {
  for (const std::string junk :
       {"P1\n4 2\n0 1 0 1\n1 2 1 0\n", "P2\n4 2\n255\n0 1 0 1\n1 300 1 0\n", "P2\n4 2\n255\n0 1 0 1\n1 -3 1 0\n"}) {
    SCOPED_TRACE(junk);
    tools::WriteBytes("junk.pnm", tools::FileBytes(junk.begin(), junk.end()));
    const ProgramRun run = Zelvik({"build", "-o", "out.gba", "junk.pnm"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(Contains(run.err,
                         "damaged 'junk.pnm': damaged: pixel values that are not numbers, or above the "
                         "largest value, taken as far as it decodes"))
        << run.err;
  }
}

// A reader that is not there is the build's trouble: it stops, says so and keeps the old album.
TEST_F(ZelvikAlbumTest, WithoutItsPictureReaderTheBuildStops) {
  SavePicture("a.png", 30, 20, 1);
  const Bytes old = MakeAlbumBytes(MakeViewer(3000), 1);
  WriteFileBytes("out.gba", old);
  const ProgramRun run =
      Zelvik({"build", "-o", "out.gba", "a.png"}, [] { ::setenv("ZELVIK_DECODER", "/nonexistent/zelvik-decode", 1); });
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(Contains(run.err,
                       "zelvik-album: cannot read pictures: the picture reader zelvik-decode was not found "
                       "(ZELVIK_DECODER names /nonexistent/zelvik-decode, which is no file); nothing was written"))
      << run.err;
  EXPECT_TRUE(ReadFileBytes("out.gba") == old);
  EXPECT_EQ(TemporaryFilesLeft("."), std::vector<std::string>{});
}

// Without /proc the program cannot tell its own folder: it says the reader is missing, and a
// zelvik-decode in the working folder never runs in its place.
TEST_F(ZelvikAlbumTest, WithoutProcNoReaderFromTheWorkingFolderRuns) {
  if (::geteuid() != 0 || RunProgram({"/usr/bin/unshare", "-m", "/bin/true"}).status != 0)
    GTEST_SKIP() << "this machine gives the test no mount namespace of its own";
  SavePicture("a.png", 30, 20, 1);
  const std::string impostor = "#!/bin/sh\ntouch ran-here\n";
  WriteFileBytes("zelvik-decode", Bytes(impostor.begin(), impostor.end()));
  fs::permissions("zelvik-decode", fs::perms::owner_all);
  const ProgramRun run =
      RunProgram({"/usr/bin/unshare", "-m", "/bin/sh", "-c",
                  "mount -t tmpfs none /proc && exec \"$0\" build -o out.gba a.png", ZELVIK_ALBUM_PROGRAM});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(Contains(run.err,
                       "zelvik-album: cannot read pictures: the picture reader zelvik-decode was not found (without "
                       "/proc this program cannot tell its own folder); nothing was written"))
      << run.err;
  EXPECT_FALSE(fs::exists("ran-here"));
  EXPECT_FALSE(fs::exists("out.gba"));
}

// libtiff's words on tags it does not know are for -v only.
TEST_F(ZelvikAlbumTest, ReaderNotesOnAGoodPictureOnlyWhenVerbose) {
  // A TIFF written by hand: little-endian byte order, the number 42, the directory at byte 8, and
  // ten entries in it.
  tools::FileBytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 10, 0};
  // Tag, type and value of each entry, in rising order of tags as TIFF wants them. They describe a
  // picture of 2 by 2 with 8 bits for each pixel. Its data starts at 134: 8 bytes of header, 2 for
  // the count, 120 for ten entries and 4 for the next directory. Tag 65000 is the one libtiff does
  // not know.
  const std::uint16_t entries[][3] = {
      {256, 3, 2}, {257, 3, 2}, {258, 3, 8}, {259, 3, 1},  {262, 3, 1}, {273, 4, 8 + 2 + 12 * 10 + 4},
      {277, 3, 1}, {278, 3, 2}, {279, 4, 4}, {65000, 3, 7}};
  // An entry is three 32-bit words: tag and type together, a count of 1, then the value, each
  // written lowest byte first. The entry {256, 3, 2} gives 00 01 03 00, 01 00 00 00, 02 00 00 00.
  for (const auto& [tag, type, value] : entries)
    for (const std::uint32_t word : {std::uint32_t{tag} | std::uint32_t{type} << 16, 1u, std::uint32_t{value}})
      for (int shift = 0; shift < 32; shift += 8) tiff.push_back(static_cast<std::uint8_t>(word >> shift));
  // Four zero bytes say that no further directory follows, and the last four are the pixels, which
  // begin at byte 134 as the entry for tag 273 says.
  tiff.insert(tiff.end(), {0, 0, 0, 0, 0, 80, 160, 255});
  tools::WriteBytes("tagged.tif", tiff);
  const ProgramRun plain = Zelvik({"build", "-o", "out.gba", "tagged.tif"});
  // A tag the reader does not know is no damage: the status is 0 with or without -v, and only the
  // amount of logging differs.
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_FALSE(Contains(plain.err, "65000")) << plain.err;
  const ProgramRun verbose = Zelvik({"build", "-v", "-o", "out.gba", "tagged.tif"});
  EXPECT_EQ(verbose.status, 0) << verbose.err;
  EXPECT_TRUE(Contains(verbose.err, "tagged.tif: TIFFReadDirectory: Warning, Unknown field with tag 65000"))
      << verbose.err;
}

// Copies the characters and adds no zero at the end. Zeros inside the text are kept, which the
// lists separated by NUL depend on.
Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A file FreeImage takes for a PNG by its signature, which then does not decode.
Bytes BrokenPng() { return Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'}; }

TEST_F(ZelvikAlbumTest, ExitStatusSaysWhetherEveryInputWentIn) {
  SavePicture("a.png", 30, 20, 1);
  SavePicture("large.png", 8193, 10, 2);
  WriteFileBytes("notes.txt", TextBytes("not a picture"));
  WriteFileBytes("broken.png", BrokenPng());
  const album::FreeImageBitmap complex(FreeImage_AllocateT(FIT_COMPLEX, 40, 30));
  ASSERT_TRUE(FreeImage_Save(FIF_TIFF, complex.get(), "complex.tif", 0));
  WriteFileBytes("full.gba", MakeAlbumBytes(MakeViewer(3000), Capacity(0)));
  WriteFileBytes("over.gba", MakeAlbumBytes(MakeViewer(3000), Capacity(0) + 1));

  struct Case {
    std::vector<std::string> inputs;
    int status;
    std::string said;
  };
  std::vector<Case> cases{
      {{"a.png"}, 0, "album written with 1 picture to 'out.gba'"},
      {{"a.png", "notes.txt"}, 3, "left out 'notes.txt': not a picture, nor an album for this viewer"},
      {{"broken.png", "a.png"}, 3, "left out 'broken.png': cannot be read or decoded"},
      {{"a.png", "large.png"}, 3, "left out 'large.png': larger than 8192 pixels (--allow-large takes it)"},
      {{"full.gba", "a.png"}, 3, "left out 'a.png': the album is full"},
      {{"complex.tif", "a.png"}, 3, "left out 'complex.tif': the picture could not be converted"},
      {{"notes.txt"}, 1, "no pictures to put in the album"},
      {{"over.gba"}, 1, "do not fit on the chosen cartridge"},
      {{"a.png", "gone.png"}, 1, "'gone.png': no such file or folder"},
      {{"a.png", "--sharpen"}, 2, "unknown option '--sharpen'"}};
  if (::geteuid() != 0) {  // permissions do not stop root
    fs::create_directory("locked");
    fs::permissions("locked", fs::perms::none);
    cases.push_back({{"a.png", "locked"}, 3, "left out 'locked': cannot be read or decoded"});
  }
  for (const Case& c : cases) {
    fs::remove("out.gba");
    std::vector<std::string> args = {"build", "--size", "2", "-o", "out.gba"};
    args.insert(args.end(), c.inputs.begin(), c.inputs.end());
    const ProgramRun run = Zelvik(args);
    EXPECT_EQ(run.status, c.status) << c.said << "\n" << run.err;
    EXPECT_TRUE(Contains(run.err, c.said)) << run.err;
    EXPECT_EQ(fs::exists("out.gba"), c.status == 0 || c.status == 3) << c.said;
  }
  if (fs::exists("locked")) fs::permissions("locked", fs::perms::owner_all);  // so that it can be cleaned away
}

// Checks that the different ways to write options and to name inputs give the same album, with the
// pictures in the expected order.
TEST_F(ZelvikAlbumTest, OptionFormsAndListsOfInputs) {
  SavePicture("a.png", 30, 20, 1);
  SavePicture("b.png", 20, 30, 2);
  // The name begins with a dash, so on the command line it needs -- in front of it. In a list it
  // is taken as a name without that.
  SavePicture("-dash.png", 40, 20, 3);
  // The blank line between the names is passed over: the row that reads this list expects just
  // b.png and then a.png from it.
  WriteFileBytes("list.txt", TextBytes("b.png\n\na.png\n"));
  struct Case {
    std::vector<std::string> args;
    std::string input;                  // standard input
    std::vector<std::string> pictures;  // the album's, in order
  };
  // Inputs on the command line come before those from the list, wherever the option stands. With
  // --files-from list.txt given first, -dash.png is still record 0, followed by b.png and a.png.
  for (const Case& c : std::vector<Case>{
           {{"--output=out.gba", "a.png"}, "", {"a.png"}},
           {{"-oout.gba", "--size=2", "-j1", "a.png"}, "", {"a.png"}},
           {{"a.png", "-o", "out.gba", "-q"}, "", {"a.png"}},  // options after the inputs
           {{"-o", "out.gba", "--", "-dash.png", "a.png"}, "", {"-dash.png", "a.png"}},
           {{"--files-from", "list.txt", "-o", "out.gba", "--", "-dash.png"}, "", {"-dash.png", "b.png", "a.png"}},
           {{"-o", "out.gba", "--files-from=-", "a.png"}, "b.png\n-dash.png\n", {"a.png", "b.png", "-dash.png"}}}) {
    std::vector<std::string> args = {"build"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun run = Zelvik(args, c.input);
    ASSERT_EQ(run.status, 0) << c.args[0] << "\n" << run.err;
    const AlbumFile album = AlbumFile::Read("out.gba", 3072);
    // Asserted, because the loop below asks for one record for each expected picture and must not
    // go past the album's end.
    ASSERT_EQ(album.Count(), static_cast<std::int32_t>(c.pictures.size())) << c.args[0];
    for (std::size_t i = 0; i < c.pictures.size(); ++i) {
      const album::FreeImageBitmap picture = LoadPicture(c.pictures[i]);
      // Order is checked through the content: each record has to equal the conversion of the
      // picture expected in that place.
      EXPECT_TRUE(album.Record(static_cast<std::int32_t>(i)) == ReferenceConvert(picture.get(), true).record)
          << c.args[0] << " record " << i;
    }
  }
}

TEST_F(ZelvikAlbumTest, LogFollowsQuietAndVerbose) {
  SavePicture("a.png", 30, 20, 1);
  WriteFileBytes("notes.txt", TextBytes("not a picture"));
  struct Case {
    std::string option;
    bool pictureLines;
    bool stepLines;
    bool outcome;
  };
  for (const Case& c :
       std::vector<Case>{{"", true, false, true}, {"-v", true, true, true}, {"-q", false, false, false}}) {
    std::vector<std::string> args = {"build", "-o", "out.gba", "a.png", "notes.txt"};
    if (!c.option.empty()) args.push_back(c.option);
    const ProgramRun run = Zelvik(args);
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(Contains(run.err, "picture 1/1: 'a.png'\n"), c.pictureLines) << c.option << "\n" << run.err;
    EXPECT_EQ(Contains(run.err, "  reducing to 256 colours\n"), c.stepLines) << c.option;
    EXPECT_EQ(Contains(run.err, "album written with 1 picture"), c.outcome) << c.option;
    EXPECT_TRUE(Contains(run.err, "left out 'notes.txt'")) << c.option;  // an error, even when quiet
  }
}

TEST_F(ZelvikAlbumTest, DestinationThatWouldDestroyAFileIsRefused) {
  fs::create_directory("pics");
  SavePicture("a.png", 30, 20, 1);
  SavePicture("pics/b.png", 20, 30, 2);
  WriteFileBytes("notes.txt", TextBytes("my notes"));
  const std::vector<std::string> files = {"a.png", "pics/b.png", "notes.txt"};
  std::vector<Bytes> before;
  for (const std::string& file : files) before.push_back(ReadFileBytes(file));
  const std::vector<std::string> namesBefore = FolderNames(".");

  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  for (const Case& c :
       std::vector<Case>{{{"-o", "a.png", "a.png"}, "cannot write 'a.png': it is one of the inputs"},
                         {{"-o", "pics/../a.png", "pics", "./a.png"}, "it is one of the inputs"},
                         {{"-o", "pics/b.png", "pics"}, "it lies in the input folder 'pics'"},
                         {{"--force", "-o", "pics/b.png", "pics"}, "it lies in the input folder 'pics'"},
                         {{"-o", "notes.txt", "a.png"}, "it exists and is not an album (--force replaces it)"}}) {
    std::vector<std::string> args = {"build"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun run = Zelvik(args);
    EXPECT_EQ(run.status, 1) << c.said;
    EXPECT_TRUE(Contains(run.err, c.said)) << run.err;
    EXPECT_FALSE(Contains(run.err, "picture 1/")) << "converted before refusing: " << run.err;
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_TRUE(ReadFileBytes(files[i]) == before[i]) << files[i];
    EXPECT_EQ(FolderNames("."), namesBefore);
  }

  const ProgramRun forced = Zelvik({"build", "--force", "-o", "notes.txt", "a.png"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(AlbumFile::Read("notes.txt", 3072).Count(), 1);
}

// Runs in the child before the program: from here on it is a user with no other process and
// no group, who owns none of the test's files.
void BecomeAnotherUser() {
  // The order matters: groups first, then group, then user, because after setuid the process no
  // longer has the right to change its groups. Any failure ends the child with 126, so that the
  // program does not run as root by mistake.
  if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) ::_exit(126);
}

// A link at the destination is followed only where the kernel's protection of shared folders
// would follow it: in a sticky folder all may write to, another user's link could send the
// album (or with --force any file) anywhere. A link to nothing makes no file, anyone's.
TEST_F(ZelvikAlbumTest, LinksAtTheDestinationAreFollowedOnlyWhereTheSystemWould) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root (lchown)";
  SavePicture("a.png", 30, 20, 1);
  const Bytes oldAlbum = MakeAlbumBytes(MakeViewer(3000), 2);
  const fs::perms shared = fs::perms::all | fs::perms::sticky_bit;
  fs::create_directory("mine");
  fs::create_directory("shared");
  fs::permissions("shared", shared);
  fs::create_directory("theirs");  // a sticky folder of the other user's
  fs::permissions("theirs", shared);
  ASSERT_EQ(::chown("theirs", kOtherUser, kOtherUser), 0);

  struct Case {
    std::string link;    // in a sticky folder all may write to
    std::string points;  // from the folder
    uid_t owner;
    bool force;
    std::string said;  // empty: the link is followed
  };
  const std::string planted =
      "it is a link in a folder all may write to, made by another user; such a link is not followed";
  const Case cases[] = {
      {"shared/other.gba", "../mine/album.gba", kOtherUser, false, planted},
      {"shared/other.gba", "../mine/notes.txt", kOtherUser, true, planted},
      {"shared/other.gba", "../mine/new.gba", kOtherUser, false, planted},
      {"shared/own.gba", "../mine/new.gba", 0, false, "it is a link to a file that does not exist"},
      {"shared/own.gba", "../mine/new.gba", 0, true, "it is a link to a file that does not exist"},
      {"own.gba", "mine/new.gba", 0, false, "it is a link to a file that does not exist"},
      {"shared/own.gba", "../mine/album.gba", 0, false, ""},
      {"theirs/owners.gba", "../mine/album.gba", kOtherUser, false, ""},  // the folder's owner's own link
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link + " -> " + c.points + (c.force ? " --force" : ""));
    WriteFileBytes("mine/album.gba", oldAlbum);
    WriteFileBytes("mine/notes.txt", TextBytes("my notes"));
    fs::remove("mine/new.gba");
    fs::remove(c.link);
    fs::create_symlink(c.points, c.link);
    ASSERT_EQ(::lchown(c.link.c_str(), c.owner, c.owner), 0);
    const fs::path linkFolder = fs::path(c.link).parent_path().empty() ? "." : fs::path(c.link).parent_path();
    const std::vector<std::string> linkFolderBefore = FolderNames(linkFolder);

    std::vector<std::string> args = {"build", "-o", c.link, "a.png"};
    if (c.force) args.insert(args.begin() + 1, "--force");
    const ProgramRun run = Zelvik(args);
    EXPECT_TRUE(fs::is_symlink(c.link));
    EXPECT_EQ(FolderNames(linkFolder), linkFolderBefore);
    EXPECT_TRUE(ReadFileBytes("mine/notes.txt") == TextBytes("my notes"));
    if (c.said.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(AlbumFile::Read("mine/album.gba", 3072).Count(), 1);
      continue;
    }
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(Contains(run.err, "cannot write '" + c.link + "': " + c.said)) << run.err;
    EXPECT_FALSE(Contains(run.err, "Picture (")) << "converted before refusing: " << run.err;
    EXPECT_TRUE(ReadFileBytes("mine/album.gba") == oldAlbum);
    EXPECT_EQ(FolderNames("mine"), (std::vector<std::string>{"album.gba", "notes.txt"}));
  }
}

// What would make the final rename fail is found before any picture is converted: a name too
// long for the filesystem, and another user's file in a sticky folder (which the rename
// could not replace).
TEST_F(ZelvikAlbumTest, ADestinationThatCannotBeReplacedIsRefusedBeforeConverting) {
  SavePicture("a.png", 30, 20, 1);
  const Bytes oldAlbum = MakeAlbumBytes(MakeViewer(3000), 2);
  fs::create_directory("shared");
  fs::permissions("shared", fs::perms::all | fs::perms::sticky_bit);
  // Written by the user running the tests, which makes it another user's file for the child that
  // builds as kOtherUser.
  WriteFileBytes("shared/root.gba", oldAlbum);
  fs::permissions("shared/root.gba", fs::perms::all);  // writable by all: only the folder stops it
  fs::permissions(".", fs::perms::all);                // the other user reads the pictures
  struct Case {
    std::string output;
    bool asAnotherUser;
    std::string said;
  };
  // The name has 256 letters and the ending, 260 bytes in all, and so goes past the 255 that Linux
  // filesystems commonly allow.
  std::vector<Case> cases{{std::string(256, 'n') + ".gba", false, "File name too long"}};
  if (::geteuid() == 0)
    cases.push_back({"shared/root.gba", true, "it belongs to another user in a folder all may write to"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    // Without another user the null pointer becomes an empty function, which StartZelvik does not
    // call.
    const ProgramRun run =
        Zelvik({"build", "-v", "-o", c.output, "a.png"}, c.asAnotherUser ? BecomeAnotherUser : nullptr);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(Contains(run.err, c.said)) << run.err;
    EXPECT_FALSE(Contains(run.err, "Picture (")) << "converted before refusing: " << run.err;
    EXPECT_TRUE(ReadFileBytes("shared/root.gba") == oldAlbum);
    EXPECT_EQ(FolderNames("shared"), std::vector<std::string>{"root.gba"});
    EXPECT_EQ(TemporaryFilesLeft("."), std::vector<std::string>{});
  }
  // The first case has already been checked when this is reached. The skip only makes visible that
  // the second one was not tried.
  if (::geteuid() != 0) GTEST_SKIP() << "building as another user needs root; that case did not run";
}

// A reader gone from the pipe or a file-size limit is a write error like any other: the album
// is whole or not there, an extracted picture whole or not there, and nothing is left to stop
// the next run.
TEST_F(ZelvikAlbumTest, ClosedPipesAndFileSizeLimitsEndNothingHalfWritten) {
  SavePicture("a.png", 30, 20, 1);
  SavePicture("b.png", 20, 30, 2);
  ASSERT_EQ(Zelvik({"build", "--name=out", "-o", "whole.gba", "a.png", "b.png"}).status, 0);
  const Bytes whole = ReadFileBytes("whole.gba");
  const Bytes oldAlbum = MakeAlbumBytes(MakeViewer(3000), 1);
  const auto noReader = [] {  // standard output and error: a pipe whose reader has gone
    int ends[2];
    if (::pipe(ends) != 0 || ::close(ends[0]) != 0 || ::dup2(ends[1], 1) < 0 || ::dup2(ends[1], 2) < 0) ::_exit(125);
  };
  // 2>&-: the album's file would take the number, and the messages with it, unless reopened.
  const auto closedErrors = [] { ::close(2); };
  const auto smallFiles = [] {
    const rlimit size{16384, 16384};
    ::setrlimit(RLIMIT_FSIZE, &size);
  };
  const std::string zelvik = ZELVIK_ALBUM_PROGRAM;

  struct Case {
    const char* name;
    std::function<ProgramRun()> run;
    int status;
    std::string said;  // on standard error, where it can be read
  };
  const Case cases[] = {
      {"no reader",
       [&] {
         return Zelvik({"build", "-v", "-o", "out.gba", "a.png", "b.png"}, noReader);
       },
       0, ""},
      {"2>&-",
       [&] {
         return Zelvik({"build", "-v", "-o", "out.gba", "a.png", "b.png"}, closedErrors);
       },
       0, ""},
      {"2>&1 | head -1",
       [&] {
         return RunProgram({"/bin/bash", "-c",
                            "\"$0\" build -v -o out.gba a.png b.png 2>&1 | head -1 >/dev/null; "
                            "exit ${PIPESTATUS[0]}",
                            zelvik});
       },
       0, ""},
      {"file-size limit",
       [&] {
         return Zelvik({"build", "-o", "out.gba", "a.png", "b.png"}, smallFiles);
       },
       1,
       // at writing the album, or at the picture reader's memory file that the limit also bounds
       "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes("out.gba", oldAlbum);
    const ProgramRun run = c.run();
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(Contains(run.err, c.said)) << run.err;
    EXPECT_TRUE(ReadFileBytes("out.gba") == (c.status == 0 ? whole : oldAlbum));
    EXPECT_EQ(TemporaryFilesLeft("."), std::vector<std::string>{});
  }

  // A picture cut by the limit is not left to block the next extract.
  const ProgramRun limited = Zelvik({"extract", "whole.gba", "back"}, [] {
    const rlimit size{2048, 2048};
    ::setrlimit(RLIMIT_FSIZE, &size);
  });
  EXPECT_EQ(limited.signal, 0);
  EXPECT_EQ(limited.status, 1);
  EXPECT_TRUE(Contains(limited.err, "could not write 'back/a.png': File too large")) << limited.err;
  EXPECT_EQ(FolderNames("back"), std::vector<std::string>{});
  const ProgramRun again = Zelvik({"extract", "whole.gba", "back"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(FolderNames("back"), (std::vector<std::string>{"a.png", "b.png", "thumbnails.png"}));
}

// A list that is a named pipe or a device would keep the build waiting (or reading) for ever:
// refused at once. A pipe the shell makes for the list is read, and so is standard input. A
// line of any length is shown cut.
TEST_F(ZelvikAlbumTest, ListsThatWouldWaitForEverAreRefusedAtOnce) {
  SavePicture("a.png", 30, 20, 1);
  ASSERT_EQ(::mkfifo("list.fifo", 0600), 0);
  fs::create_symlink("/dev/zero", "zeros");
  WriteFileBytes("long.txt", TextBytes(std::string(1 << 20, 'x') + "\na.png\n"));
  const std::string zelvik = ZELVIK_ALBUM_PROGRAM;
  struct Case {
    const char* name;
    std::function<ProgramRun()> run;
    int status;
    std::string said;
  };
  const Case cases[] = {
      {"named pipe",
       [] {
         return Zelvik({"build", "-o", "out.gba", "--files-from", "list.fifo"});
       },
       1, "--files-from 'list.fifo': it is a named pipe"},
      {"device",
       [] {
         return Zelvik({"build", "-o", "out.gba", "--files-from", "zeros"});
       },
       1, "--files-from 'zeros': it is a device"},
      {"long line",
       [] {
         return Zelvik({"build", "-o", "out.gba", "--files-from", "long.txt"});
       },
       1, "File name too long"},
      {"shell's pipe",
       [&] {
         return RunProgram({"/bin/bash", "-c", "\"$0\" build -o out.gba --files-from <(echo a.png)", zelvik});
       },
       0, "zelvik-album: album written with 1 picture"},
      {"standard input",
       [] {
         return Zelvik({"build", "-o", "out.gba", "--files-from", "-"}, std::string("a.png\n"));
       },
       0, "zelvik-album: album written with 1 picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove("out.gba");
    const ProgramRun run = c.run();
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(Contains(run.err, c.said)) << run.err.substr(0, 2000);
    EXPECT_LT(run.err.size(), 2000u) << "a name shown whole";
    EXPECT_EQ(fs::exists("out.gba"), c.status == 0);
  }
}

// Running out of open files is the program's trouble, not the pictures': the build ends saying
// so and the old album stays, instead of an album with the pictures "left out".
TEST_F(ZelvikAlbumTest, RunningOutOfOpenFilesEndsTheBuildAndKeepsTheOldAlbum) {
  // The sanitizers' runtime opens files of its own (its type checks among them) and fails
  // spuriously with no descriptor to spare.
  if (testing_support::kAddressSanitizer) GTEST_SKIP() << "four descriptors leave the sanitizer runtime none";
  std::vector<std::string> args = {"build", "-o", "out.gba"};
  for (std::uint32_t i = 0; i < 3; ++i) args.push_back(SavePicture("p" + std::to_string(i) + ".png", 60, 40, 700 + i));
  WriteFileBytes("two.gba", MakeAlbumBytes(MakeViewer(3000), 2));
  args.push_back("two.gba");
  const Bytes oldAlbum = MakeAlbumBytes(MakeViewer(3000), 1);
  WriteFileBytes("out.gba", oldAlbum);
  // Standard input, output and error, and room for one more: the album's own file.
  const ProgramRun run = Zelvik(args, [] {
    ::close_range(3, ~0u, 0);
    const rlimit files{4, 4};
    ::setrlimit(RLIMIT_NOFILE, &files);
  });
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(Contains(
      run.err, "zelvik-album: the build ran out of resources: too many open files for this program reading 'p0.png'"))
      << run.err;
  EXPECT_FALSE(Contains(run.err, "left out")) << run.err;
  EXPECT_TRUE(ReadFileBytes("out.gba") == oldAlbum);
  EXPECT_EQ(TemporaryFilesLeft("."), std::vector<std::string>{});
}

// Running out while the inputs are added is the machine's trouble too: adding stops at the
// file that met it, the command ends saying what ran out, nothing is left out as unreadable
// and the old album stays. A BMP's header is read by the picture reader; the PNG before it is
// added, the one after it never looked at.
TEST_F(ZelvikAlbumTest, RunningOutWhileAddingEndsTheBuildAndKeepsTheOldAlbum) {
  if (kAddressSanitizer) GTEST_SKIP() << "descriptor and process limits do not apply to a sanitized program";
  SavePicture("a.png", 30, 20, 1);
  SavePicture("b.bmp", 30, 20, 2, FIF_BMP);
  SavePicture("c.png", 30, 20, 3);
  const Bytes oldAlbum = MakeAlbumBytes(MakeViewer(3000), 1);
  fs::permissions(".", fs::perms::all);
  struct Case {
    const char* name;
    std::function<void()> limit;
    std::string said;
  };
  const Case cases[] = {
      {"ulimit -n 10",
       [] {
         ::close_range(3, ~0u, 0);
         const rlimit files{10, 10};
         ::setrlimit(RLIMIT_NOFILE, &files);
       },
       "zelvik-album: adding the pictures ran out of resources: the picture reader's socket: Too many open files "
       "reading 'b.bmp'; nothing was written"},
      // As in the test of thread limits: a user with no other process, whom one process limits.
      {"ulimit -u 1",
       [] {
         const rlimit one{1, 1};
         ::setrlimit(RLIMIT_NPROC, &one);
         if (::getuid() == 0 &&
             (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0))
           ::_exit(126);
       },
       "zelvik-album: adding the pictures ran out of resources: the picture reader "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes("out.gba", oldAlbum);
    fs::permissions("out.gba", fs::perms::all);
    const ProgramRun run = Zelvik({"build", "--json", "-o", "out.gba", "a.png", "b.bmp", "c.png"}, c.limit);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(Contains(run.err, c.said)) << run.err;
    EXPECT_TRUE(Contains(run.err, "reading 'b.bmp'; nothing was written")) << run.err;
    EXPECT_FALSE(Contains(run.err, "left out")) << run.err;
    EXPECT_FALSE(Contains(run.err, "cannot be read")) << run.err;
    const nlohmann::json facts = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_EQ(facts.value("written", true), false) << run.out;
    EXPECT_EQ(facts.value("left_out", nlohmann::json::array()), nlohmann::json::array()) << run.out;
    EXPECT_TRUE(ReadFileBytes("out.gba") == oldAlbum);
    EXPECT_EQ(TemporaryFilesLeft("."), std::vector<std::string>{});
  }
}

// What went wrong is said as it is: a limit on open files or file sizes, an album cut short or
// damaged given as an input.
TEST_F(ZelvikAlbumTest, MessagesSayWhatHappened) {
  SavePicture("a.png", 30, 20, 1);
  SavePicture("big.png", 900, 600, 2);  // 1.6 MB decoded, a small album
  ASSERT_EQ(Zelvik({"build", "-o", "two.gba", "a.png", "big.png"}).status, 0);
  const Bytes two = ReadFileBytes("two.gba");
  WriteFileBytes("cut.gba", Bytes(two.begin(), two.begin() + static_cast<std::ptrdiff_t>(two.size() / 3)));
  Bytes damaged = two;
  const std::string marker = "ZvkT";
  const auto trailer = std::search(damaged.begin(), damaged.end(), marker.begin(), marker.end());
  ASSERT_NE(trailer, damaged.end());
  trailer[16] ^= 0xFF;  // the sum the trailer keeps
  WriteFileBytes("damaged.gba", damaged);

  struct Case {
    const char* name;
    std::vector<std::string> inputs;
    std::function<void()> limit;
    int status;
    std::string said;
    std::string never;
  };
  const Case cases[] = {
      {"ulimit -n 10",
       {"a.png"},
       [] {
         ::close_range(3, ~0u, 0);
         const rlimit files{10, 10};
         ::setrlimit(RLIMIT_NOFILE, &files);
       },
       1,
       "the build ran out of resources: the picture reader's socket: Too many open files",
       "Invalid argument"},
      // The reader writes memory files only: the limit is the album's, whose write fails.
      {"ulimit -f 1",
       {"a.png"},
       [] {
         const rlimit size{1024, 1024};
         ::setrlimit(RLIMIT_FSIZE, &size);
       },
       1,
       "File too large",
       "the reader failed"},
      {"a file-size limit below a decoded picture",
       {"big.png"},
       [] {
         const rlimit size{400 << 10, RLIM_INFINITY};
         ::setrlimit(RLIMIT_FSIZE, &size);
       },
       0,
       "album written with 1 picture",
       "left out"},
      {"an album cut short",
       {"cut.gba", "a.png"},
       {},
       3,
       "left out 'cut.gba': a damaged album, cut short: it holds ",
       "not a picture"},
      {"an album whose trailer disagrees",
       {"damaged.gba", "a.png"},
       {},
       3,
       "damaged 'damaged.gba': damaged: its trailer does not agree with its pictures, copied as it stands",
       "left out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (kAddressSanitizer && c.limit) continue;  // its runtime needs descriptors and files of its own
    std::vector<std::string> args = {"build", "-o", "out.gba"};
    args.insert(args.end(), c.inputs.begin(), c.inputs.end());
    const ProgramRun run = Zelvik(args, c.limit);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(Contains(run.err, c.said)) << run.err;
    EXPECT_FALSE(Contains(run.err, c.never)) << run.err;
  }
}

// A count no cartridge holds is no album, even in a file long enough for it (a sparse one
// costs nothing to make).
TEST_F(ZelvikAlbumTest, InfoRefusesCountsNoCartridgeHolds) {
  const album::ViewerImage viewer = MakeViewer(3000);
  const std::int32_t most = Capacity(album::kCartridgeSizeCount - 1);
  for (const std::int32_t count : {most, most + 1, 100000}) {
    SCOPED_TRACE(count);
    Bytes bytes = MakeAlbumBytes(viewer, 0);
    album::WriteLittleEndian32(bytes.data() + viewer.bytes.size() + 4, static_cast<std::uint32_t>(count));
    WriteFileBytes("sparse.gba", bytes);
    fs::resize_file("sparse.gba", static_cast<std::uintmax_t>(album::AlbumEnd(viewer.bytes.size(), count)));
    const ProgramRun run = Zelvik({"info", "sparse.gba"});
    EXPECT_EQ(run.status, count <= most ? 0 : 1) << run.out;
    EXPECT_TRUE(Contains(run.out, count <= most ? "with " + std::to_string(count) + " pictures" : "not an album"))
        << run.out;
  }
}

// The output lies in the folder that is read, so from the second run on the walk meets the album
// made by the run before.
TEST_F(ZelvikAlbumTest, RebuildingIntoTheInputFolderGivesTheSameAlbum) {
  fs::create_directory("holiday");
  SavePicture("holiday/a.png", 30, 20, 1);
  SavePicture("holiday/b.jpg", 20, 30, 2, FIF_JPEG);
  Bytes first;
  for (int run = 0; run < 3; ++run) {
    const ProgramRun build = Zelvik({"build", "-o", "holiday/album.gba", "holiday"});
    ASSERT_EQ(build.status, 0) << build.err;
    const Bytes album = ReadFileBytes("holiday/album.gba");
    // If the earlier album were taken in as an input, the count would grow from 2 to 4 in the
    // second run.
    EXPECT_EQ(AlbumFile::Read("holiday/album.gba", 3072).Count(), 2) << "run " << run;
    if (run == 0) first = album;
    EXPECT_TRUE(album == first) << "run " << run;
  }
}

TEST_F(ZelvikAlbumTest, ExtractNeverWritesThroughWhatIsAlreadyThere) {
  SavePicture("a.png", 30, 20, 1);
  ASSERT_EQ(Zelvik({"build", "-o", "album.gba", "a.png"}).status, 0);
  WriteFileBytes("target.txt", TextBytes("keep me"));
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "planted link" : "file of its own");
    fs::remove_all("back");
    fs::create_directory("back");
    if (link)
      fs::create_symlink("../target.txt", "back/thumbnails.png");
    else
      WriteFileBytes("back/thumbnails.png", TextBytes("mine"));

    const ProgramRun refused = Zelvik({"extract", "album.gba", "back"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(Contains(refused.err, "'back/thumbnails.png' exists (--force replaces it)")) << refused.err;
    EXPECT_EQ(FolderNames("back"), (std::vector<std::string>{"thumbnails.png"}));  // nothing written

    const ProgramRun forced = Zelvik({"extract", "--force", "album.gba", "back"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_FALSE(fs::is_symlink("back/thumbnails.png"));
    EXPECT_EQ(FreeImage_GetHeight(LoadPicture("back/thumbnails.png").get()), 37u);
    EXPECT_TRUE(ReadFileBytes("target.txt") == TextBytes("keep me"));
  }
}

TEST_F(ZelvikAlbumTest, InfoAndExtractSayWhyAFileCannotBeRead) {
  ASSERT_EQ(::mkfifo("pipe.gba", 0600), 0);
  fs::create_directory("folder.gba");
  WriteFileBytes("locked.gba", MakeAlbumBytes(MakeViewer(3000), 1));
  fs::permissions("locked.gba", fs::perms::none);
  struct Case {
    std::string file;
    std::string said;
  };
  std::vector<Case> cases = {{"gone.gba", "'gone.gba': no such file or folder"},
                             {"pipe.gba", "'pipe.gba': not a regular file"},
                             {"folder.gba", "'folder.gba': it is a folder"}};
  if (::geteuid() != 0) cases.push_back({"locked.gba", "'locked.gba': cannot read it: Permission denied"});
  for (const Case& c : cases) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"info", c.file}, {"extract", c.file, "back"}}) {
      const ProgramRun run = Zelvik(args);
      EXPECT_EQ(run.status, 1) << args[0] << " " << c.file;
      EXPECT_TRUE(Contains(run.err, c.said)) << run.err;
      EXPECT_FALSE(Contains(run.out + run.err, "not an album")) << run.out;
    }
  }
  EXPECT_FALSE(fs::exists("back"));
}

// A name may contain a newline, and only NUL cannot occur in one. With NUL as the separator each
// name arrives as it is.
TEST_F(ZelvikAlbumTest, NulSeparatedListsKeepEveryName) {
  const std::vector<std::string> names = {"with space.png", "with\nnewline.png", "plain.png"};
  for (std::size_t i = 0; i < names.size(); ++i)
    SavePicture(names[i], 30 + 10 * static_cast<int>(i), 20, static_cast<int>(i) + 1);
  std::string list;
  // Built from a count and a character, because adding the literal "\0" would add an empty text
  // and no separator.
  for (const std::string& name : names) list += name + std::string(1, '\0');
  WriteFileBytes("names.lst", TextBytes(list));

  // The list comes once from standard input and once from a file, with the option for NUL once
  // after and once before --files-from. The second form gets the list on standard input as well
  // and does not use it.
  for (const std::vector<std::string>& source :
       std::vector<std::vector<std::string>>{{"--files-from=-", "-0"}, {"--null", "--files-from", "names.lst"}}) {
    std::vector<std::string> args = {"build", "-o", "out.gba"};
    args.insert(args.end(), source.begin(), source.end());
    const ProgramRun run = Zelvik(args, list);
    ASSERT_EQ(run.status, 0) << source[0] << "\n" << run.err;
    const AlbumFile album = AlbumFile::Read("out.gba", 3072);
    ASSERT_EQ(album.Count(), 3) << source[0];
    for (std::size_t i = 0; i < names.size(); ++i) {
      const album::FreeImageBitmap picture = LoadPicture(names[i]);
      EXPECT_TRUE(album.Record(static_cast<std::int32_t>(i)) == ReferenceConvert(picture.get(), true).record)
          << names[i];
    }
    fs::remove("out.gba");
  }

  // Read as lines, such a list would lose names: it is refused, and nothing is written.
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  // Both mistakes count as wrong usage, status 2: a list with NUL characters but without -0, and
  // -0 with no list to apply it to.
  for (const Case& c : std::vector<Case>{{{"--files-from=-"}, "holds NUL characters: give -0 (--null)"},
                                         {{"-0", "plain.png"}, "-0 (--null) goes with --files-from"}}) {
    std::vector<std::string> args = {"build", "-o", "out.gba"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun run = Zelvik(args, list);
    EXPECT_EQ(run.status, 2) << c.said;
    EXPECT_TRUE(Contains(run.err, c.said)) << run.err;
    EXPECT_FALSE(fs::exists("out.gba"));
  }
}

// A lone dash is refused as wrong usage and not taken as a file name, so an album cannot end up in
// a file called "-" by accident.
TEST_F(ZelvikAlbumTest, StandardOutputIsNoPlaceForAnAlbum) {
  SavePicture("a.png", 30, 20, 1);
  const ProgramRun run = Zelvik({"build", "-o", "-", "a.png"});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Contains(run.err, "an album cannot go to standard output (-o -)")) << run.err;
  EXPECT_TRUE(run.out.empty());
  EXPECT_FALSE(fs::exists("-"));
  // A file called "-" is still possible by its path.
  ASSERT_EQ(Zelvik({"build", "-o", "./-", "a.png"}).status, 0);
  EXPECT_EQ(AlbumFile::Read("-", 3072).Count(), 1);
}

// Runs zelvik-album with its standard error on a terminal whose TERM is term; what it wrote there.
std::string RunOnTerminal(const std::vector<std::string>& args, const std::string& term) {
  // Opens the controlling side of a pseudo-terminal. O_NOCTTY keeps it from becoming the terminal
  // of the test process.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  // Access must be granted and the lock released before the other side can be opened. On failure
  // the reason is returned as the text, so the caller's checks fail and show it.
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
    return "no terminal: " + std::string(strerror(errno));
  // Opened before the program starts, so the terminal has a user from the start.
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return "no terminal: " + std::string(strerror(errno));
  // In the child only standard error is put on the terminal. The descriptor made by dup2 does not
  // inherit O_CLOEXEC and survives the start of the program, while the first one is closed there.
  const StartedProgram started = StartZelvik(args, [&] {
    ::dup2(terminal, STDERR_FILENO);
    ::setenv("TERM", term.c_str(), 1);
  });
  ::close(terminal);
  // The parent's copy of the terminal is closed by now, so the program holds the last one.
  // Otherwise the read below would go on waiting after the program had ended.
  std::string written;
  char buffer[4096];
  // Read while it runs: a full terminal would hold it up. The read fails once no one has it open.
  for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
    written.append(buffer, static_cast<std::size_t>(got));
  // Waits for the program only after everything has been read, and collects it so that it does not
  // stay behind as a finished child. Its status is not used.
  FinishProgram(started);
  ::close(master);
  return written;
}

TEST_F(ZelvikAlbumTest, EscapeCodesOnlyWhereATerminalTakesThem) {
  SavePicture("a.png", 30, 20, 1);
  SavePicture("b.png", 20, 30, 2);
  const std::vector<std::string> args = {"build", "-o", "out.gba", "a.png", "b.png"};
  struct Case {
    std::string term;
    bool escapes;
  };
  for (const Case& c : std::vector<Case>{{"xterm", true}, {"dumb", false}, {"", false}}) {
    const std::string written = RunOnTerminal(args, c.term);
    EXPECT_EQ(Contains(written, "\033["), c.escapes) << "TERM=" << c.term << "\n" << written;
    EXPECT_TRUE(Contains(written, "picture 2/2: 'b.png'")) << written;
  }
  const ProgramRun logged = Zelvik(args);
  EXPECT_FALSE(Contains(logged.err, "\033")) << logged.err;
  EXPECT_TRUE(Contains(logged.err, "picture 1/2: 'a.png'\npicture 2/2: 'b.png'\n")) << logged.err;
}

// Captions through info and extract: the name given, each picture's date taken and file name,
// kept when the album is copied into another; extract names its files by them and dates them.
TEST_F(ZelvikAlbumTest, CaptionsAreListedKeptAndExtracted) {
  using json = nlohmann::json;
  SavePicture("dated.png", 40, 30, 1);
  WriteFileBytes("dated.png", testing_support::PngWithExif(ReadFileBytes("dated.png"),
                                                           testing_support::ExifTiff("2024:07:14 10:30:05")));
  SavePicture("plain.png", 40, 30, 2);
  fs::create_directory("other");
  SavePicture("other/plain.png", 40, 30, 3);  // the same file name again
  ASSERT_EQ(Zelvik({"build", "--name=Été", "-o", "first.gba", "dated.png", "plain.png"}).status, 0);
  ASSERT_EQ(Zelvik({"build", "-o", "second.gba", "first.gba", "other/plain.png"}).status, 0);

  const ProgramRun info = Zelvik({"info", "--json", "second.gba"});
  ASSERT_EQ(info.status, 0) << info.err;
  const json facts = json::parse(info.out);
  EXPECT_EQ(facts.at("album_name"), "second") << "by default the album file's name";
  const json expected = json::parse(R"([{"picture": 1, "file_name": "dated.png", "date_taken": "2024-07-14 10:30:05"},
                                        {"picture": 2, "file_name": "plain.png", "date_taken": null},
                                        {"picture": 3, "file_name": "plain.png", "date_taken": null}])");
  EXPECT_EQ(facts.at("captions"), expected);
  EXPECT_EQ(facts.at("other_bytes_after"), 0) << "the caption block is no stray bytes";

  ASSERT_EQ(Zelvik({"extract", "second.gba", "back"}).status, 0);
  EXPECT_EQ(FolderNames("back"),
            (std::vector<std::string>{"dated.png", "plain-0003.png", "plain.png", "thumbnails.png"}));
  std::tm local{};
  local.tm_year = 2024 - 1900, local.tm_mon = 6, local.tm_mday = 14, local.tm_hour = 10, local.tm_min = 30,
  local.tm_sec = 5, local.tm_isdst = -1;
  struct stat status {};
  ASSERT_EQ(::stat("back/dated.png", &status), 0);
  EXPECT_EQ(status.st_mtime, std::mktime(&local)) << "the date taken, as local time";
  ASSERT_EQ(::stat("back/plain.png", &status), 0);
  EXPECT_NE(status.st_mtime, std::mktime(&local));

  // Left out: not one caption byte, and info says there are none.
  ASSERT_EQ(Zelvik({"build", "--no-captions", "--name=Été", "-o", "none.gba", "first.gba"}).status, 0);
  const AlbumFile none = AlbumFile::Read("none.gba", 3072);
  EXPECT_EQ(none.bytes().size(), none.AlbumEnd() + 32);
  const json noFacts = json::parse(Zelvik({"info", "--json", "none.gba"}).out);
  EXPECT_TRUE(noFacts.at("album_name").is_null());
  EXPECT_EQ(noFacts.at("captions"), json::array());
}

TEST_F(ZelvikAlbumTest, JsonReportsSayWhatTheTextSays) {
  SavePicture("a.png", 30, 20, 1);
  SavePicture("b.png", 20, 30, 2);
  WriteFileBytes("notes.txt", TextBytes("not a picture"));
  using nlohmann::json;

  // build: the JSON on standard output, the same facts as lines on standard error.
  const ProgramRun textBuild = Zelvik({"build", "-o", "out.gba", "a.png", "notes.txt", "b.png"});
  const ProgramRun jsonBuild = Zelvik({"build", "--json", "-o", "out.gba", "a.png", "notes.txt", "b.png"});
  ASSERT_EQ(jsonBuild.status, 3) << jsonBuild.err;
  EXPECT_EQ(jsonBuild.err, textBuild.err);
  const json built = json::parse(jsonBuild.out);
  EXPECT_EQ(built.at("output"), "out.gba");
  EXPECT_EQ(built.at("written"), true);
  EXPECT_EQ(built.at("pictures"), AlbumFile::Read("out.gba", 3072).Count());
  EXPECT_TRUE(
      Contains(textBuild.err, "album written with " + std::to_string(built.at("pictures").get<int>()) + " pictures"));
  ASSERT_EQ(built.at("left_out").size(), 1u) << jsonBuild.out;
  const json& leftOut = built.at("left_out")[0];
  EXPECT_TRUE(Contains(textBuild.err, "left out '" + leftOut.at("path").get<std::string>() +
                                          "': " + leftOut.at("reason").get<std::string>() + "\n"));
  EXPECT_EQ(leftOut.at("path"), "notes.txt");
  EXPECT_EQ(built.at("damaged"), json::array());

  // info: each fact of the JSON is in the text, and the text has nothing the JSON lacks.
  for (const std::string& file : {std::string("out.gba"), std::string("notes.txt")}) {
    const ProgramRun text = Zelvik({"info", file});
    const ProgramRun asJson = Zelvik({"info", "--json", file});
    EXPECT_EQ(asJson.status, text.status) << file;
    const json facts = json::parse(asJson.out);
    EXPECT_EQ(facts.at("file"), file);
    const bool isAlbum = facts.at("album").get<bool>();
    EXPECT_EQ(isAlbum, file == "out.gba");
    const auto count = [](const json& value, const char* one, const char* many) {
      return std::to_string(value.get<long>()) + " " + (value.get<long>() == 1 ? one : many);
    };
    if (!isAlbum) {
      EXPECT_EQ(text.out, "'" + file + "': not an album (no viewer with an album after it)\n");
      EXPECT_EQ(facts, (json{{"file", file}, {"album", false}, {"pictures", 0}})) << asJson.out;
      continue;
    }
    EXPECT_EQ(facts.at("pictures"), 2);
    std::string expected = "'" + file + "': an album with " + count(facts.at("pictures"), "picture", "pictures") +
                           " for the viewer it carries\n";
    EXPECT_EQ(facts.at("header_valid"), true);
    expected += "header: valid (logo, complement, entry branch)\n";
    expected += "title: " + facts.at("title").get<std::string>() + "\n";
    expected += "game code: " + facts.at("game_code").get<std::string>() + "\n";
    const std::string saveType = facts.at("save_type").get<std::string>();
    expected += "save type: " + (saveType.empty() ? "none found" : saveType) + "\n";
    expected += "viewer: " + count(facts.at("viewer_bytes"), "byte", "bytes") + ", album at " +
                std::to_string(facts.at("album_offset").get<long>()) + "\n";
    // Said only of our own viewer, which ends in its length and checksum; not of the test's.
    EXPECT_FALSE(facts.contains("viewer_whole")) << asJson.out;
    expected += "album: " + count(facts.at("album_bytes"), "byte", "bytes") + "\n";
    EXPECT_EQ(facts.at("cut_short"), false);
    expected += "cut short: no\n";
    EXPECT_EQ(facts.at("trailer"), "whole");
    expected += "trailer: whole\n";
    expected += "padding: " + count(facts.at("padding_bytes"), "byte", "bytes") + "\n";
    EXPECT_EQ(facts.at("other_bytes_after"), 0);
    if (facts.at("album_name").is_null()) {
      expected += "captions: none\n";
      EXPECT_EQ(facts.at("captions"), json::array());
    } else {
      expected += "album name: " + facts.at("album_name").get<std::string>() + "\ncaptions:";
      for (const json& caption : facts.at("captions")) {
        const std::string date =
            caption.at("date_taken").is_null() ? "(no date)" : caption.at("date_taken").get<std::string>();
        expected += album::FormatText("\n  %4ld  %-19s  %s", caption.at("picture").get<long>(), date.c_str(),
                                      caption.at("file_name").get<std::string>().c_str());
      }
      expected += "\n";
    }
    expected += "file: " + count(facts.at("file_bytes"), "byte", "bytes") + "\n";
    EXPECT_EQ(facts.at("file_bytes"), fs::file_size(file));
    for (const json& size : facts.at("capacity")) {
      const int megabytes = size.at("megabytes").get<int>();
      const std::string label = std::to_string(megabytes) + "MB (" + std::to_string(megabytes * 8) + "Mb)";
      std::ostringstream line;
      line << "  " << std::left << std::setw(13) << label << " " << std::right << std::setw(4)
           << size.at("pictures").get<long>() << " " << (size.at("pictures") == 1 ? "picture" : "pictures") << "\n";
      expected += line.str();
    }
    EXPECT_EQ(text.out, expected) << asJson.out;
    EXPECT_EQ(facts.at("capacity").size(), static_cast<std::size_t>(album::kCartridgeSizeCount));
  }
}

// Each kind of file offered as the viewer, named with --viewer: taken, or refused with its
// reason and no album written.
TEST_F(ZelvikAlbumTest, ViewerFilesAreCheckedBeforeAnAlbumIsWritten) {
  SavePicture("a.png", 30, 20, 1);
  const Bytes real = BuiltViewer();
  if (real.empty()) GTEST_SKIP() << "the viewer is not built here";
  const auto cut = [&real](std::size_t size) {
    return Bytes(real.begin(), real.begin() + static_cast<std::ptrdiff_t>(size));
  };
  Bytes flipped = real;
  // One bit in the middle changes neither the length nor the end of the file, so only the checksum
  // can give it away.
  flipped[real.size() / 2] ^= 0x40;
  Bytes added = real;  // its trailer once more: the file still ends in the marker
  // Copies the last 12 bytes once more. The end still looks right, but the length recorded there
  // is 12 less than the file now has.
  added.insert(added.end(), real.end() - 12, real.end());
  Bytes badComplement = MakeViewerBytes(3000, 5);
  // Changes the stored complement byte of the header and leaves the bytes it is computed from, so
  // the two no longer agree.
  badComplement[0xBD] ^= 0x01;
  const std::string html = "<html><body>Not Found</body></html>";
  struct Case {
    const char* name;
    Bytes bytes;
    std::uintmax_t sparseSize;  // grown to this size without writing, when not 0
    std::string refusal;        // empty: taken
  };
  // The web page has 35 bytes, as its message says. For the viewer without room, 40000 bytes are
  // left below 32 MB, while the sizes used in the padding tests come to 8 + 38912 + 17760 = 56680
  // for an album of one picture. The last row is a single byte over 32 MB.
  const Case cases[] = {
      {"our viewer", real, 0, ""},
      {"a foreign handheld program", MakeViewerBytes(3000, 5), 0, ""},
      {"a web page", Bytes(html.begin(), html.end()), 0, "it is too short to hold a cartridge header (35 bytes)"},
      {"an empty file", {}, 0, "it is empty"},
      {"ours cut inside its header", cut(100), 0, "it is too short to hold a cartridge header (100 bytes)"},
      {"ours cut after its header", cut(4000), 0, "it is cut short"},
      {"ours less its last byte", cut(real.size() - 1), 0, "it is cut short"},
      {"ours with bytes added", added, 0,
       "it is not whole (it says " + std::to_string(real.size()) + " bytes, the file has " +
           std::to_string(added.size())},
      {"ours with a byte changed", flipped, 0, "it is damaged (its checksum does not match its bytes)"},
      {"a wrong complement byte", badComplement, 0, "its header is wrong (the complement byte does not match)"},
      {"no room for a picture", MakeViewerBytes(512), (std::uintmax_t{32} << 20) - 40000,
       "it is too large to leave room for a picture on the largest cartridge"},
      {"larger than a cartridge", MakeViewerBytes(512), (std::uintmax_t{32} << 20) + 1,
       "it is larger than the largest cartridge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes("v.bin", c.bytes);
    // Extends the file without writing data, so that sizes near 32 MB cost neither time nor space.
    if (c.sparseSize != 0) fs::resize_file("v.bin", c.sparseSize);
    fs::remove("out.gba");
    const ProgramRun run = Zelvik({"build", "--viewer", "v.bin", "-o", "out.gba", "a.png"});
    if (c.refusal.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(fs::exists("out.gba"));
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(Contains(run.err, "v.bin in . is not a viewer program: " + c.refusal)) << run.err;
      EXPECT_FALSE(fs::exists("out.gba"));
    }
  }
}

// A viewer.bin found only by looking that is no viewer is passed over with a warning; one the
// person named through $ZELVIK_VIEWER ends the search.
TEST_F(ZelvikAlbumTest, AJunkViewerInTheWorkingFolderDoesNotHideTheOneBesideTheProgram) {
  SavePicture("a.png", 30, 20, 1);
  const Bytes real = BuiltViewer();
  if (real.empty()) GTEST_SKIP() << "the viewer is not built here";
  const std::string html = "<html>404</html>";
  // Replaces the fixture's good viewer with a page too short to be one. As the working folder is
  // searched first, this is the file the program meets first.
  WriteFileBytes("viewer.bin", Bytes(html.begin(), html.end()));

  const ProgramRun run = Zelvik({"build", "-o", "out.gba", "a.png"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "warning: viewer.bin in " + fs::current_path().string() +
                                    " is not a viewer program: it is too short to hold a cartridge header"))
      << run.err;
  const Bytes album = ReadFileBytes("out.gba");
  // The comparison below reads as many bytes of the album as the viewer has, so the album has to
  // be longer than that.
  ASSERT_GT(album.size(), real.size());
  // An album starts with the viewer it was built with, so equal bytes show that the one beside the
  // program was used.
  EXPECT_TRUE(std::equal(real.begin(), real.end(), album.begin()));

  fs::remove("out.gba");
  WriteFileBytes("named.bin", Bytes(html.begin(), html.end()));
  // With the junk file gone, a warning could only come from the named one. The good viewer beside
  // the program is still there, and the build must not fall back on it.
  fs::remove("viewer.bin");
  const ProgramRun named =
      Zelvik({"build", "-o", "out.gba", "a.png"}, [] { ::setenv("ZELVIK_VIEWER", "named.bin", 1); });
  EXPECT_EQ(named.status, 1);
  EXPECT_TRUE(Contains(named.err, "named.bin in " + fs::current_path().string() + " is not a viewer program"))
      << named.err;
  EXPECT_FALSE(Contains(named.err, "warning")) << named.err;
  EXPECT_FALSE(fs::exists("out.gba"));
}

// info and extract read the viewer each album carries: they run in a folder without any
// viewer, by a program with none beside it.
TEST_F(ZelvikAlbumTest, InfoTellsAWholeAPaddedAndACutShortAlbumWithoutAViewer) {
  SavePicture("a.png", 30, 20, 1);
  SavePicture("b.png", 20, 30, 2);
  // Without captions: the sizes told are the album's and its trailer's.
  ASSERT_EQ(Zelvik({"build", "--no-captions", "-o", "whole.gba", "a.png", "b.png"}).status, 0);
  const ProgramRun padded = Zelvik({"build", "--no-captions", "--pad=128k", "-o", "padded.gba", "a.png", "b.png"});
  ASSERT_EQ(padded.status, 0) << padded.err;
  const Bytes whole = ReadFileBytes("whole.gba");
  fs::create_directory("empty");
  fs::copy_file("whole.gba", "empty/whole.gba");
  fs::copy_file("padded.gba", "empty/padded.gba");
  WriteFileBytes("empty/short.gba", Bytes(whole.begin(), whole.end() - 20000));
  fs::remove("viewer.bin");

  const std::size_t albumEnd = 3072 + 8 + 2 * 38912 + 17760;
  const std::size_t paddedSize = ReadFileBytes("padded.gba").size();
  EXPECT_EQ(paddedSize, 131072u * ((albumEnd + 32 + 131071) / 131072));
  struct Case {
    const char* file;
    int status;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"whole.gba",
       0,
       {"'whole.gba': an album with 2 pictures for the viewer it carries",
        "header: valid (logo, complement, entry branch)", "viewer: 3000 bytes, album at 3072",
        "album: " + std::to_string(albumEnd - 3072) + " bytes", "cut short: no", "trailer: whole", "padding: 0 bytes",
        "file: " + std::to_string(albumEnd + 32) + " bytes"}},
      {"padded.gba",
       0,
       {"'padded.gba': an album with 2 pictures for the viewer it carries", "cut short: no", "trailer: whole",
        "padding: " + std::to_string(paddedSize - albumEnd - 32) + " bytes"}},
      {"short.gba",
       1,
       {"'short.gba': an album with 2 pictures for the viewer it carries",
        "cut short: yes, the file has " + std::to_string(whole.size() - 20000) + " bytes of the " +
            std::to_string(albumEnd + 32) + " its 2 pictures and trailer need"}},
  };
  const auto inEmpty = [] {
    if (::chdir("empty") != 0) ::_exit(99);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ProgramRun info = ZelvikAway({"info", c.file}, inEmpty);
    EXPECT_EQ(info.status, c.status) << info.err;
    for (const std::string& line : c.lines) EXPECT_TRUE(Contains(info.out, line + "\n")) << line << "\n" << info.out;
  }
  EXPECT_EQ(ZelvikAway({"extract", "padded.gba", "back"}, inEmpty).status, 0);
  EXPECT_EQ(FolderNames("empty/back"),
            (std::vector<std::string>{"picture-0001.png", "picture-0002.png", "thumbnails.png"}));
  const ProgramRun cutShort = ZelvikAway({"extract", "short.gba", "cut"}, inEmpty);
  EXPECT_EQ(cutShort.status, 1);
  EXPECT_TRUE(Contains(cutShort.err, "'short.gba': the album is cut short")) << cutShort.err;
  EXPECT_FALSE(fs::exists("empty/cut/picture-0001.png"));
}

// Padding fills with 0xFF after the trailer; a padded album is read back and copied like any other.
TEST_F(ZelvikAlbumTest, PaddedAlbumsAreWholeBlocksAndReadBackAsAlbums) {
  SavePicture("a.png", 30, 20, 1);
  struct Case {
    const char* pad;
    std::size_t size;
  };
  const std::size_t end = 3072 + 8 + 38912 + 17760 + 32;
  const Case cases[] = {{"none", end}, {"128k", 131072}, {"pow2", 65536}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pad);
    const ProgramRun run =
        Zelvik({"build", "--no-captions", std::string("--pad=") + c.pad, "-o", "padded.gba", "a.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Bytes bytes = ReadFileBytes("padded.gba");
    EXPECT_EQ(bytes.size(), c.size);
    EXPECT_TRUE(std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(end), bytes.end(),
                            [](std::uint8_t b) { return b == 0xFF; }));
    const ProgramRun copied = Zelvik({"build", "-o", "copy.gba", "padded.gba", "a.png"});
    EXPECT_EQ(copied.status, 0) << copied.err;
    const AlbumFile copy = AlbumFile::Read("copy.gba", 3072);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.bytes().size(), copy.ExpectedSize());
    EXPECT_TRUE(copy.Record(0) == AlbumFile(bytes, 3072).Record(0));
  }
  const ProgramRun wrong = Zelvik({"build", "--pad=1m", "-o", "x.gba", "a.png"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_TRUE(Contains(wrong.err, "--pad takes 128k, pow2 or none, not '1m'")) << wrong.err;
}

TEST_F(ZelvikAlbumTest, OptionsGetTheMessagesGnuToolsGive) {
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  for (const Case& c : std::vector<Case>{
           {{"build", "--co"}, "option '--co' is ambiguous; possibilities: '--colour' '--colour-managed'\n"},
           {{"--co", "build"}, "option '--co' is ambiguous"},
           {{"info", "--json=yes", "x.gba"}, "option '--json' takes no value\n"},
           {{"build", "--no-rot=1"}, "option '--no-rotate' takes no value\n"},
           {{"build", "-o"}, "option '-o' needs a value\n"},
           {{"build", "-Z"}, "unknown option '-Z'\n"},
           {{"info", "--jobs=2", "x.gba"}, "option '--jobs' does not apply to info\n"},
           {{"--jobs", "2", "build"}, "option '--jobs' goes after the command it belongs to\n"},
           {{"-q"}, "no command given\n"},
           {{"help", "bild"}, "unknown command 'bild'; did you mean 'build'?\n"}}) {
    const ProgramRun run = Zelvik(c.args);
    EXPECT_EQ(run.status, 2) << c.said;
    EXPECT_TRUE(Contains(run.err, "zelvik-album: " + c.said)) << run.err;
    EXPECT_TRUE(Contains(run.err, "Try 'zelvik-album --help' for more information.\n")) << run.err;
  }
}

TEST_F(ZelvikAlbumTest, OptionsOfEveryCommandGoBeforeItToo) {
  SavePicture("a.png", 30, 20, 1);
  fs::rename("viewer.bin", "other.bin");
  const ProgramRun quiet = Zelvik({"-q", "--viewer=other.bin", "build", "-o", "out.gba", "a.png"});
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(AlbumFile::Read("out.gba", 3072).Count(), 1);
  const ProgramRun verbose = Zelvik({"-v", "--viewer", "other.bin", "build", "-o", "out.gba", "a.png"});
  EXPECT_EQ(verbose.status, 0) << verbose.err;
  EXPECT_TRUE(Contains(verbose.err, "  reducing to 256 colours\n")) << verbose.err;
  // The command's own options after its name still win, as the last of an option does.
  EXPECT_EQ(Zelvik({"-v", "info", "-q", "out.gba"}).out, "");

  // Help and version before the command are the program's.
  const std::string help = Zelvik({"--help"}).out;
  EXPECT_EQ(Zelvik({"-q", "--help", "build"}).out, help);
  EXPECT_EQ(Zelvik({"help"}).out, help);
  EXPECT_EQ(Zelvik({"-v", "--version"}).out, Zelvik({"--version"}).out);
  // help COMMAND is the command's own help.
  for (const char* command : {"build", "info", "extract"}) {
    const ProgramRun asked = Zelvik({"help", command});
    EXPECT_EQ(asked.status, 0) << command;
    EXPECT_EQ(asked.out, Zelvik({command, "--help"}).out) << command;
    EXPECT_EQ(asked.out.rfind(std::string("Usage: zelvik-album ") + command, 0), 0u) << asked.out;
  }
}

TEST_F(ZelvikAlbumTest, QuietInfoLeavesTheAnswerToItsExitStatus) {
  SavePicture("a.png", 30, 20, 1);
  ASSERT_EQ(Zelvik({"build", "-q", "-o", "out.gba", "a.png"}).status, 0);
  struct Case {
    std::vector<std::string> args;
    int status;
    bool json;
  };
  for (const Case& c : std::vector<Case>{{{"info", "-q", "out.gba"}, 0, false},
                                         {{"info", "--quiet", "a.png"}, 1, false},
                                         {{"-q", "info", "a.png"}, 1, false},
                                         {{"info", "-q", "--json", "out.gba"}, 0, true}}) {
    const ProgramRun run = Zelvik(c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back();
    EXPECT_EQ(run.err, "") << c.args.back();
    if (c.json)
      EXPECT_EQ(nlohmann::json::parse(run.out).at("pictures"), 1) << run.out;
    else
      EXPECT_EQ(run.out, "") << c.args.back();
  }
  // An error is still one.
  const ProgramRun gone = Zelvik({"info", "-q", "gone.gba"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.err, "zelvik-album: 'gone.gba': no such file or folder\n");
}

TEST_F(ZelvikAlbumTest, WriteErrorsOnStandardOutputAreFailures) {
  SavePicture("a.png", 30, 20, 1);
  ASSERT_EQ(Zelvik({"build", "-q", "-o", "old.gba", "a.png"}).status, 0);
  const auto toFullDisk = [] {
    const int full = ::open("/dev/full", O_WRONLY);
    if (full < 0 || ::dup2(full, 1) < 0) ::_exit(99);
  };
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"},
                                             {"--version"},
                                             {"help", "build"},
                                             {"build", "--help"},
                                             {"info", "--help"},
                                             {"extract", "--help"},
                                             {"info", "old.gba"},
                                             {"info", "--json", "old.gba"},
                                             {"info", "a.png"},  // not an album, and the report of that lost too
                                             {"build", "--json", "-o", "out.gba", "a.png"},
                                             {"build", "--json", "-o", "none.gba", "notes.txt"},
                                             {"extract", "old.gba", "back"}}) {
    WriteFileBytes("notes.txt", Bytes{'h', 'i'});
    const ProgramRun run = Zelvik(args, toFullDisk);
    const bool writesNothing = args[0] == "extract" && args.size() == 3;
    if (writesNothing) {
      // Its report goes to standard error: nothing is lost on standard output.
      EXPECT_EQ(run.status, 0) << run.err;
      continue;
    }
    EXPECT_EQ(run.status, 1) << args.back() << "\n" << run.err;
    EXPECT_TRUE(Contains(run.err, "zelvik-album: write error: No space left on device\n")) << args.back() << "\n"
                                                                                           << run.err;
  }
  // The album the report was about was written all the same, and says so on standard error.
  EXPECT_EQ(AlbumFile::Read("out.gba", 3072).Count(), 1);
}

TEST_F(ZelvikAlbumTest, BuildJsonListsWhatWasLeftOutWhenItIsEverything) {
  WriteFileBytes("notes.txt", Bytes{'h', 'i'});
  WriteFileBytes("empty.png", Bytes{});
  const ProgramRun run = Zelvik({"build", "--json", "-o", "out.gba", "notes.txt", "empty.png"});
  EXPECT_EQ(run.status, 1);
  const nlohmann::json report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report.at("output"), "out.gba");
  EXPECT_EQ(report.at("written"), false);
  EXPECT_EQ(report.at("pictures"), 0);
  ASSERT_EQ(report.at("left_out").size(), 2u) << run.out;
  EXPECT_EQ(report.at("left_out")[0].at("path"), "notes.txt");
  EXPECT_EQ(report.at("left_out")[1].at("path"), "empty.png");
  EXPECT_EQ(report.at("damaged"), nlohmann::json::array());
  // The same as the text says.
  EXPECT_TRUE(Contains(run.err, "zelvik-album: left out 'notes.txt': " +
                                    report.at("left_out")[0].at("reason").get<std::string>() + "\n"))
      << run.err;
  EXPECT_TRUE(Contains(run.err, "zelvik-album: no pictures to put in the album; nothing was written\n")) << run.err;
  EXPECT_FALSE(fs::exists("out.gba"));
}

TEST_F(ZelvikAlbumTest, NamesInMessagesAreQuotedAsAShellTakesThemBack) {
  // A name with a line end, an escape code, a quote, bytes that are not UTF-8, and plain ones.
  struct Case {
    std::string name;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"plain.png", "'plain.png'"},
      {"two words.png", "'two words.png'"},
      {"a\nb.png", "'a'$'\\n''b.png'"},
      {"\033[31mred.png", "$'\\033''[31mred.png'"},
      {"tab\t", "'tab'$'\\t'"},
      {"it's.png", "'it'\\''s.png'"},
      {"caf\xc3\xa9.png", "'caf\xc3\xa9.png'"},
      {"bad\xff\xfe.png", "'bad'$'\\377\\376''.png'"},
      {"\xc2\x9b"
       "2J.png",
       "$'\\302\\233''2J.png'"},  // the one-character form of ESC [
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // Missing: told before anything is read.
    const ProgramRun missing = Zelvik({"build", "-o", "out.gba", c.name});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "zelvik-album: " + c.shown + ": no such file or folder\n");
    // There, and not a picture: left out, by the same name; --json keeps the name as it is.
    WriteFileBytes(c.name, Bytes{'h', 'i'});
    SavePicture("a.png", 30, 20, 1);
    const ProgramRun built = Zelvik({"build", "--json", "-o", "out.gba", c.name, "a.png"});
    EXPECT_EQ(built.status, 3);
    EXPECT_TRUE(Contains(built.err, "zelvik-album: left out " + c.shown + ": ")) << built.err;
    EXPECT_TRUE(Contains(built.err, "picture 1/1: 'a.png'\n")) << built.err;
    EXPECT_EQ(built.err.find('\033'), std::string::npos) << built.err;
    const nlohmann::json report =
        nlohmann::json::parse(built.out, nullptr, true, false);  // invalid bytes come as U+FFFD
    if (c.name.find('\xff') == std::string::npos) {
      EXPECT_EQ(report.at("left_out")[0].at("path").get<std::string>(), c.name);
    }
    // info and extract name it the same way.
    EXPECT_EQ(Zelvik({"info", c.name}).out, c.shown + ": not an album (no viewer with an album after it)\n");
    EXPECT_EQ(Zelvik({"extract", c.name, "back"}).err,
              "zelvik-album: " + c.shown + ": not an album (no viewer with an album after it)\n");
    fs::remove(c.name);
  }
}

TEST_F(ZelvikAlbumTest, AMissingFileIsToldInOneWording) {
  SavePicture("a.png", 30, 20, 1);
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"build", "-o", "out.gba", "a.png", "gone"},
                                             {"build", "-o", "out.gba", "--files-from", "gone"},
                                             {"info", "gone"},
                                             {"extract", "gone", "back"},
                                             {"build", "--viewer", "gone", "-o", "out.gba", "a.png"}}) {
    const ProgramRun run = Zelvik(args);
    EXPECT_EQ(run.status, 1) << args[0];
    // A list or a viewer is named by its option.
    const std::string option = args[1] == "--viewer"                          ? "--viewer "
                               : args.size() > 3 && args[3] == "--files-from" ? "--files-from "
                                                                              : "";
    EXPECT_EQ(run.err, "zelvik-album: " + option + "'gone': no such file or folder\n") << args[0];
  }
  EXPECT_FALSE(fs::exists("out.gba"));
}

// The developer tools share the command line's manners: --help is help, an option is never a folder.
TEST_F(ZelvikAlbumTest, ToolsTakeHelpAndRefuseOptionsInsteadOfMakingFolders) {
  const std::string tool = SAMPLE_PICTURES_PROGRAM;
  const ProgramRun help = RunProgram({tool, "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: make-sample-pictures DIR\n", 0), 0u) << help.out;
  const ProgramRun full = RunProgram({tool, "--help"}, [] {
    const int devFull = ::open("/dev/full", O_WRONLY);
    if (devFull < 0 || ::dup2(devFull, 1) < 0) ::_exit(99);
  });
  EXPECT_EQ(full.status, 1);
  EXPECT_TRUE(Contains(full.err, "make-sample-pictures: write error: No space left on device\n")) << full.err;
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  for (const Case& c : std::vector<Case>{{{"--frobnicate"}, "unknown option '--frobnicate'"},
                                         {{"-x", "pics"}, "unknown option '-x'"},
                                         {{}, "no folder given"},
                                         {{"a", "b"}, "one folder only"}}) {
    std::vector<std::string> argv{tool};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProgramRun run = RunProgram(argv);
    EXPECT_EQ(run.status, 2) << c.said;
    EXPECT_EQ(run.err,
              "make-sample-pictures: " + c.said + "\nTry 'make-sample-pictures --help' for more information.\n");
  }
  EXPECT_EQ(FolderNames("."), std::vector<std::string>{"viewer.bin"});
  // After --, a name is a name.
  EXPECT_EQ(RunProgram({tool, "--", "-pics"}).status, 0);
  EXPECT_FALSE(FolderNames("-pics").empty());
}

}  // namespace

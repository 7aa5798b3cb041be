// The zelvik-album program as people run it: exit statuses, messages and the files it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "album/AlbumLayout.h"
#include "album/AlbumPictures.h"
#include "support/TestSupport.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Slurp(int fd) {
  std::string text;
  ::lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return text;
}

int TemporaryFile() {
  std::string pattern = (fs::temp_directory_path() / "zelvik-run-XXXXXX").string();
  const int fd = ::mkstemp(pattern.data());
  ::unlink(pattern.c_str());
  return fd;
}

// Runs zelvik-album with the arguments in the working directory; stdin is empty.
ProgramRun Zelvik(const std::vector<std::string>& args) {
  const int out = TemporaryFile();
  const int err = TemporaryFile();
  const pid_t child = ::fork();
  if (child == 0) {
    const int none = ::open("/dev/null", O_RDONLY);
    ::dup2(none, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(ZELVIK_ALBUM_PROGRAM)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ProgramRun run;
  int status = 0;
  ::waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = Slurp(out);
  run.err = Slurp(err);
  return run;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ZelvikAlbumTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFileBytes("viewer.bin", MakeViewerBytes(3000)); }
  static std::int32_t Capacity(int sizeIndex) { return album::ComputeCapacity(sizeIndex, 3072); }

  const TemporaryWorkingDirectory folder_;
};

TEST_F(ZelvikAlbumTest, HelpForTheProgramAndEachCommand) {
  for (const auto& [args, usage] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--help"}, "usage: zelvik-album COMMAND"},
           {{"build", "--help"}, "usage: zelvik-album build -o OUT.gba"},
           {{"info", "--help"}, "usage: zelvik-album info FILE.gba"},
           {{"extract", "--help"}, "usage: zelvik-album extract FILE.gba DIR"}}) {
    const ProgramRun run = Zelvik(args);
    EXPECT_EQ(run.status, 0) << args[0];
    EXPECT_EQ(run.out.rfind(usage, 0), 0u) << run.out;
  }
}

TEST_F(ZelvikAlbumTest, WrongUsageExitsWithTwo) {
  SavePicture("a.png", 30, 20, 1);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {},
           {"bake"},
           {"build", "a.png"},                                // no output
           {"build", "-o", "out.gba"},                        // no input
           {"build", "-o", "out.gba", "--size", "3", "a.png"},
           {"build", "-o", "out.gba", "--sharpen", "a.png"},
           {"info"},
           {"extract", "out.gba"}}) {
    const ProgramRun run = Zelvik(args);
    EXPECT_EQ(run.status, 2) << (args.empty() ? "" : args.back()) << "\n" << run.err;
    EXPECT_FALSE(run.err.empty());
  }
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
  EXPECT_TRUE(Contains(build.err, "Picture (0000/0004) : pics/a.png")) << build.err;
  EXPECT_TRUE(Contains(build.err, "Album written with 4 pictures to out.gba")) << build.err;
  EXPECT_FALSE(fs::exists(album::kTemporaryAlbumName));
  const AlbumFile album = AlbumFile::Read("out.gba", 3072);
  EXPECT_EQ(album.Count(), 4);
  EXPECT_EQ(album.bytes().size(), album.ExpectedSize());
  const album::FreeImageBitmap extra = LoadPicture("extra.png");
  EXPECT_TRUE(album.Record(3) == ReferenceConvert(extra.get(), true).record);

  const ProgramRun info = Zelvik({"info", "out.gba"});
  EXPECT_EQ(info.status, 0);
  EXPECT_TRUE(Contains(info.out, "out.gba: an album for viewer.bin with 4 pictures")) << info.out;
  EXPECT_TRUE(std::regex_search(info.out, std::regex("\\n +32MB \\(256Mb\\) +" + std::to_string(Capacity(4)) + " pictures\\n")))
      << info.out;
  EXPECT_TRUE(std::regex_search(info.out, std::regex("\\n +2MB \\(16Mb\\) +" + std::to_string(Capacity(0)) + " pictures\\n")))
      << info.out;

  const ProgramRun notAlbum = Zelvik({"info", "extra.png"});
  EXPECT_EQ(notAlbum.status, 1);
  EXPECT_TRUE(Contains(notAlbum.out, "extra.png: not an album for viewer.bin")) << notAlbum.out;

  const ProgramRun extract = Zelvik({"extract", "out.gba", "back"});
  ASSERT_EQ(extract.status, 0) << extract.err;
  EXPECT_EQ(FolderNames("back"), (std::vector<std::string>{"picture-0001.png", "picture-0002.png", "picture-0003.png",
                                                           "picture-0004.png", "thumbnails.png"}));
  // Each pixel is the record's palette colour, each 5-bit channel widened to 8 bits.
  const Bytes record = album.Record(3);
  const album::FreeImageBitmap picture = LoadPicture("back/picture-0004.png");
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

TEST_F(ZelvikAlbumTest, SizeBoundsTheAlbum) {
  WriteFileBytes("big.gba", MakeAlbumBytes(MakeViewer(3000), Capacity(0) + 1));
  const ProgramRun refused = Zelvik({"build", "--size", "2", "-o", "out.gba", "big.gba"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(Contains(refused.err, "Too many \xC2\xA8pictures: Maximum Album Size of " + std::to_string(Capacity(0)) +
                                        " Pictures"))
      << refused.err;
  EXPECT_FALSE(fs::exists("out.gba"));
  EXPECT_FALSE(fs::exists(album::kTemporaryAlbumName));

  const ProgramRun accepted = Zelvik({"build", "--size", "4", "-o", "out.gba", "big.gba"});
  EXPECT_EQ(accepted.status, 0) << accepted.err;
  EXPECT_EQ(AlbumFile::Read("out.gba", 3072).Count(), Capacity(0) + 1);
}

TEST_F(ZelvikAlbumTest, NoRotateKeepsTallPicturesUpright) {
  SavePicture("tall.png", 60, 90, 9);
  const album::FreeImageBitmap tall = LoadPicture("tall.png");
  for (const bool rotate : {true, false}) {
    std::vector<std::string> args = {"build", "-o", "out.gba", "tall.png"};
    if (!rotate) args.insert(args.begin() + 1, "--no-rotate");
    const ProgramRun run = Zelvik(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Contains(run.err, "  Rotate\n"), rotate) << run.err;
    EXPECT_TRUE(AlbumFile::Read("out.gba", 3072).Record(0) == ReferenceConvert(tall.get(), rotate).record);
  }
}

TEST_F(ZelvikAlbumTest, LargePicturesOnlyWhenAllowed) {
  const album::FreeImageBitmap large(FreeImage_Allocate(8193, 10, 8));
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, large.get(), "large.png", 0));

  const ProgramRun skipped = Zelvik({"build", "-o", "out.gba", "large.png"});
  EXPECT_EQ(skipped.status, 1);
  EXPECT_TRUE(Contains(skipped.err, "skipped large.png: larger than 8192 pixels")) << skipped.err;
  EXPECT_TRUE(Contains(skipped.err, "There is no Picture in your List")) << skipped.err;
  EXPECT_FALSE(fs::exists("out.gba"));

  const ProgramRun allowed = Zelvik({"build", "--allow-large", "-o", "out.gba", "large.png"});
  EXPECT_EQ(allowed.status, 0) << allowed.err;
  EXPECT_EQ(AlbumFile::Read("out.gba", 3072).Count(), 1);
}

TEST_F(ZelvikAlbumTest, MissingInputOrViewerWritesNothing) {
  SavePicture("a.png", 30, 20, 1);
  const ProgramRun missing = Zelvik({"build", "-o", "out.gba", "a.png", "gone.png"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(Contains(missing.err, "gone.png")) << missing.err;

  fs::rename("viewer.bin", "other.bin");
  const ProgramRun noViewer = Zelvik({"build", "-o", "out.gba", "a.png"});
  EXPECT_EQ(noViewer.status, 1);
  EXPECT_TRUE(Contains(noViewer.err, "viewer.bin")) << noViewer.err;
  // Each place looked at is named, the working folder's first.
  EXPECT_TRUE(Contains(noViewer.err, "looked in:\n  " + (fs::current_path() / "viewer.bin").string())) << noViewer.err;
  EXPECT_EQ(Zelvik({"info", "a.png"}).status, 1);
  EXPECT_FALSE(fs::exists("out.gba"));

  const ProgramRun otherViewer = Zelvik({"build", "--viewer", "other.bin", "-o", "out.gba", "a.png"});
  EXPECT_EQ(otherViewer.status, 0) << otherViewer.err;
  EXPECT_EQ(AlbumFile::Read("out.gba", 3072).Count(), 1);
}

TEST_F(ZelvikAlbumTest, FailedSaveIsAFailureAndKeepsTheOldAlbum) {
  SavePicture("a.png", 30, 20, 1);
  fs::create_directory("taken");
  const ProgramRun run = Zelvik({"build", "-o", "taken", "a.png"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Contains(run.err, "cannot write taken")) << run.err;
  EXPECT_TRUE(fs::is_directory("taken"));
  EXPECT_FALSE(fs::exists(album::kTemporaryAlbumName));
}

TEST_F(ZelvikAlbumTest, PictureThatCannotBeConvertedIsReported) {
  SavePicture("a.png", 30, 20, 1);
  const album::FreeImageBitmap grey(FreeImage_AllocateT(FIT_UINT16, 40, 30));
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, grey.get(), "grey16.png", 0));
  const ProgramRun run = Zelvik({"build", "-o", "out.gba", "grey16.png", "a.png"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "left out grey16.png")) << run.err;
  EXPECT_TRUE(Contains(run.err, "Album written with 1 picture to out.gba")) << run.err;
  const AlbumFile album = AlbumFile::Read("out.gba", 3072);
  EXPECT_EQ(album.Count(), 1);
  EXPECT_EQ(album.bytes().size(), album.ExpectedSize());
}

}  // namespace

// End to end: albums built by the command-line builder with the project's own viewer.bin,
// run in the emulator library, the screen compared pixel for pixel with the album's bytes.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Emulator.h"
#include "album/AlbumLayout.h"
#include "album/AlbumPictures.h"
#include "album/AlbumReader.h"
#include "album/FreeImageBitmap.h"
#include "album/ViewerImage.h"
#include "tools/SamplePictures.h"
#include "viewer/Canvas.h"
#include "viewer/Screens.h"

extern "C" char** environ;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Frames the viewer gets to settle: the first whole frame is about frame 10.
constexpr int kBootFrames = 20;
constexpr int kSettleFrames = 3;
constexpr int kSlideshowFrames = 4 * 60;

Bytes ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs a program with an argument list (no shell); gives its exit status and standard output.
int RunProgram(const std::vector<std::string>& args, std::string* output = nullptr) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
  close(pipeEnds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A screen as the emulator shows it: 0x00BBGGRR per pixel.
using Screen = std::vector<std::uint32_t>;
constexpr int kWidth = EMULATOR_SCREEN_WIDTH;
constexpr int kHeight = EMULATOR_SCREEN_HEIGHT;

std::uint32_t Shown(std::uint16_t colour) {
  return album::ExpandChannel(colour & 31u) | album::ExpandChannel((colour >> 5) & 31u) << 8 |
         album::ExpandChannel((colour >> 10) & 31u) << 16;
}

Screen Shown(const std::vector<std::uint16_t>& pixels) {
  Screen screen(pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) screen[i] = Shown(pixels[i]);
  return screen;
}

std::uint16_t Colour16(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }

// What the viewer must show for a picture record: each index through the record's palette.
Screen ExpectedPicture(const std::uint8_t* record) {
  std::vector<std::uint16_t> pixels(kWidth * kHeight);
  for (int i = 0; i < kWidth * kHeight; ++i)
    pixels[i] = Colour16(record + 2 * record[album::kPaletteBytes + i]);
  return Shown(pixels);
}

struct AlbumView {
  album::AlbumContents contents;
  std::int32_t count() const { return contents.info.pictureCount; }
  const std::uint8_t* record(std::int32_t i) const { return contents.records.data() + std::size_t{album::kRecordSize} * i; }
};

// The album's thumbnail strips of the page of the selection, as they stand, rows beyond the
// last strip black.
std::vector<std::uint16_t> StripPixels(const AlbumView& album, std::int32_t selected) {
  std::vector<std::uint16_t> pixels(kWidth * kHeight, 0);
  const std::int64_t strips = album::StripCount(album.count());
  const std::int64_t first = (selected / THUMBS_PER_PAGE) * STRIPS_PER_PAGE;
  for (std::int64_t s = first; s < std::min(strips, first + STRIPS_PER_PAGE); ++s) {
    const std::uint8_t* strip = album.contents.thumbnails.data() + album::kStripSize * s;
    for (int p = 0; p < album::kStripSize / 2; ++p)
      pixels[(s - first) * album::kStripSize / 2 + p] = Colour16(strip + 2 * p);
  }
  return pixels;
}

// The sheet: the strips, with the frame and the status line drawn over them.
Screen ExpectedSheet(const AlbumView& album, std::int32_t selected) {
  std::vector<std::uint16_t> pixels = StripPixels(album, selected);
  const Canvas canvas{pixels.data(), kWidth, kHeight, kWidth};
  DrawSelectionFrame(&canvas, selected % THUMBS_PER_PAGE);
  DrawStatusLine(&canvas, static_cast<std::uint32_t>(selected + 1), static_cast<std::uint32_t>(album.count()));
  return Shown(pixels);
}

Screen ExpectedMessage(const char* title, const char* detail) {
  std::vector<std::uint16_t> pixels(kWidth * kHeight, 0xFFFF);
  const Canvas canvas{pixels.data(), kWidth, kHeight, kWidth};
  DrawMessageScreen(&canvas, title, detail);
  return Shown(pixels);
}

// Compares two screens; on a difference tells how many pixels and where the first one is.
::testing::AssertionResult SameScreen(const Screen& actual, const Screen& expected) {
  long differ = 0;
  int first = -1;
  for (int i = 0; i < kWidth * kHeight; ++i)
    if ((actual[i] & 0xFFFFFFu) != expected[i]) {
      if (first < 0) first = i;
      ++differ;
    }
  if (differ == 0) return ::testing::AssertionSuccess();
  char where[160];
  std::snprintf(where, sizeof where, "%ld pixels differ, first at x=%d y=%d: shown %06X, expected %06X", differ,
                first % kWidth, first / kWidth, actual[first] & 0xFFFFFFu, expected[first]);
  return ::testing::AssertionFailure() << where;
}

// The viewer running one ROM.
class Handheld {
 public:
  explicit Handheld(const fs::path& rom, EmulatorLoad load = EMULATOR_LOAD_CARTRIDGE)
      : emulator_(EmulatorOpen(rom.c_str(), load), EmulatorClose) {
    if (emulator_) EmulatorRunFrames(emulator_.get(), kBootFrames);
  }
  bool running() const { return emulator_ != nullptr; }
  Emulator* get() const { return emulator_.get(); }

  // Holds the keys two frames, lets go, and gives the viewer time to draw.
  void Press(std::uint32_t keys, int settleFrames = kSettleFrames) {
    EmulatorSetKeys(emulator_.get(), keys);
    EmulatorRunFrames(emulator_.get(), 2);
    EmulatorSetKeys(emulator_.get(), 0);
    EmulatorRunFrames(emulator_.get(), 1 + settleFrames);
  }
  void Wait(int frames) { EmulatorRunFrames(emulator_.get(), frames); }

  Screen screen() const {
    const std::uint32_t* pixels = EmulatorScreen(emulator_.get());
    return Screen(pixels, pixels + kWidth * kHeight);
  }

 private:
  std::unique_ptr<Emulator, void (*)(Emulator*)> emulator_;
};

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zelvik-viewer-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const album::ViewerLoadResult loaded = album::ReadViewerImage(VIEWER_IMAGE);
    ASSERT_TRUE(loaded.ok()) << "no viewer image at " << VIEWER_IMAGE;
    viewer_ = loaded.image;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Photo-like pictures, landscape and portrait by turns, each of its own seed.
  std::vector<std::string> MakePictures(const std::string& stem, int count, std::uint32_t firstSeed) {
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
      const bool portrait = i % 3 == 1;
      const std::string name = stem + std::to_string(i) + (i % 2 ? ".jpg" : ".png");
      const tools::SampleSpec spec{name.c_str(), portrait ? 240 : 360, portrait ? 360 : 240,
                                   i % 2 ? FIF_JPEG : FIF_PNG};
      const fs::path file = dir_ / name;
      EXPECT_TRUE(tools::SaveSamplePicture(spec, firstSeed + static_cast<std::uint32_t>(i), file));
      files.push_back(file.string());
    }
    return files;
  }

  // zelvik-album build with our viewer.bin.
  fs::path BuildAlbum(const std::string& name, const std::vector<std::string>& inputs) {
    const fs::path out = dir_ / name;
    std::vector<std::string> args = {ZELVIK_ALBUM_PROGRAM, "build", "--viewer", VIEWER_IMAGE, "-o", out.string()};
    args.insert(args.end(), inputs.begin(), inputs.end());
    EXPECT_EQ(RunProgram(args), 0) << "zelvik-album build " << name;
    return out;
  }

  AlbumView ReadAlbum(const fs::path& rom) {
    AlbumView view;
    auto contents = album::ReadAlbumContents(rom, viewer_);
    EXPECT_TRUE(contents.has_value()) << rom << " is not an album";
    if (contents) view.contents = std::move(*contents);
    return view;
  }

  // The viewer image padded to 512 bytes, then an album header.
  fs::path WriteHandMadeAlbum(const std::string& name, const char magic[4], std::uint32_t count) {
    Bytes rom = viewer_.bytes;
    rom.insert(rom.end(), magic, magic + 4);
    for (int shift = 0; shift < 32; shift += 8) rom.push_back(static_cast<std::uint8_t>(count >> shift));
    WriteFile(dir_ / name, rom);
    return dir_ / name;
  }

  fs::path dir_;
  album::ViewerImage viewer_;
  album::FreeImageLibrary freeImage_;
};

TEST_F(ViewerTest, HeaderPassesTheHandheldsChecks) {
  const Bytes image = ReadFile(VIEWER_IMAGE);
  const Bytes logo = ReadFile(CARTRIDGE_LOGO);
  ASSERT_EQ(logo.size(), 156u);
  ASSERT_GT(image.size(), 0xC0u);
  EXPECT_TRUE(std::equal(logo.begin(), logo.end(), image.begin() + 4)) << "logo bytes at 4..159";
  EXPECT_EQ(image[0xB2], 0x96);
  unsigned sum = 0;
  for (int i = 0xA0; i <= 0xBC; ++i) sum += image[i];
  EXPECT_EQ(image[0xBD], static_cast<std::uint8_t>(-(sum + 0x19)));
  EXPECT_EQ(image[3], 0xEA) << "an ARM branch at the entry";

  const fs::path rom = BuildAlbum("one.gba", MakePictures("one", 1, 11));
  const Bytes album = ReadFile(rom);
  ASSERT_GE(album.size(), image.size());
  EXPECT_TRUE(std::equal(image.begin(), image.end(), album.begin())) << "the album starts with viewer.bin";

  Handheld handheld(rom);
  ASSERT_TRUE(handheld.running());
  char title[16], code[16];
  EmulatorGameTitle(handheld.get(), title);
  EmulatorGameCode(handheld.get(), code);
  EXPECT_STREQ(title, "ZELVIK ALBUM");
  EXPECT_STREQ(code, "AGB-ZALB");
  // Small albums too must not pass for multiboot images, which load into RAM and break.
  EXPECT_FALSE(EmulatorLooksLikeMultiboot(rom.c_str()));
  EXPECT_FALSE(EmulatorLooksLikeMultiboot(VIEWER_IMAGE));
}

TEST_F(ViewerTest, SheetAndPicturesOfFivePictures) {
  const fs::path rom = BuildAlbum("five.gba", MakePictures("five", 5, 21));
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), 5);

  Handheld handheld(rom);
  ASSERT_TRUE(handheld.running());
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedSheet(album, 0))) << "sheet at start";

  handheld.Press(EMULATOR_KEY_A);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedPicture(album.record(0)))) << "A shows picture 1";
  handheld.Press(EMULATOR_KEY_RIGHT);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedPicture(album.record(1)))) << "right shows picture 2";
  handheld.Press(EMULATOR_KEY_R);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedPicture(album.record(2)))) << "R shows picture 3";
  handheld.Press(EMULATOR_KEY_L);
  handheld.Press(EMULATOR_KEY_LEFT);
  handheld.Press(EMULATOR_KEY_LEFT);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedPicture(album.record(0)))) << "no picture before the first";

  handheld.Press(EMULATOR_KEY_RIGHT);
  handheld.Press(EMULATOR_KEY_B);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedSheet(album, 1))) << "B returns, picture 2 selected";

  // Moving the frame puts the thumbnail under it back.
  handheld.Press(EMULATOR_KEY_LEFT);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedSheet(album, 0))) << "left";
  handheld.Press(EMULATOR_KEY_DOWN);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedSheet(album, 4))) << "down into the partial strip";
  handheld.Press(EMULATOR_KEY_RIGHT);
  handheld.Press(EMULATOR_KEY_DOWN);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedSheet(album, 4))) << "nothing after the last";
  handheld.Press(EMULATOR_KEY_UP);
  handheld.Press(EMULATOR_KEY_RIGHT);
  handheld.Press(EMULATOR_KEY_RIGHT);
  handheld.Press(EMULATOR_KEY_DOWN);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedSheet(album, 4))) << "down from 3 to the shorter row";

  handheld.Press(EMULATOR_KEY_A);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedPicture(album.record(4)))) << "A on picture 5";
  handheld.Press(EMULATOR_KEY_RIGHT);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedPicture(album.record(4)))) << "no picture after the last";
  handheld.Press(EMULATOR_KEY_B);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedSheet(album, 4)));
  EXPECT_EQ(EmulatorWarnings(handheld.get()), 0);
}

TEST_F(ViewerTest, SlideshowAdvancesUntilAKeyStopsIt) {
  const fs::path rom = BuildAlbum("slides.gba", MakePictures("slide", 3, 31));
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), 3);
  Handheld handheld(rom);
  ASSERT_TRUE(handheld.running());
  handheld.Press(EMULATOR_KEY_A);
  handheld.Press(EMULATOR_KEY_START);
  handheld.Wait(kSlideshowFrames / 2);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedPicture(album.record(0)))) << "a few seconds per picture";
  handheld.Wait(kSlideshowFrames / 2 + 10);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedPicture(album.record(1))));
  handheld.Wait(kSlideshowFrames * 2);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedPicture(album.record(0)))) << "after the last, the first";

  handheld.Press(EMULATOR_KEY_B);  // stops the slideshow and does nothing else
  handheld.Wait(kSlideshowFrames * 2);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedPicture(album.record(0))));
  handheld.Press(EMULATOR_KEY_B);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedSheet(album, 0)));

  // Start on the sheet starts from the selected picture.
  handheld.Press(EMULATOR_KEY_RIGHT);
  handheld.Press(EMULATOR_KEY_START);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedPicture(album.record(1))));
  handheld.Wait(kSlideshowFrames + 10);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedPicture(album.record(2))));
}

TEST_F(ViewerTest, OnePictureAlbum) {
  const fs::path rom = BuildAlbum("one.gba", MakePictures("single", 1, 41));
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), 1);
  // Loaded the way emulator front ends load a file, not only as a cartridge.
  for (const EmulatorLoad load : {EMULATOR_LOAD_CARTRIDGE, EMULATOR_LOAD_AS_FRONTENDS_DO}) {
    SCOPED_TRACE(load == EMULATOR_LOAD_CARTRIDGE ? "as a cartridge" : "as front ends load it");
    Handheld handheld(rom, load);
    ASSERT_TRUE(handheld.running());
    EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedSheet(album, 0)));
    handheld.Press(EMULATOR_KEY_RIGHT);
    handheld.Press(EMULATOR_KEY_DOWN);
    handheld.Press(EMULATOR_KEY_R);
    EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedSheet(album, 0)));
    handheld.Press(EMULATOR_KEY_A);
    EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedPicture(album.record(0))));
    handheld.Press(EMULATOR_KEY_RIGHT);
    EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedPicture(album.record(0))));
    handheld.Press(EMULATOR_KEY_B);
    EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedSheet(album, 0)));
  }
}

TEST_F(ViewerTest, MagicInAnyLetterCase) {
  const fs::path built = BuildAlbum("case.gba", MakePictures("case", 1, 51));
  const AlbumView album = ReadAlbum(built);
  ASSERT_EQ(album.count(), 1);
  const Bytes original = ReadFile(built);
  struct Case {
    const char* magic;
    bool found;
  };
  for (const Case& c : {Case{"KAV!", true}, Case{"kav!", true}, Case{"kAV!", true}, Case{"Kav?", false},
                        Case{"Kbv!", false}}) {
    SCOPED_TRACE(c.magic);
    Bytes bytes = original;
    std::memcpy(bytes.data() + viewer_.paddedSize, c.magic, 4);
    WriteFile(dir_ / "changed.gba", bytes);
    Handheld handheld(dir_ / "changed.gba");
    ASSERT_TRUE(handheld.running());
    EXPECT_TRUE(SameScreen(handheld.screen(), c.found ? ExpectedSheet(album, 0)
                                                      : ExpectedMessage(MESSAGE_NO_ALBUM_TITLE,
                                                                        MESSAGE_NO_ALBUM_DETAIL)));
  }
}

TEST_F(ViewerTest, MessageWhenThereIsNothingToShow) {
  struct Case {
    const char* name;
    fs::path rom;
    const char* title;
    const char* detail;
  };
  const Case cases[] = {
      {"viewer.bin alone", VIEWER_IMAGE, "No album found", "Build one with Zelvik Album Builder"},
      {"0 pictures", WriteHandMadeAlbum("empty.gba", "Kav!", 0), "Empty album", "This album has no pictures"},
      {"a count beyond the cartridge", WriteHandMadeAlbum("wild.gba", "Kav!", 0xFFFFFFFFu), "Damaged album",
       "It holds more than a cartridge can"},
      {"one picture more than 32 MB hold",
       WriteHandMadeAlbum("over.gba", "Kav!",
                          static_cast<std::uint32_t>(album::ComputeCapacity(album::kCartridgeSizeCount - 1,
                                                                            viewer_.paddedSize) + 1)),
       "Damaged album", "It holds more than a cartridge can"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handheld handheld(c.rom);
    ASSERT_TRUE(handheld.running());
    EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedMessage(c.title, c.detail)));
    handheld.Press(EMULATOR_KEY_A);
    handheld.Press(EMULATOR_KEY_START);
    EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedMessage(c.title, c.detail))) << "keys change nothing";
    EXPECT_EQ(EmulatorWarnings(handheld.get()), 0);
  }
}

// The capacity `zelvik-album info` reports for a cartridge size, with our viewer.
int ReportedCapacity(const fs::path& album, const std::string& sizeText) {
  std::string output;
  RunProgram({ZELVIK_ALBUM_PROGRAM, "info", "--viewer", VIEWER_IMAGE, album.string()}, &output);
  std::smatch match;
  const std::regex line(sizeText + R"(\s+(\d+) pictures)");
  return std::regex_search(output, match, line) ? std::stoi(match[1]) : -1;
}

TEST_F(ViewerTest, LargestAlbumFillsThirtyTwoMegabytes) {
  // Albums on the list are copied, not converted: a small one, repeated, fills the cartridge.
  constexpr int kBase = 7;
  const fs::path base = BuildAlbum("base.gba", MakePictures("base", kBase, 61));
  const int capacity = ReportedCapacity(base, "32MB \\(256Mb\\)");
  ASSERT_GT(capacity, 700);
  // The last few pictures are new ones, so the last picture is unlike every other.
  const int fresh = (capacity - 1) % kBase + 1;
  std::vector<std::string> inputs((capacity - fresh) / kBase, base.string());
  const std::vector<std::string> last = MakePictures("last", fresh, 71);
  inputs.insert(inputs.end(), last.begin(), last.end());
  const fs::path rom = BuildAlbum("big.gba", inputs);
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), capacity);
  EXPECT_LE(fs::file_size(rom), 32u << 20);

  Handheld handheld(rom);
  ASSERT_TRUE(handheld.running());
  const int lastPage = (capacity - 1) / THUMBS_PER_PAGE;
  for (int page = 0; page < lastPage; ++page) handheld.Press(EMULATOR_KEY_R, 0);
  handheld.Wait(kSettleFrames);
  const int first = lastPage * THUMBS_PER_PAGE;
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedSheet(album, first))) << "the last page";
  handheld.Press(EMULATOR_KEY_R);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedSheet(album, first))) << "R on the last page";

  handheld.Press(EMULATOR_KEY_A);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedPicture(album.record(first))));
  for (int picture = first + 1; picture < capacity; ++picture) handheld.Press(EMULATOR_KEY_RIGHT, 0);
  handheld.Press(EMULATOR_KEY_RIGHT);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedPicture(album.record(capacity - 1)))) << "the last picture";
  handheld.Press(EMULATOR_KEY_LEFT);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedPicture(album.record(capacity - 2))));
  handheld.Press(EMULATOR_KEY_B);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedSheet(album, capacity - 2)));
  handheld.Press(EMULATOR_KEY_L);
  EXPECT_TRUE(SameScreen(handheld.screen(), ExpectedSheet(album, capacity - 2 - THUMBS_PER_PAGE)))
      << "L turns back a page";
  EXPECT_EQ(EmulatorWarnings(handheld.get()), 0);
}

}  // namespace

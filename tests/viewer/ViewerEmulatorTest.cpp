// End to end: albums built by the command-line builder with the project's own viewer.bin,
// run in the emulator library, the screen compared pixel for pixel with the album's bytes.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

struct ProgramRun {
  int status = -1;     // the exit status, or -1 when it did not run or end normally
  std::string output;  // standard output and standard error together
};

// Runs a program with an argument list (no shell) and collects what it prints.
ProgramRun RunProgram(const std::vector<std::string>& args) {
  ProgramRun run;
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  char buffer[4096];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    run.output.append(buffer, static_cast<std::size_t>(got));
  close(pipeEnds[0]);
  if (spawned != 0) return run;
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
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

// Independent of the drawing code shared with the viewer: the frame touches only the selected
// thumbnail's box and the status line only its own rows; every other pixel is the strips'.
::testing::AssertionResult OnlyFrameAndStatusDrawn(const Screen& screen, const AlbumView& album,
                                                   std::int32_t selected) {
  const Screen strips = Shown(StripPixels(album, selected));
  const int slot = selected % THUMBS_PER_PAGE;
  const int left = slot % THUMBS_PER_STRIP * album::kThumbWidth, top = slot / THUMBS_PER_STRIP * album::kThumbHeight;
  int framePixels = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool inBox = x >= left && x < left + album::kThumbWidth && y >= top && y < top + album::kThumbHeight;
      const bool inStatus = y >= album::kThumbHeight * STRIPS_PER_PAGE;
      const bool same = screen[y * kWidth + x] == strips[y * kWidth + x];
      if (!same && !inBox && !inStatus)
        return ::testing::AssertionFailure() << "drawn over x=" << x << " y=" << y << " outside the selection";
      framePixels += !same && inBox;
    }
  if (framePixels == 0) return ::testing::AssertionFailure() << "no frame around thumbnail " << selected;
  return ::testing::AssertionSuccess();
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
    if (actual[i] != expected[i]) {
      if (first < 0) first = i;
      ++differ;
    }
  if (differ == 0) return ::testing::AssertionSuccess();
  char where[160];
  std::snprintf(where, sizeof where, "%ld pixels differ, first at x=%d y=%d: shown %06X, expected %06X", differ,
                first % kWidth, first / kWidth, actual[first], expected[first]);
  return ::testing::AssertionFailure() << where;
}

// The viewer running one ROM, and the screen it should be showing.
class Handheld {
 public:
  explicit Handheld(const fs::path& rom, EmulatorLoad load = EMULATOR_LOAD_CARTRIDGE)
      : emulator_(EmulatorOpen(rom.c_str(), load), EmulatorClose) {
    if (emulator_) EmulatorRunFrames(emulator_.get(), kBootFrames);
  }
  bool running() const { return emulator_ != nullptr; }
  Emulator* get() const { return emulator_.get(); }

  Screen screen() const {
    const std::uint32_t* pixels = EmulatorScreen(emulator_.get());
    Screen shown(pixels, pixels + kWidth * kHeight);
    for (std::uint32_t& pixel : shown) pixel &= 0xFFFFFFu;  // the top byte is not part of the colour
    return shown;
  }

  // The screen now, compared with what it should be.
  ::testing::AssertionResult Shows(const Screen& expected) {
    shown_ = expected;
    return SameScreen(screen(), expected);
  }

  // Presses the keys (held two frames). The screen must turn from the one shown before to
  // `after` within kLatencyFrames of the first frame with the keys held, show nothing else on
  // the way (no half-drawn frame), and stay so.
  ::testing::AssertionResult PressShows(std::uint32_t keys, const Screen& after) {
    constexpr int kLatencyFrames = 2, kWatchFrames = 6;
    int shownAt = 0;
    for (int frame = 1; frame <= kWatchFrames; ++frame) {
      EmulatorSetKeys(emulator_.get(), frame <= 2 ? keys : 0);
      EmulatorRunFrames(emulator_.get(), 1);
      const ::testing::AssertionResult isAfter = SameScreen(screen(), after);
      if (shownAt == 0 && isAfter) shownAt = frame;
      if (shownAt != 0 && !isAfter)
        return ::testing::AssertionFailure() << "frame " << frame << " changed again: " << isAfter.message();
      if (shownAt == 0 && !SameScreen(screen(), shown_))
        return ::testing::AssertionFailure() << "frame " << frame << " shows neither the screen before nor after: "
                                             << isAfter.message();
    }
    shown_ = after;
    if (shownAt == 0) return ::testing::AssertionFailure() << SameScreen(screen(), after).message();
    if (shownAt > kLatencyFrames) return ::testing::AssertionFailure() << "shown only at frame " << shownAt;
    return ::testing::AssertionSuccess();
  }

  // Presses the keys with no check, for moving on quickly.
  void Press(std::uint32_t keys) {
    EmulatorSetKeys(emulator_.get(), keys);
    EmulatorRunFrames(emulator_.get(), 2);
    EmulatorSetKeys(emulator_.get(), 0);
    EmulatorRunFrames(emulator_.get(), 1 + kSettleFrames);
    shown_ = screen();
  }
  void Wait(int frames) { EmulatorRunFrames(emulator_.get(), frames); }
  void Hold(std::uint32_t keys, int frames) {
    EmulatorSetKeys(emulator_.get(), keys);
    EmulatorRunFrames(emulator_.get(), frames);
    EmulatorSetKeys(emulator_.get(), 0);
    EmulatorRunFrames(emulator_.get(), 1 + kSettleFrames);
  }

 private:
  std::unique_ptr<Emulator, void (*)(Emulator*)> emulator_;
  Screen shown_;
};

class ViewerInEmulator : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zelvik-viewer-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Each test in a folder of its own; tests run side by side.
    previousDir_ = fs::current_path();
    fs::current_path(dir_);
    const album::ViewerLoadResult loaded = album::ReadViewerImage(VIEWER_IMAGE);
    ASSERT_TRUE(loaded.ok()) << "no viewer image at " << VIEWER_IMAGE;
    viewer_ = loaded.image;
  }
  void TearDown() override {
    std::error_code ec;
    fs::current_path(previousDir_, ec);
    fs::remove_all(dir_, ec);
  }

  // Photo-like pictures, landscape and portrait by turns, each of its own seed.
  std::vector<std::string> MakePictures(const std::string& stem, int count, std::uint32_t firstSeed) {
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
      const bool portrait = i % 3 == 1;
      const std::string name = stem + std::to_string(i) + (i % 2 ? ".jpg" : ".png");
      const tools::SamplePicture sample{name.c_str(), portrait ? 240 : 360, portrait ? 360 : 240,
                                   i % 2 ? FIF_JPEG : FIF_PNG};
      const fs::path file = dir_ / name;
      EXPECT_TRUE(tools::SaveSamplePicture(sample, firstSeed + static_cast<std::uint32_t>(i), file));
      files.push_back(file.string());
    }
    return files;
  }

  // zelvik-album build with our viewer.bin.
  fs::path BuildAlbum(const std::string& name, const std::vector<std::string>& inputs) {
    const fs::path out = dir_ / name;
    std::vector<std::string> args = {ZELVIK_ALBUM_PROGRAM, "build", "--viewer", VIEWER_IMAGE, "-o", out.string()};
    args.insert(args.end(), inputs.begin(), inputs.end());
    const ProgramRun run = RunProgram(args);
    EXPECT_EQ(run.status, 0) << "zelvik-album build " << name << ":\n" << run.output;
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
  fs::path previousDir_;
  album::ViewerImage viewer_;
  album::FreeImageLibrary freeImage_;
};

TEST(ViewerScreens, PictureNumberText) {
  struct Case {
    std::uint32_t number, count;
    const char* text;
  };
  for (const Case& c : {Case{1, 1, "1/1"}, Case{12, 145, "12/145"}, Case{100, 773, "100/773"},
                        Case{4294967295u, 4294967295u, "4294967295/4294967295"}}) {
    char text[24];
    FormatPictureNumber(text, c.number, c.count);
    EXPECT_STREQ(text, c.text);
  }
}

TEST_F(ViewerInEmulator, HeaderPassesTheHandheldsChecks) {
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

TEST_F(ViewerInEmulator, SheetAndPicturesOfFivePictures) {
  const fs::path rom = BuildAlbum("five.gba", MakePictures("five", 5, 21));
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), 5);
  const auto sheet = [&](int selected) { return ExpectedSheet(album, selected); };
  const auto picture = [&](int i) { return ExpectedPicture(album.record(i)); };

  Handheld handheld(rom);
  ASSERT_TRUE(handheld.running());
  EXPECT_TRUE(handheld.Shows(sheet(0))) << "the sheet at start";
  EXPECT_TRUE(OnlyFrameAndStatusDrawn(handheld.screen(), album, 0));

  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_A, picture(0))) << "A opens picture 1";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_RIGHT, picture(1))) << "right";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_R, picture(2))) << "R";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_L, picture(1))) << "L";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_LEFT, picture(0))) << "left";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_LEFT, picture(0))) << "nothing before the first";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_RIGHT, picture(1)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_B, sheet(1))) << "B returns with picture 2 selected";

  // Moving the frame puts the thumbnail under it back.
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_LEFT, sheet(0))) << "left";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_UP, sheet(0))) << "nothing above";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_DOWN, sheet(4))) << "down into the partial strip";
  EXPECT_TRUE(OnlyFrameAndStatusDrawn(handheld.screen(), album, 4));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_RIGHT, sheet(4))) << "nothing after the last";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_DOWN, sheet(4))) << "nothing below";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_UP, sheet(0))) << "up";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_RIGHT, sheet(1)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_RIGHT, sheet(2)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_DOWN, sheet(4))) << "down from 3 to the shorter row";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_R, sheet(4))) << "no next page";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_L, sheet(4))) << "no page before";

  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_A, picture(4))) << "A on picture 5";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_RIGHT, picture(4))) << "nothing after the last";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_B, sheet(4)));
  EXPECT_EQ(EmulatorWarnings(handheld.get()), 0);
}

TEST_F(ViewerInEmulator, SlideshowAdvancesUntilAKeyStopsIt) {
  const fs::path rom = BuildAlbum("slides.gba", MakePictures("slide", 3, 31));
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), 3);
  const auto picture = [&](int i) { return ExpectedPicture(album.record(i)); };
  Handheld handheld(rom);
  ASSERT_TRUE(handheld.running());
  ASSERT_TRUE(handheld.PressShows(EMULATOR_KEY_A, picture(0)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_START, picture(0)));
  handheld.Wait(kSlideshowFrames / 2);
  EXPECT_TRUE(handheld.Shows(picture(0))) << "a few seconds per picture";
  handheld.Wait(kSlideshowFrames / 2);
  EXPECT_TRUE(handheld.Shows(picture(1)));
  handheld.Wait(kSlideshowFrames);
  EXPECT_TRUE(handheld.Shows(picture(2)));
  handheld.Wait(kSlideshowFrames);
  EXPECT_TRUE(handheld.Shows(picture(0))) << "after the last, the first";

  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_B, picture(0))) << "B stops the slideshow and does nothing else";
  handheld.Wait(kSlideshowFrames * 2);
  EXPECT_TRUE(handheld.Shows(picture(0))) << "stopped";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_B, ExpectedSheet(album, 0)));

  // Start on the sheet starts from the selected picture.
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_RIGHT, ExpectedSheet(album, 1)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_START, picture(1)));
  handheld.Wait(kSlideshowFrames);
  EXPECT_TRUE(handheld.Shows(picture(2)));
  EXPECT_EQ(EmulatorWarnings(handheld.get()), 0);
}

TEST_F(ViewerInEmulator, OnePictureAlbum) {
  const fs::path rom = BuildAlbum("one.gba", MakePictures("single", 1, 41));
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), 1);
  // Loaded the way emulator front ends load a file, not only as a cartridge.
  for (const EmulatorLoad load : {EMULATOR_LOAD_CARTRIDGE, EMULATOR_LOAD_AS_FRONTENDS_DO}) {
    SCOPED_TRACE(load == EMULATOR_LOAD_CARTRIDGE ? "as a cartridge" : "as front ends load it");
    Handheld handheld(rom, load);
    ASSERT_TRUE(handheld.running());
    EXPECT_TRUE(handheld.Shows(ExpectedSheet(album, 0)));
    for (const std::uint32_t key : {EMULATOR_KEY_RIGHT, EMULATOR_KEY_DOWN, EMULATOR_KEY_R})
      EXPECT_TRUE(handheld.PressShows(key, ExpectedSheet(album, 0))) << "key " << key;
    EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_A, ExpectedPicture(album.record(0))));
    EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_RIGHT, ExpectedPicture(album.record(0))));
    EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_B, ExpectedSheet(album, 0)));
  }
}

TEST_F(ViewerInEmulator, MagicInAnyLetterCase) {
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
    EXPECT_TRUE(handheld.Shows(c.found ? ExpectedSheet(album, 0)
                                       : ExpectedMessage(MESSAGE_NO_ALBUM_TITLE, MESSAGE_NO_ALBUM_DETAIL)));
  }
}

TEST_F(ViewerInEmulator, MessageWhenThereIsNothingToShow) {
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
    EXPECT_TRUE(handheld.Shows(ExpectedMessage(c.title, c.detail)));
    for (const std::uint32_t key : {EMULATOR_KEY_A, EMULATOR_KEY_START, EMULATOR_KEY_R})
      EXPECT_TRUE(handheld.PressShows(key, ExpectedMessage(c.title, c.detail))) << "key " << key;
    EXPECT_EQ(EmulatorWarnings(handheld.get()), 0);
  }
}

// The capacity `zelvik-album info` reports for a cartridge size, with our viewer.
int ReportedCapacity(const fs::path& album, const std::string& sizeText) {
  const ProgramRun run = RunProgram({ZELVIK_ALBUM_PROGRAM, "info", "--viewer", VIEWER_IMAGE, album.string()});
  std::smatch match;
  const std::regex line(sizeText + R"(\s+(\d+) pictures)");
  return std::regex_search(run.output, match, line) ? std::stoi(match[1]) : -1;
}

TEST_F(ViewerInEmulator, LargestAlbumFillsThirtyTwoMegabytes) {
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

  const auto sheet = [&](int selected) { return ExpectedSheet(album, selected); };
  const auto picture = [&](int i) { return ExpectedPicture(album.record(i)); };
  Handheld handheld(rom);
  ASSERT_TRUE(handheld.running());
  EXPECT_TRUE(handheld.Shows(sheet(0)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_R, sheet(THUMBS_PER_PAGE))) << "R turns the page";
  const int lastPage = (capacity - 1) / THUMBS_PER_PAGE;
  for (int page = 2; page < lastPage; ++page) handheld.Press(EMULATOR_KEY_R);
  const int first = lastPage * THUMBS_PER_PAGE;
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_R, sheet(first))) << "the last page";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_R, sheet(first))) << "R on the last page";
  EXPECT_TRUE(OnlyFrameAndStatusDrawn(handheld.screen(), album, first));

  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_A, picture(first)));
  for (int i = first + 1; i < capacity - 1; ++i) handheld.Press(EMULATOR_KEY_RIGHT);
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_RIGHT, picture(capacity - 1))) << "the last picture";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_LEFT, picture(capacity - 2)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_B, sheet(capacity - 2)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_L, sheet(capacity - 2 - THUMBS_PER_PAGE))) << "L turns back";

  // A held L keeps turning pages after a moment.
  handheld.Hold(EMULATOR_KEY_L, 60);
  const Screen held = handheld.screen();
  int turned = 0;
  for (int pages = 1; pages <= lastPage && turned == 0; ++pages)
    if (SameScreen(held, sheet(capacity - 2 - (1 + pages) * THUMBS_PER_PAGE))) turned = pages;
  EXPECT_GT(turned, 2) << "pages turned while L was held for a second";
  EXPECT_EQ(EmulatorWarnings(handheld.get()), 0);
}

}  // namespace

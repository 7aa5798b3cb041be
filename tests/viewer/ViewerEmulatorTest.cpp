// End to end: albums built by the command-line builder with the project's own viewer.bin,
// run in the emulator library, the screen compared pixel for pixel with the album's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "album/base/FreeImageBitmap.h"
#include "album/format/AlbumLayout.h"
#include "album/format/AlbumPictures.h"
#include "album/format/AlbumReader.h"
#include "album/format/AlbumTrailer.h"
#include "album/format/Captions.h"
#include "album/format/ViewerImage.h"
#include "support/ChildProcess.h"
#include "support/ExifBytes.h"
#include "support/FileBytes.h"
#include "support/Xorshift.h"
#include "tests/viewer/AlbumEnds.h"
#include "tests/viewer/Emulator.h"
#include "tools/SamplePictures.h"
#include "viewer/Brightness.h"
#include "viewer/Canvas.h"
#include "viewer/Screens.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::ProgramRun;
using testing_support::ReadFileBytes;
using testing_support::RunProgram;
using testing_support::WriteFileBytes;

// Frames the viewer gets to settle: the first whole frame is about frame 10.
constexpr int kBootFrames = 20;
constexpr int kSettleFrames = 3;
constexpr int kSecond = 60;
constexpr int kFadeFrames = 16;
constexpr int kBadgeFrames = kSecond;
// Every action finishes changing the screen at least this many lines before the display
// reaches what it changed.
constexpr int kMarginLines = 20;

// A screen as the emulator shows it: 0x00BBGGRR per pixel.
using Screen = std::vector<std::uint32_t>;
using Pixels = std::vector<std::uint16_t>;  // the handheld's 15-bit colours
constexpr int kWidth = EMULATOR_SCREEN_WIDTH;
constexpr int kHeight = EMULATOR_SCREEN_HEIGHT;

std::uint32_t Shown(std::uint16_t colour) {
  return album::ExpandChannel(colour & 31u) | album::ExpandChannel((colour >> 5) & 31u) << 8 |
         album::ExpandChannel((colour >> 10) & 31u) << 16;
}

Screen Shown(const Pixels& pixels) {
  Screen screen(pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) screen[i] = Shown(pixels[i]);
  return screen;
}

struct AlbumView {
  album::AlbumContents contents;
  std::int32_t count() const { return contents.info.pictureCount; }
  const std::uint8_t* record(std::int32_t i) const {
    return contents.records.data() + std::size_t{album::kRecordSize} * i;
  }
};

// What is drawn over a full-screen picture.
// A caption as the bar shows it: the date's seven bytes (none: empty) and the name's codes.
struct ShownCaption {
  std::vector<std::uint8_t> date;
  std::vector<std::uint8_t> name;
};

struct Overlay {
  bool bar = false;
  const ShownCaption* caption = nullptr;  // the bar shows it in place of the keys
  bool slideshow = false;                 // the bar shows the slideshow's keys
  int badge = -1;                         // the badge with this many seconds (0: "Slideshow off"), -1 none
  bool shuffle = false;                   // the badge says so
  int brightness = 0;                     // the picture's palette at this brightness level
  int brightnessBadge = -1;               // the brightness badge with this level in the badge's place, -1 none
};

// What the viewer must show for a picture: each index through the record's palette, then
// the bar and the badge drawn over it by the viewer's own code.
Screen ExpectedPicture(const AlbumView& album, std::int32_t i, const Overlay& overlay = {}) {
  const std::uint8_t* record = album.record(i);
  Pixels pixels(kWidth * kHeight);
  for (int p = 0; p < kWidth * kHeight; ++p)
    pixels[p] = BrightenColour(ReadLittleEndian16(record + 2 * record[album::kPaletteBytes + p]),
                               static_cast<std::uint32_t>(overlay.brightness));
  const Canvas canvas{pixels.data(), kWidth, kHeight, kWidth};
  if (overlay.bar && overlay.caption)
    DrawCaptionBar(&canvas, 0, BAR_TOP, static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(album.count()),
                   overlay.caption->date.empty() ? nullptr : overlay.caption->date.data(), overlay.caption->name.data(),
                   static_cast<std::uint32_t>(overlay.caption->name.size() / 2));
  else if (overlay.bar)
    DrawInfoBar(&canvas, 0, BAR_TOP, static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(album.count()),
                overlay.slideshow);
  if (overlay.badge >= 0) DrawBadge(&canvas, BADGE_LEFT, BADGE_TOP, overlay.shuffle, overlay.badge);
  if (overlay.brightnessBadge >= 0) DrawBrightnessBadge(&canvas, BADGE_LEFT, BADGE_TOP, overlay.brightnessBadge);
  return Shown(pixels);
}

// The album's thumbnails of the page of the selection, each in its place on the sheet, the
// rest black.
Pixels SheetPixels(const AlbumView& album, std::int32_t selected) {
  Pixels pixels(kWidth * kHeight, 0);
  const std::int32_t first = selected / THUMBS_PER_PAGE * THUMBS_PER_PAGE;
  for (std::int32_t i = first; i < std::min(album.count(), first + THUMBS_PER_PAGE); ++i) {
    const std::uint8_t* thumb = album.contents.thumbnails.data() + album::ThumbnailSlotOffset(i);
    const int left = ThumbLeft(i - first), top = ThumbTop(i - first);
    for (int y = 0; y < album::kThumbHeight; ++y)
      for (int x = 0; x < album::kThumbWidth; ++x)
        pixels[(top + y) * kWidth + left + x] = ReadLittleEndian16(thumb + y * album::kStripRowBytes + 2 * x);
  }
  return pixels;
}

// The sheet: the thumbnails, with the frame and the status line drawn over them.
Screen ExpectedSheet(const AlbumView& album, std::int32_t selected, bool shuffle = false,
                     const std::vector<std::uint8_t>& name = {}) {
  Pixels pixels = SheetPixels(album, selected);
  const Canvas canvas{pixels.data(), kWidth, kHeight, kWidth};
  DrawSelectionFrame(&canvas, selected % THUMBS_PER_PAGE);
  DrawStatusNamed(&canvas, STATUS_TOP, shuffle, name.data(), static_cast<std::uint32_t>(name.size() / 2));
  DrawStatusNumber(&canvas, STATUS_TOP, static_cast<std::uint32_t>(selected + 1),
                   static_cast<std::uint32_t>(album.count()));
  return Shown(pixels);
}

// Independent of the drawing code shared with the viewer: the frame touches only the selected
// thumbnail and the gap around it, the status line only its own rows; every other pixel is the
// thumbnails' or the black between them.
::testing::AssertionResult OnlyFrameAndStatusDrawn(const Screen& screen, const AlbumView& album,
                                                   std::int32_t selected) {
  const Screen thumbs = Shown(SheetPixels(album, selected));
  const int slot = selected % THUMBS_PER_PAGE;
  const int left = ThumbLeft(slot) - 1, top = ThumbTop(slot) - 1;
  int framePixels = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool inBox =
          x >= left && x < left + album::kThumbWidth + 2 && y >= top && y < top + album::kThumbHeight + 2;
      const bool inStatus = y >= STATUS_TOP;
      const bool same = screen[y * kWidth + x] == thumbs[y * kWidth + x];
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

// Whether the screen shows `picture` evenly darkened (any one brightness step, 0 to 16) in its
// top `rows`: channel c darkened by y shows as c - c * y / 16, give or take the emulator's
// rounding. A frame torn between two pictures or two steps is neither.
bool IsDarkened(const Screen& screen, const Screen& picture, int rows) {
  for (int y = 0; y <= 16; ++y) {
    bool all = true;
    for (int i = 0; all && i < kWidth * rows; ++i)
      for (int shift = 0; all && shift < 24; shift += 8) {
        const int channel = static_cast<int>(picture[i] >> shift & 0xFFu);
        const int shown = static_cast<int>(screen[i] >> shift & 0xFFu);
        all = std::abs(shown - (channel - channel * y / 16)) <= 1;
      }
    if (all) return true;
  }
  return false;
}

// The viewer running one ROM, and the screen it should be showing.
class Handheld {
 public:
  explicit Handheld(const fs::path& rom, EmulatorLoad load = EMULATOR_LOAD_CARTRIDGE)
      : emulator_(EmulatorOpen(rom.c_str(), load), EmulatorClose) {
    if (emulator_) EmulatorRunFrames(emulator_.get(), kBootFrames);
  }
  // With the save memory another run left.
  Handheld(const fs::path& rom, const Bytes& save)
      : emulator_(EmulatorOpenWithSave(rom.c_str(), EMULATOR_LOAD_CARTRIDGE, save.data(), save.size()), EmulatorClose) {
    if (emulator_) EmulatorRunFrames(emulator_.get(), kBootFrames);
  }
  // On a cart whose save memory keeps nothing written to it.
  struct NoSave {};
  Handheld(const fs::path& rom, NoSave) : emulator_(EmulatorOpen(rom.c_str(), EMULATOR_LOAD_CARTRIDGE), EmulatorClose) {
    if (!emulator_) return;
    EmulatorSetSaveWriteBudget(emulator_.get(), 0);
    EmulatorRunFrames(emulator_.get(), kBootFrames);
  }
  bool running() const { return emulator_ != nullptr; }
  Emulator* get() const { return emulator_.get(); }

  Bytes save() const {
    Bytes bytes(1 << 17);
    bytes.resize(std::min(bytes.size(), EmulatorSaveData(emulator_.get(), bytes.data(), bytes.size())));
    return bytes;
  }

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
  // `after` within two frames of the first frame with the keys held, show nothing else on
  // the way (no half-drawn frame), and stay so.
  ::testing::AssertionResult PressShows(std::uint32_t keys, const Screen& after) { return Press(keys, after, 2, 0); }

  // The same through a fade: the new screen within two frames and the fade, and on the way
  // only the screen before or after, evenly darkened in their top `evenRows` (the rows above
  // the bar and badge, which do not fade).
  ::testing::AssertionResult PressFades(std::uint32_t keys, const Screen& after, int evenRows = kHeight) {
    return Press(keys, after, 2 + kFadeFrames, evenRows);
  }

  // During a fade: the keys end it, `after` stands within two frames.
  ::testing::AssertionResult PressEndsFade(std::uint32_t keys, const Screen& after) {
    return Press(keys, after, 2, kHeight, false);
  }

  // Presses the keys with no check, for moving on quickly; waits out a fade.
  void Press(std::uint32_t keys) { PressFor(keys, 3 + kSettleFrames + kFadeFrames); }
  // Presses the keys (held two frames) and runs `frames` frames in all.
  void PressFor(std::uint32_t keys, int frames) {
    EmulatorSetKeys(emulator_.get(), keys);
    EmulatorRunFrames(emulator_.get(), std::min(2, frames));
    EmulatorSetKeys(emulator_.get(), 0);
    EmulatorRunFrames(emulator_.get(), frames - std::min(2, frames));
    shown_ = screen();
  }
  void Wait(int frames) { EmulatorRunFrames(emulator_.get(), frames); }
  void Hold(std::uint32_t keys, int frames) {
    EmulatorSetKeys(emulator_.get(), keys);
    EmulatorRunFrames(emulator_.get(), frames);
    EmulatorSetKeys(emulator_.get(), 0);
    EmulatorRunFrames(emulator_.get(), 1 + kSettleFrames + kFadeFrames);
  }

  // Presses the keys, then counts frames, from the first with the keys held, until the top
  // `rows` change from how they stood on the second (which goes to `second`); 0 if not
  // within `limit`.
  int PressThenFramesUntilChange(std::uint32_t keys, int rows, int limit, Screen& second) {
    EmulatorSetKeys(emulator_.get(), keys);
    EmulatorRunFrames(emulator_.get(), 2);
    EmulatorSetKeys(emulator_.get(), 0);
    const Screen before = screen();
    second = before;
    for (int frame = 3; frame <= limit; ++frame) {
      EmulatorRunFrames(emulator_.get(), 1);
      const Screen now = screen();
      if (!std::equal(now.begin(), now.begin() + kWidth * rows, before.begin())) return frame;
    }
    return 0;
  }

  // Runs until one of the screens other than screens[current] stands; gives its index, or -1.
  int WaitForAnother(const std::vector<Screen>& screens, int current, int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
      EmulatorRunFrames(emulator_.get(), 1);
      const Screen now = screen();
      for (int i = 0; i < static_cast<int>(screens.size()); ++i)
        if (i != current && now == screens[i]) {
          shown_ = now;
          return i;
        }
    }
    return -1;
  }

  // The frames the last checked press took to show its screen.
  int lastLatency() const { return lastLatency_; }

 private:
  ::testing::AssertionResult Press(std::uint32_t keys, const Screen& after, int latency, int evenRows,
                                   bool fades = true) {
    const int watchFrames = latency + 4;
    const EmulatorDisplayTiming timingBefore = EmulatorGetDisplayTiming(emulator_.get());
    EmulatorBeginAction(emulator_.get());
    int shownAt = 0, darkened = 0;
    for (int frame = 1; frame <= watchFrames; ++frame) {
      EmulatorSetKeys(emulator_.get(), frame <= 2 ? keys : 0);
      EmulatorRunFrames(emulator_.get(), 1);
      const Screen now = screen();
      const ::testing::AssertionResult isAfter = SameScreen(now, after);
      if (shownAt == 0 && isAfter) shownAt = frame;
      if (shownAt != 0 && !isAfter)
        return ::testing::AssertionFailure() << "frame " << frame << " changed again: " << isAfter.message();
      if (shownAt != 0 || SameScreen(now, shown_)) continue;
      if (evenRows > 0 && (IsDarkened(now, shown_, evenRows) || IsDarkened(now, after, evenRows))) {
        ++darkened;
        continue;
      }
      return ::testing::AssertionFailure() << "frame " << frame << " shows neither the screen before nor after"
                                           << (evenRows > 0 ? " nor either darkened: " : ": ") << isAfter.message();
    }
    shown_ = after;
    lastLatency_ = shownAt;
    if (shownAt == 0) return ::testing::AssertionFailure() << SameScreen(screen(), after).message();
    if (shownAt > latency) return ::testing::AssertionFailure() << "shown only at frame " << shownAt;
    if (evenRows > 0 && fades && darkened == 0) return ::testing::AssertionFailure() << "no fade on the way";
    // Whole frames by design, not only by the pixels of this album: the display's mode, palette,
    // brightness and sprites change only between frames, and drawing stays ahead of the display.
    const EmulatorDisplayTiming timing = EmulatorGetDisplayTiming(emulator_.get());
    if (timing.changesWhileDrawing != timingBefore.changesWhileDrawing ||
        timing.storesBehindTheDisplay != timingBefore.storesBehindTheDisplay)
      return ::testing::AssertionFailure()
             << timing.changesWhileDrawing - timingBefore.changesWhileDrawing
             << " display changes while the display drew, "
             << timing.storesBehindTheDisplay - timingBefore.storesBehindTheDisplay << " stores into rows it had drawn";
    // With room to spare for carts and handhelds slower than the emulator's model.
    if (timing.closestLinesOfAction < kMarginLines)
      return ::testing::AssertionFailure()
             << "a change only " << timing.closestLinesOfAction << " lines before the display reached it";
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<Emulator, void (*)(Emulator*)> emulator_;
  Screen shown_;
  int lastLatency_ = 0;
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

  // zelvik-album build with our viewer.bin, and the options given; without captions unless
  // asked for, as albums were before them.
  fs::path BuildAlbum(const std::string& name, const std::vector<std::string>& inputs,
                      const std::vector<std::string>& options = {}, bool captions = false) {
    const fs::path out = dir_ / name;
    std::vector<std::string> args = {ZELVIK_ALBUM_PROGRAM, "build", "--viewer", VIEWER_IMAGE, "-o", out.string()};
    if (!captions) args.push_back("--no-captions");
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), inputs.begin(), inputs.end());
    const ProgramRun run = RunProgram(args);
    EXPECT_EQ(run.status, 0) << "zelvik-album build " << name << ":\n" << run.out << run.err;
    // The builder's trailer is the one written here from the agreed layout alone; captions follow it.
    const Bytes built = ReadFileBytes(out);
    const Bytes album = viewer_test::WithTrailer(built, viewer_.paddedSize);
    EXPECT_TRUE(captions ? built.size() > album.size() && std::equal(album.begin(), album.end(), built.begin())
                         : built == album)
        << name << " ends in its trailer";
    return out;
  }

  // An album of flat pictures, each of its own colour, thumbnails alike, with the trailer:
  // on such an album a torn frame shows two colours at once.
  fs::path WriteFlatColourAlbum(const std::string& name, std::int32_t count) {
    Bytes rom = viewer_.bytes;
    const std::size_t at = rom.size();
    rom.resize(at + album::AlbumEnd(0, count), 0);
    std::memcpy(rom.data() + at, "Kav!", 4);
    viewer_test::Put32(rom, at + 4, static_cast<std::uint32_t>(count));
    const std::size_t records = at + album::kHeaderSize;
    const std::size_t thumbnails = records + std::size_t{album::kRecordSize} * count;
    for (std::int32_t i = 0; i < count; ++i) {
      const std::uint16_t colour = FlatColour(i);
      std::uint8_t* record = rom.data() + records + std::size_t{album::kRecordSize} * i;
      WriteLittleEndian16(record, colour);  // palette entry 0; every pixel is index 0
      for (int y = 0; y < album::kThumbHeight; ++y)
        for (int x = 0; x < album::kThumbWidth; ++x)
          WriteLittleEndian16(
              rom.data() + thumbnails + album::ThumbnailSlotOffset(i) + y * album::kStripRowBytes + 2 * x, colour);
    }
    WriteFileBytes(dir_ / name, viewer_test::WithTrailer(rom, viewer_.paddedSize));
    return dir_ / name;
  }

  // The colours of such an album's pictures as the screen shows them.
  static std::vector<std::uint32_t> FlatColoursShown(std::int32_t count) {
    std::vector<std::uint32_t> colours;
    for (std::int32_t i = 0; i < count; ++i) colours.push_back(Shown(FlatColour(i)));
    return colours;
  }

  // Each channel at least 8 of 31, so that darkening shows; no two pictures of a cartridge alike.
  static std::uint16_t FlatColour(std::int32_t i) {
    return static_cast<std::uint16_t>((8 + i % 24) | (8 + i / 24 % 24) << 5 | (8 + i / 576 % 24) << 10);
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
    rom.resize(rom.size() + 4);
    WriteLittleEndian32(rom.data() + rom.size() - 4, count);
    WriteFileBytes(dir_ / name, rom);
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

TEST(ViewerScreens, SheetKeepsThumbnailsApart) {
  // The spare columns on both sides alike.
  EXPECT_EQ(ThumbLeft(0), kWidth - ThumbLeft(THUMBS_PER_STRIP - 1) - album::kThumbWidth);
  for (int slot = 0; slot < THUMBS_PER_PAGE; ++slot) {
    SCOPED_TRACE(slot);
    // Room for the frame's outer ring without touching a neighbour or the screen's edge.
    if (slot % THUMBS_PER_STRIP + 1 < THUMBS_PER_STRIP) {
      EXPECT_GE(ThumbLeft(slot + 1) - ThumbLeft(slot) - album::kThumbWidth, 2) << "gap to the right";
    }
    if (slot + THUMBS_PER_STRIP < THUMBS_PER_PAGE) {
      EXPECT_GE(ThumbTop(slot + THUMBS_PER_STRIP) - ThumbTop(slot) - album::kThumbHeight, 1) << "gap below";
    }
    EXPECT_GE(ThumbLeft(slot), 1);
    EXPECT_LE(ThumbLeft(slot) + album::kThumbWidth + 1, kWidth);
    EXPECT_LE(ThumbTop(slot) + album::kThumbHeight + 1, STATUS_TOP) << "the frame clear of the status line";
  }
  EXPECT_LE(int{STATUS_TOP} + int{GLYPH_HEIGHT}, kHeight);
}

TEST(ViewerScreens, KeysFitBesideTheLargestNumber) {
  char number[24];
  const auto most = static_cast<std::uint32_t>(album::ComputeCapacity(album::kCartridgeSizeCount - 1, 512));
  FormatPictureNumber(number, most, most);
  for (const char* keys : {SHEET_KEYS SHEET_SHUFFLE_OFF, SHEET_KEYS SHEET_SHUFFLE_ON, PICTURE_KEYS, SLIDESHOW_KEYS}) {
    SCOPED_TRACE(keys);
    // A margin at each end and at least one blank column between number and keys.
    EXPECT_LE(2 + TextWidth(number, 1) + GLYPH_ADVANCE + TextWidth(keys, 1) + 2, kWidth);
  }
}

TEST_F(ViewerInEmulator, HeaderPassesTheHandheldsChecks) {
  const Bytes image = ReadFileBytes(VIEWER_IMAGE);
  const Bytes logo = ReadFileBytes(CARTRIDGE_LOGO);
  ASSERT_EQ(logo.size(), 156u);
  ASSERT_GT(image.size(), 0xC0u);
  EXPECT_LT(image.size(), 16u * 1024) << "the viewer stays small";
  EXPECT_TRUE(std::equal(logo.begin(), logo.end(), image.begin() + 4)) << "logo bytes at 4..159";
  EXPECT_EQ(image[0xB2], 0x96);
  unsigned sum = 0;
  for (int i = 0xA0; i <= 0xBC; ++i) sum += image[i];
  EXPECT_EQ(image[0xBD], static_cast<std::uint8_t>(-(sum + 0x19)));
  EXPECT_EQ(image[3], 0xEA) << "an ARM branch at the entry";
  // The save type for battery save memory, on a word boundary, in the one version every loader
  // takes, and no other save type.
  const std::string marker = "SRAM_V113";
  const auto found = std::search(image.begin(), image.end(), marker.begin(), marker.end());
  ASSERT_NE(found, image.end()) << marker;
  EXPECT_EQ((found - image.begin()) % 4, 0);
  for (const std::string other : {"SRAM_V", "SRAM_F_V", "EEPROM_V", "FLASH_V", "FLASH512_V", "FLASH1M_V"}) {
    const auto from = other == "SRAM_V" ? found + 1 : image.begin();
    EXPECT_EQ(std::search(from, image.end(), other.begin(), other.end()), image.end()) << other;
  }

  const fs::path rom = BuildAlbum("one.gba", MakePictures("one", 1, 11));
  const Bytes album = ReadFileBytes(rom);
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
  const auto picture = [&](int i) { return ExpectedPicture(album, i); };

  Handheld handheld(rom);
  ASSERT_TRUE(handheld.running());
  EXPECT_TRUE(handheld.Shows(sheet(0))) << "the sheet at start";
  EXPECT_TRUE(OnlyFrameAndStatusDrawn(handheld.screen(), album, 0));

  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_A, picture(0))) << "A opens picture 1";
  const int openFrames = handheld.lastLatency();
  EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_RIGHT, picture(1))) << "right";
  const int stepFrames = handheld.lastLatency();
  EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_R, picture(2))) << "R";
  EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_L, picture(1))) << "L";
  EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_LEFT, picture(0))) << "left";
  EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_LEFT, picture(4))) << "left at the first goes to the last";
  EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_RIGHT, picture(0))) << "right at the last goes to the first";
  EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_RIGHT, picture(1)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_B, sheet(1))) << "B returns with picture 2 selected";
  const int backFrames = handheld.lastLatency();

  // Moving the frame puts the thumbnail under it back.
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_LEFT, sheet(0))) << "left";
  const int moveFrames = handheld.lastLatency();
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_LEFT, sheet(4))) << "left at the first selects the last";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_RIGHT, sheet(0))) << "right at the last selects the first";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_UP, sheet(0))) << "nothing above";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_DOWN, sheet(4))) << "down into the partial strip";
  EXPECT_TRUE(OnlyFrameAndStatusDrawn(handheld.screen(), album, 4));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_DOWN, sheet(4))) << "nothing below";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_UP, sheet(0))) << "up";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_RIGHT, sheet(1)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_RIGHT, sheet(2)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_DOWN, sheet(4))) << "down from 3 to the shorter row";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_R, sheet(4))) << "one page: R stays";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_L, sheet(4))) << "one page: L stays";

  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_A, picture(4))) << "A on picture 5";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_B, sheet(4)));
  EXPECT_EQ(EmulatorWarnings(handheld.get()), 0);
  std::printf(
      "frames from the key to the new screen: sheet to picture %d, picture to picture %d (with the fade), "
      "picture to sheet %d, on the sheet %d\n",
      openFrames, stepFrames, backFrames, moveFrames);
}

TEST_F(ViewerInEmulator, InformationBarLeavesThePictureAsItIs) {
  const fs::path rom = BuildAlbum("bar.gba", MakePictures("bar", 3, 91));
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), 3);
  const auto picture = [&](int i, const Overlay& overlay) { return ExpectedPicture(album, i, overlay); };
  const Overlay bar{.bar = true};

  Handheld handheld(rom);
  ASSERT_TRUE(handheld.running());
  ASSERT_TRUE(handheld.PressShows(EMULATOR_KEY_A, picture(0, {})));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_SELECT, picture(0, bar))) << "Select shows the bar";
  EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_RIGHT, picture(1, bar), BAR_TOP)) << "the bar follows the picture";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_SELECT, picture(1, {})))
      << "hidden again, the picture's own pixels stand under it unchanged";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_SELECT, picture(1, bar)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_START, picture(1, {.bar = true, .slideshow = true, .badge = 4})))
      << "the slideshow's keys";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_B, ExpectedSheet(album, 1)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_A, picture(1, bar))) << "the bar stays on until Select";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_B, ExpectedSheet(album, 1)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_START, picture(1, {.bar = true, .slideshow = true, .badge = 4})))
      << "a slideshow from the sheet: picture, bar and badge on one frame";
  EXPECT_EQ(EmulatorWarnings(handheld.get()), 0);
}

// Captions: the album's name on the sheet, each picture's file name and date taken on its bar;
// the pictures of an album built before captions, copied into this one, show the bar as before.
TEST_F(ViewerInEmulator, CaptionsShowTheAlbumsNameAndEachPicturesNameAndDate) {
  const fs::path earlier = BuildAlbum("earlier.gba", MakePictures("earlier", 1, 201));
  std::vector<std::string> files = MakePictures("cap", 3, 211);
  // An Exif date in the first (a PNG) and second (a JPEG), none in the third, with a long name.
  WriteFileBytes(files[0], testing_support::PngWithExif(ReadFileBytes(files[0]),
                                                        testing_support::ExifTiff("2024:07:14 10:30:05")));
  WriteFileBytes(files[1], testing_support::JpegWithExif(ReadFileBytes(files[1]),
                                                         testing_support::ExifTiff("2019:12:31 23:59:58", true)));
  const fs::path renamed = dir_ / "Dürer Łódź au Château, été très long.png";
  fs::rename(files[2], renamed);
  const std::vector<std::string> inputs = {files[0], files[1], renamed.string(), earlier.string()};
  const std::string name = "Été 2024 à Kraków";
  const fs::path rom = BuildAlbum("captions.gba", inputs, {"--name=" + name}, true);
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), 4);

  // What each caption must read, in the codes the builder writes; the text checked here too.
  const auto codes = [](const std::string& text) {
    std::vector<std::uint8_t> bytes;
    for (const std::uint16_t code : album::CaptionCodes(text, CAPTION_FILE_NAME_MAX)) {
      bytes.push_back(static_cast<std::uint8_t>(code));
      bytes.push_back(static_cast<std::uint8_t>(code >> 8));
    }
    return bytes;
  };
  const std::vector<std::uint8_t> nameCodes = codes(name);
  ASSERT_EQ(nameCodes.size(), 2 * 17u);
  EXPECT_EQ(nameCodes[0], 0xC9) << "É is its own code, not a placeholder";
  const ShownCaption first{{0xE8, 0x07, 7, 14, 10, 30, 5}, codes(fs::path(files[0]).filename().string())};
  const ShownCaption second{{0xE3, 0x07, 12, 31, 23, 59, 58}, codes(fs::path(files[1]).filename().string())};
  const ShownCaption third{{}, codes(renamed.filename().string())};
  char dateText[24];
  FormatCaptionDate(dateText, first.date.data());
  EXPECT_STREQ(dateText, "2024-07-14 10:30");

  Handheld handheld(rom);
  ASSERT_TRUE(handheld.running());
  EXPECT_TRUE(handheld.Shows(ExpectedSheet(album, 0, false, nameCodes))) << "the name on the status line";
  EXPECT_FALSE(handheld.Shows(ExpectedSheet(album, 0))) << "in place of the keys";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_SELECT, ExpectedSheet(album, 0, true, nameCodes)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_SELECT, ExpectedSheet(album, 0, false, nameCodes)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_A, ExpectedPicture(album, 0)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_SELECT, ExpectedPicture(album, 0, {.bar = true, .caption = &first})))
      << "Select shows the picture's name and date";
  EXPECT_TRUE(
      handheld.PressFades(EMULATOR_KEY_RIGHT, ExpectedPicture(album, 1, {.bar = true, .caption = &second}), BAR_TOP));
  EXPECT_TRUE(
      handheld.PressFades(EMULATOR_KEY_RIGHT, ExpectedPicture(album, 2, {.bar = true, .caption = &third}), BAR_TOP))
      << "no date: the name alone, cut to the bar";
  EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_RIGHT, ExpectedPicture(album, 3, {.bar = true}), BAR_TOP))
      << "a picture from an album built before captions: the bar as it was";
  EXPECT_EQ(EmulatorWarnings(handheld.get()), 0);

  // Left out, no caption byte is in the ROM: the album ends in its trailer.
  const fs::path without = BuildAlbum("without.gba", inputs, {"--name=" + name});
  const Bytes bytes = ReadFileBytes(without);
  EXPECT_EQ(bytes.size(), album::AlbumEnd(static_cast<std::int64_t>(viewer_.paddedSize), 4) + album::kAlbumTrailerSize);
  for (const std::vector<std::uint8_t>& text : {nameCodes, third.name})
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), text.begin(), text.end()), bytes.end());
  Handheld plain(without);
  ASSERT_TRUE(plain.running());
  EXPECT_TRUE(plain.Shows(ExpectedSheet(ReadAlbum(without), 0)));
}

TEST_F(ViewerInEmulator, SlideshowStepsAndGoesBackToTheSheet) {
  const fs::path rom = BuildAlbum("slides.gba", MakePictures("slide", 3, 31));
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), 3);
  const auto picture = [&](int i, const Overlay& overlay = {}) { return ExpectedPicture(album, i, overlay); };
  const std::vector<Screen> pictures = {picture(0), picture(1), picture(2)};
  constexpr int kShowFrames = 4 * kSecond + kFadeFrames;

  Handheld handheld(rom);
  ASSERT_TRUE(handheld.running());
  ASSERT_TRUE(handheld.PressShows(EMULATOR_KEY_A, picture(0)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_START, picture(0, {.badge = 4}))) << "a sign at once";
  handheld.Wait(kBadgeFrames);
  EXPECT_TRUE(handheld.Shows(picture(0))) << "the badge goes after a second";
  EXPECT_EQ(handheld.WaitForAnother(pictures, 0, kShowFrames), 1);
  EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_RIGHT, picture(2))) << "right steps";
  EXPECT_EQ(handheld.WaitForAnother(pictures, 2, kShowFrames), 0) << "the show goes on, after the last the first";
  EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_LEFT, picture(2))) << "left steps back";
  EXPECT_EQ(handheld.WaitForAnother(pictures, 2, kShowFrames), 0);

  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_START, picture(0, {.badge = 0}))) << "Start stops it";
  handheld.Wait(2 * kShowFrames);
  EXPECT_TRUE(handheld.Shows(picture(0))) << "stopped";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_START, picture(0, {.badge = 4})));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_B, ExpectedSheet(album, 0))) << "one B ends it on the sheet";
  handheld.Wait(kShowFrames);
  EXPECT_TRUE(handheld.Shows(ExpectedSheet(album, 0))) << "and the show is over";

  // Start on the sheet starts from the selected picture.
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_RIGHT, ExpectedSheet(album, 1)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_START, picture(1, {.badge = 4})));
  EXPECT_EQ(handheld.WaitForAnother(pictures, 1, kShowFrames + kBadgeFrames), 2);
  EXPECT_EQ(EmulatorWarnings(handheld.get()), 0);
}

TEST_F(ViewerInEmulator, SlideshowIntervalFromUpAndDown) {
  const fs::path rom = BuildAlbum("pace.gba", MakePictures("pace", 2, 101));
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), 2);
  struct Case {
    const char* name;
    std::vector<std::uint32_t> keys;  // the last one is timed
    int seconds;
  };
  constexpr std::uint32_t kStart = EMULATOR_KEY_START, kUp = EMULATOR_KEY_UP, kDown = EMULATOR_KEY_DOWN;
  const Case cases[] = {
      {"4 s at first", {kStart}, 4},
      {"up: 8 s", {kStart, kUp}, 8},
      {"up twice: 15 s", {kStart, kUp, kUp}, 15},
      {"no longer than 15 s", {kStart, kUp, kUp, kUp}, 15},
      {"down: 2 s", {kStart, kDown}, 2},
      {"no shorter than 2 s", {kStart, kDown, kDown}, 2},
      {"back down from 15 s", {kStart, kUp, kUp, kDown}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handheld handheld(rom);
    ASSERT_TRUE(handheld.running());
    ASSERT_TRUE(handheld.PressShows(EMULATOR_KEY_A, ExpectedPicture(album, 0)));
    for (std::size_t i = 0; i + 1 < c.keys.size(); ++i) handheld.Press(c.keys[i]);
    // The next picture's fade starts an interval after the last key (the badge's rows aside).
    Screen second;
    const int frames = handheld.PressThenFramesUntilChange(c.keys.back(), BADGE_TOP, 16 * kSecond, second);
    EXPECT_TRUE(SameScreen(second, ExpectedPicture(album, 0, {.badge = c.seconds}))) << "the badge shows it";
    EXPECT_NEAR(frames, c.seconds * kSecond, 2);
  }
}

TEST_F(ViewerInEmulator, ShuffleShowsEveryPictureOnceARound) {
  constexpr int kCount = 5, kRounds = 3;
  const fs::path rom = BuildAlbum("shuffle.gba", MakePictures("shuffle", kCount, 111));
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), kCount);
  std::vector<Screen> pictures;
  for (int i = 0; i < kCount; ++i) pictures.push_back(ExpectedPicture(album, i));

  Handheld handheld(rom);
  ASSERT_TRUE(handheld.running());
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_SELECT, ExpectedSheet(album, 0, true))) << "on, and said so";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_SELECT, ExpectedSheet(album, 0, false))) << "off";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_SELECT, ExpectedSheet(album, 0, true)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_START, ExpectedPicture(album, 0, {.badge = 4, .shuffle = true})));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_DOWN, ExpectedPicture(album, 0, {.badge = 2, .shuffle = true})));

  std::vector<int> shown = {0};
  while (shown.size() < kCount * kRounds) {
    const int next = handheld.WaitForAnother(pictures, shown.back(), 2 * kSecond + kFadeFrames + kBadgeFrames);
    ASSERT_GE(next, 0) << "no next picture after " << shown.size();
    shown.push_back(next);
  }
  bool albumOrderOnly = true;
  for (int round = 0; round < kRounds; ++round) {
    const std::vector<int> order(shown.begin() + round * kCount, shown.begin() + (round + 1) * kCount);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4})) << "round " << round << ": every picture once";
    for (int i = 1; i < kCount; ++i) albumOrderOnly = albumOrderOnly && order[i] == (order[i - 1] + 1) % kCount;
  }
  EXPECT_FALSE(albumOrderOnly) << "shuffled";
  EXPECT_EQ(EmulatorWarnings(handheld.get()), 0);
}

TEST_F(ViewerInEmulator, AKeyEndsAFadeAtOnce) {
  const fs::path rom = BuildAlbum("fade.gba", MakePictures("fade", 3, 121));
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), 3);
  struct Case {
    const char* name;
    int framesIn;  // frames since Right was first held
    std::uint32_t key;
    Screen after;
  };
  const Case cases[] = {
      {"a key that does nothing else, while it darkens", 3, EMULATOR_KEY_A, ExpectedPicture(album, 1)},
      {"a key that does nothing else, while it lightens", 12, EMULATOR_KEY_A, ExpectedPicture(album, 1)},
      {"B", 4, EMULATOR_KEY_B, ExpectedSheet(album, 1)},
      {"Select", 6, EMULATOR_KEY_SELECT, ExpectedPicture(album, 1, {.bar = true})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handheld handheld(rom);
    ASSERT_TRUE(handheld.running());
    ASSERT_TRUE(handheld.PressShows(EMULATOR_KEY_A, ExpectedPicture(album, 0)));
    handheld.PressFor(EMULATOR_KEY_RIGHT, c.framesIn);
    EXPECT_TRUE(handheld.PressEndsFade(c.key, c.after));
  }
}

// The mean of the screen's channels.
double MeanBrightness(const Screen& screen) {
  double sum = 0;
  for (const std::uint32_t pixel : screen) sum += (pixel & 0xFF) + (pixel >> 8 & 0xFF) + (pixel >> 16 & 0xFF);
  return sum / (3.0 * static_cast<double>(screen.size()));
}

// Up and down on a picture step its brightness through the palette, a whole frame at a time,
// the badge saying which; the level holds for the next pictures and after a power-off.
TEST_F(ViewerInEmulator, BrightnessStepsUpAndDownAndIsKept) {
  const fs::path rom = BuildAlbum("light.gba", MakePictures("light", 3, 191));
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), 3);
  const auto lit = [&](int i, int level, bool badge = true) {
    return ExpectedPicture(album, i, {.brightness = level, .brightnessBadge = badge ? level : -1});
  };
  Bytes save;
  {
    Handheld handheld(rom);
    ASSERT_TRUE(handheld.running());
    ASSERT_TRUE(handheld.PressShows(EMULATOR_KEY_A, ExpectedPicture(album, 0)));
    const double asBuilt = MeanBrightness(handheld.screen());
    double before = asBuilt;
    for (int level = 1; level < BRIGHTNESS_LEVELS; ++level) {
      ASSERT_TRUE(handheld.PressShows(EMULATOR_KEY_UP, lit(0, level))) << "up to level " << level;
      const double mean = MeanBrightness(handheld.screen());
      EXPECT_GT(mean, before) << "level " << level << " is brighter";
      before = mean;
    }
    EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_UP, lit(0, BRIGHTNESS_LEVELS - 1))) << "the brightest stays";
    for (int level = BRIGHTNESS_LEVELS - 2; level >= 0; --level)
      ASSERT_TRUE(handheld.PressShows(EMULATOR_KEY_DOWN, lit(0, level))) << "down to level " << level;
    handheld.Wait(kBadgeFrames);
    EXPECT_TRUE(handheld.Shows(ExpectedPicture(album, 0)));
    EXPECT_EQ(MeanBrightness(handheld.screen()), asBuilt) << "down again gives the picture as built";
    EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_UP, lit(0, 1)));
    handheld.Wait(kBadgeFrames);
    EXPECT_TRUE(handheld.Shows(lit(0, 1, false))) << "the badge gone, the level stays";
    EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_RIGHT, lit(1, 1, false))) << "the next picture as bright";
    handheld.Wait(kSettleFrames);
    save = handheld.save();
  }
  Handheld handheld(rom, save);
  ASSERT_TRUE(handheld.running());
  EXPECT_TRUE(handheld.Shows(lit(1, 1, false))) << "kept after a power-off";
}

Bytes RandomBytes(std::size_t size, std::uint32_t seed) {
  Bytes bytes(size);
  testing_support::Xorshift random(seed);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random.Next() >> 24);
  return bytes;
}

Bytes WithPrefix(Bytes bytes, const Bytes& from, std::size_t size) {
  std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(size), bytes.begin());
  return bytes;
}

// The save memory of a run that chose shuffle, picture 3 and the 8-second interval.
TEST_F(ViewerInEmulator, OpensWhereTheLastRunLeftOff) {
  const std::vector<std::string> files = MakePictures("resume", 5, 131);
  const fs::path rom = BuildAlbum("resume.gba", std::vector<std::string>(files.begin(), files.begin() + 4));
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), 4);

  Bytes save, blank;
  {
    Handheld handheld(rom);
    ASSERT_TRUE(handheld.running());
    blank = handheld.save();
    handheld.Press(EMULATOR_KEY_SELECT);
    handheld.Press(EMULATOR_KEY_RIGHT);
    handheld.Press(EMULATOR_KEY_RIGHT);
    handheld.Press(EMULATOR_KEY_A);
    handheld.Press(EMULATOR_KEY_START);
    handheld.Press(EMULATOR_KEY_UP);
    ASSERT_TRUE(handheld.PressShows(EMULATOR_KEY_B, ExpectedSheet(album, 2, true)));
    save = handheld.save();
    EXPECT_EQ(EmulatorWarnings(handheld.get()), 0);
  }
  ASSERT_EQ(save.size(), 32u * 1024) << "battery save memory";
  ASSERT_EQ(blank.size(), save.size());
  {
    Handheld handheld(rom, save);
    ASSERT_TRUE(handheld.running());
    EXPECT_TRUE(handheld.Shows(ExpectedPicture(album, 2))) << "opens on the last picture shown";
    EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_B, ExpectedSheet(album, 2, true))) << "shuffle kept";
    EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_START, ExpectedPicture(album, 2, {.badge = 8, .shuffle = true})))
        << "interval kept";
  }

  // Another album opens on its first picture; a damaged record is not trusted at all. The
  // record is kept twice, 32 bytes apart: both copies changed alike leave nothing to trust.
  constexpr std::size_t kCopyStride = 32, kRecordBytes = 28;
  const auto changed = [&](std::size_t at) {
    Bytes bytes = save;
    bytes[at] ^= 0x01;
    bytes[at + kCopyStride] ^= 0x01;
    return bytes;
  };
  std::vector<std::string> shuffled = {files[4], files[1], files[2], files[3]};
  std::vector<std::string> rebuilt = {files[0], files[4], files[2], files[3]};
  struct Case {
    const char* name;
    fs::path rom;
    Bytes save;
    bool shuffle;
  };
  const Case cases[] = {
      {"another count, the same first picture", BuildAlbum("longer.gba", files), save, true},
      {"the same count, another first picture", BuildAlbum("other.gba", shuffled), save, true},
      {"the same count and first picture, another second", BuildAlbum("rebuilt.gba", rebuilt), save, true},
      {"blank save memory", rom, blank, false},
      {"all zero", rom, Bytes(save.size(), 0), false},
      {"random bytes", rom, RandomBytes(save.size(), 7), false},
      {"random bytes after our record's magic", rom, WithPrefix(RandomBytes(save.size(), 8), save, 4), false},
      {"the records' first byte changed", rom, changed(0), false},
      {"a byte in their middle changed", rom, changed(kRecordBytes / 2), false},
      {"their last byte changed", rom, changed(kRecordBytes - 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AlbumView shown = ReadAlbum(c.rom);
    Handheld handheld(c.rom, c.save);
    ASSERT_TRUE(handheld.running());
    EXPECT_TRUE(handheld.Shows(ExpectedSheet(shown, 0, c.shuffle)));
    EXPECT_EQ(EmulatorWarnings(handheld.get()), 0);
  }
}

// A cart whose save memory keeps nothing: the sheet says so once, in place of its keys, and
// the first key brings them back; a cart that saves shows the keys from the start.
TEST_F(ViewerInEmulator, ACartThatDoesNotSaveIsToldOnce) {
  const fs::path rom = BuildAlbum("nosave.gba", MakePictures("nosave", 3, 181));
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), 3);
  Pixels pixels = SheetPixels(album, 0);
  const Canvas canvas{pixels.data(), kWidth, kHeight, kWidth};
  DrawSelectionFrame(&canvas, 0);
  DrawStatusNotice(&canvas, STATUS_TOP, SHEET_NO_SAVE);
  DrawStatusNumber(&canvas, STATUS_TOP, 1, 3);
  const Screen notice = Shown(pixels);

  Handheld saving(rom);
  ASSERT_TRUE(saving.running());
  EXPECT_TRUE(saving.Shows(ExpectedSheet(album, 0)));
  EXPECT_EQ(saving.save(), Bytes(saving.save().size(), 0xFF)) << "the check puts the byte back";

  Handheld handheld(rom, Handheld::NoSave{});
  ASSERT_TRUE(handheld.running());
  EXPECT_TRUE(handheld.Shows(notice));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_RIGHT, ExpectedSheet(album, 1)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_A, ExpectedPicture(album, 1)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_B, ExpectedSheet(album, 1))) << "said once";
}

// A power cut while the record is written, simulated at every byte of the write: the next
// power-on opens on the picture saved last or on the one before, with the settings of that save.
TEST_F(ViewerInEmulator, APowerCutWhileSavingLosesAtMostTheLastSave) {
  const fs::path rom = BuildAlbum("power.gba", MakePictures("power", 4, 171));
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), 4);
  // Saved so far: shuffle on, the second picture; the write cut short saves the third.
  const auto run = [&](long budget) {
    Handheld handheld(rom);
    handheld.Press(EMULATOR_KEY_SELECT);
    handheld.Press(EMULATOR_KEY_RIGHT);
    handheld.Press(EMULATOR_KEY_A);
    EmulatorSetSaveWriteBudget(handheld.get(), budget);
    handheld.Press(EMULATOR_KEY_RIGHT);
    return std::make_pair(handheld.save(), EmulatorSaveBytesWritten(handheld.get()));
  };
  const auto [unlimited, bytesOfASave] = run(-1);
  ASSERT_GT(bytesOfASave, 4) << "the picture change saves";
  for (long budget = 0; budget <= bytesOfASave; ++budget) {
    SCOPED_TRACE("power cut after " + std::to_string(budget) + " bytes");
    const Bytes save = run(budget).first;
    Handheld handheld(rom, save);
    ASSERT_TRUE(handheld.running());
    // The checksum's bytes go last: the new record stands only once all of it is written.
    const bool last = budget == bytesOfASave;
    EXPECT_TRUE(handheld.Shows(ExpectedPicture(album, last ? 2 : 1)));
    EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_B, ExpectedSheet(album, last ? 2 : 1, true))) << "shuffle kept";
  }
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
    EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_A, ExpectedPicture(album, 0)));
    EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_RIGHT, ExpectedPicture(album, 0)));
    EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_B, ExpectedSheet(album, 0)));
  }
}

// Dithered records use every palette entry and neighbouring pixels of unlike colours; fit adds
// black borders to the upright portrait. The screen must show each record and thumbnail exactly as written.
TEST_F(ViewerInEmulator, PicturesMadeWithEveryChoiceShowExactly) {
  const std::vector<std::string> files = MakePictures("choice", 3, 131);
  for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
           {"--best"}, {"--shape=fit", "--no-rotate", "--dither=100", "--brighten"}}) {
    SCOPED_TRACE(options.front());
    const fs::path rom = BuildAlbum(options.front().substr(2) + ".gba", files, options);
    const AlbumView album = ReadAlbum(rom);
    ASSERT_EQ(album.count(), 3);
    Handheld handheld(rom);
    ASSERT_TRUE(handheld.running());
    EXPECT_TRUE(handheld.Shows(ExpectedSheet(album, 0))) << "the sheet";
    EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_A, ExpectedPicture(album, 0))) << "picture 1";
    EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_RIGHT, ExpectedPicture(album, 1))) << "picture 2";
    EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_RIGHT, ExpectedPicture(album, 2))) << "picture 3";
    EXPECT_EQ(EmulatorWarnings(handheld.get()), 0);
  }
}

TEST_F(ViewerInEmulator, MagicInAnyLetterCase) {
  const fs::path built = BuildAlbum("case.gba", MakePictures("case", 1, 51));
  const AlbumView album = ReadAlbum(built);
  ASSERT_EQ(album.count(), 1);
  // As another builder writes it: without our trailer, whose sums would tell the change.
  const Bytes original = viewer_test::WithoutTrailer(ReadFileBytes(built), viewer_.paddedSize);
  struct Case {
    const char* magic;
    bool found;
  };
  for (const Case& c :
       {Case{"KAV!", true}, Case{"kav!", true}, Case{"kAV!", true}, Case{"Kav?", false}, Case{"Kbv!", false}}) {
    SCOPED_TRACE(c.magic);
    Bytes bytes = original;
    std::memcpy(bytes.data() + viewer_.paddedSize, c.magic, 4);
    WriteFileBytes(dir_ / "changed.gba", bytes);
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
       WriteHandMadeAlbum(
           "over.gba", "Kav!",
           static_cast<std::uint32_t>(album::ComputeCapacity(album::kCartridgeSizeCount - 1, viewer_.paddedSize) + 1)),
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
  return std::regex_search(run.out, match, line) ? std::stoi(match[1]) : -1;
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
  const auto picture = [&](int i) { return ExpectedPicture(album, i); };
  Handheld handheld(rom);
  ASSERT_TRUE(handheld.running());
  EXPECT_TRUE(handheld.Shows(sheet(0)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_R, sheet(THUMBS_PER_PAGE))) << "R turns the page";
  const int lastPage = (capacity - 1) / THUMBS_PER_PAGE;
  for (int page = 2; page < lastPage; ++page) handheld.Press(EMULATOR_KEY_R);
  const int first = lastPage * THUMBS_PER_PAGE;
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_R, sheet(first))) << "the last page";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_R, sheet(0))) << "R on the last page turns to the first";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_L, sheet(first))) << "L on the first page turns to the last";
  EXPECT_TRUE(OnlyFrameAndStatusDrawn(handheld.screen(), album, first));

  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_A, picture(first)));
  for (int i = first + 1; i < capacity - 1; ++i) handheld.Press(EMULATOR_KEY_RIGHT);
  EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_RIGHT, picture(capacity - 1))) << "the last picture";
  EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_RIGHT, picture(0))) << "after the last, the first";
  EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_LEFT, picture(capacity - 1))) << "before the first, the last";
  // The slideshow moves on to another page; B ends it on that page.
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_START, ExpectedPicture(album, capacity - 1, {.badge = 4})));
  handheld.Wait(4 * kSecond + kFadeFrames);
  EXPECT_TRUE(handheld.Shows(picture(0)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_B, sheet(0)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_A, picture(0)));
  EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_LEFT, picture(capacity - 1)));
  EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_LEFT, picture(capacity - 2)));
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

// WAITCNT as the slowest flash cartridges need it: save memory at 8 cycles (bits 0-1 = 3), the
// ROM at 4 cycles first access (bits 2-3 = 0) and 2 sequential (bit 4 = 0), prefetch on (bit 14).
::testing::AssertionResult BusAtSlowCartridgeSpeed(const Handheld& handheld) {
  const unsigned wait = EmulatorRead16(handheld.get(), 0x04000204u);
  if ((wait & 3u) == 3u && (wait >> 2 & 3u) == 0u && (wait >> 4 & 1u) == 0u && (wait & 0x4000u) != 0)
    return ::testing::AssertionSuccess();
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", wait);
  return ::testing::AssertionFailure() << "WAITCNT " << text;
}

TEST_F(ViewerInEmulator, CartridgeBusAtTheSlowestCartridgesSpeed) {
  const fs::path rom = BuildAlbum("bus.gba", MakePictures("bus", 2, 141));
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), 2);
  Bytes save;
  {
    Handheld handheld(rom);
    ASSERT_TRUE(handheld.running());
    EXPECT_TRUE(BusAtSlowCartridgeSpeed(handheld)) << "after power-on";
    ASSERT_TRUE(handheld.PressShows(EMULATOR_KEY_A, ExpectedPicture(album, 0)));
    EXPECT_TRUE(BusAtSlowCartridgeSpeed(handheld)) << "with a picture open";
    ASSERT_TRUE(handheld.PressFades(EMULATOR_KEY_RIGHT, ExpectedPicture(album, 1)));
    EXPECT_TRUE(BusAtSlowCartridgeSpeed(handheld)) << "after a picture change, which saves";
    save = handheld.save();
  }
  Handheld resumed(rom, save);
  ASSERT_TRUE(resumed.running());
  EXPECT_TRUE(resumed.Shows(ExpectedPicture(album, 1)));
  EXPECT_TRUE(BusAtSlowCartridgeSpeed(resumed)) << "opened on a picture at power-on";
}

// Whether a screen is one colour in its top rows: on an album of flat pictures no frame torn
// between two pictures, or between two brightness steps, is.
bool IsFlat(const Screen& screen, int rows) {
  return std::all_of(screen.begin(), screen.begin() + kWidth * rows, [&](std::uint32_t p) { return p == screen[0]; });
}

// Which picture's colour, at any brightness step, a flat screen shows; -1 if none.
int FadedPictureOf(std::uint32_t shown, const std::vector<std::uint32_t>& colours) {
  for (int i = 0; i < static_cast<int>(colours.size()); ++i)
    for (int y = 0; y <= 16; ++y) {
      bool all = true;
      for (int shift = 0; all && shift < 24; shift += 8) {
        const int channel = static_cast<int>(colours[i] >> shift & 0xFFu);
        all = std::abs(static_cast<int>(shown >> shift & 0xFFu) - (channel - channel * y / 16)) <= 1;
      }
      if (all) return i;
    }
  return -1;
}

::testing::AssertionResult DrawnInStep(const Handheld& handheld) {
  const EmulatorDisplayTiming timing = EmulatorGetDisplayTiming(handheld.get());
  if (timing.changesWhileDrawing == 0 && timing.storesBehindTheDisplay == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << timing.changesWhileDrawing << " display changes while the display drew, "
                                       << timing.storesBehindTheDisplay
                                       << " stores into rows already drawn in that frame";
}

// 200 flat pictures: every frame of a page turn, an open, a picture change and a shuffled
// slideshow over two rounds is one whole screen, and every picture stands as long as the next.
TEST_F(ViewerInEmulator, EveryFrameIsAWholeScreenOnALargeShuffledAlbum) {
  constexpr int kCount = 200, kInterval = 2 * kSecond;
  const fs::path rom = WriteFlatColourAlbum("flat.gba", kCount);
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), kCount);
  const std::vector<std::uint32_t> colours = FlatColoursShown(kCount);
  const auto picture = [&](int i, const Overlay& overlay = {}) { return ExpectedPicture(album, i, overlay); };
  const int last = (kCount - 1) / THUMBS_PER_PAGE * THUMBS_PER_PAGE;  // L from the first page selects it

  Handheld handheld(rom);
  ASSERT_TRUE(handheld.running());
  ASSERT_TRUE(handheld.Shows(ExpectedSheet(album, 0)));
  EmulatorResetDisplayTiming(handheld.get());
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_R, ExpectedSheet(album, THUMBS_PER_PAGE))) << "a page turn";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_L, ExpectedSheet(album, 0)));
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_L, ExpectedSheet(album, last))) << "to the last page";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_A, picture(last))) << "open";
  EXPECT_TRUE(handheld.PressFades(EMULATOR_KEY_RIGHT, picture(last + 1))) << "a picture change";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_B, ExpectedSheet(album, last + 1))) << "back to the sheet";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_SELECT, ExpectedSheet(album, last + 1, true))) << "shuffle on";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_START, picture(last + 1, {.badge = 4, .shuffle = true})))
      << "a shuffled slideshow starts";
  EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_DOWN, picture(last + 1, {.badge = 2, .shuffle = true})));
  EXPECT_TRUE(DrawnInStep(handheld)) << "keys";
  const EmulatorDisplayTiming keys = EmulatorGetDisplayTiming(handheld.get());

  // Two rounds and more: each frame flat (above the badge while it shows), one picture at one
  // brightness; each picture once a round; the same time from each picture to the next. A
  // picture stands when a frame at full brightness repeats (no two fading frames are alike).
  EmulatorResetDisplayTiming(handheld.get());
  std::vector<int> shown = {last + 1};
  std::vector<int> changedAt;
  std::uint32_t before = colours[last + 1];
  for (int frame = 1; shown.size() <= 2 * kCount + 1; ++frame) {
    ASSERT_LT(frame, (2 * kCount + 4) * kInterval) << "the show stopped after " << shown.size() << " pictures";
    handheld.Wait(1);
    const Screen now = handheld.screen();
    ASSERT_TRUE(IsFlat(now, frame <= kBadgeFrames ? BADGE_TOP : kHeight)) << "frame " << frame << " is torn";
    ASSERT_GE(FadedPictureOf(now[0], colours), 0) << "frame " << frame << " shows no picture's colour";
    const auto full = std::find(colours.begin(), colours.end(), now[0]);
    if (now[0] == before && full != colours.end() && full - colours.begin() != shown.back()) {
      shown.push_back(static_cast<int>(full - colours.begin()));
      changedAt.push_back(frame);
    }
    before = now[0];
  }
  for (int round = 0; round < 2; ++round) {
    std::vector<int> order(shown.begin() + round * kCount, shown.begin() + (round + 1) * kCount);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(std::adjacent_find(order.begin(), order.end()), order.end()) << "round " << round << ": each once";
  }
  for (std::size_t i = 1; i < changedAt.size(); ++i)
    ASSERT_EQ(changedAt[i] - changedAt[i - 1], kInterval) << "after picture " << i << " of the show";
  EXPECT_TRUE(DrawnInStep(handheld)) << "the slideshow";
  const EmulatorDisplayTiming show = EmulatorGetDisplayTiming(handheld.get());
  EXPECT_EQ(EmulatorWarnings(handheld.get()), 0);
  // Slower carts and hardware than the emulator's model keep whole frames too.
  EXPECT_GE(keys.closestLines, kMarginLines) << "lines the drawing stays ahead of the display";
  EXPECT_GE(show.closestLines, kMarginLines) << "the same in the slideshow";
  std::printf(
      "closest the drawing came to the display on keys: %d lines; in the slideshow: %s\n", keys.closestLines,
      show.closestLines == INT_MAX ? "never drew on the screen shown" : std::to_string(show.closestLines).c_str());
}

// A slideshow on a cart that copies save memory to flash after each write: the record at most
// once a minute while it runs, and once when it stops, which the next power-on opens on.
TEST_F(ViewerInEmulator, SlideshowWritesSaveMemoryAtMostOnceAMinute) {
  constexpr int kCount = 6, kMinute = 60 * kSecond;
  const fs::path rom = WriteFlatColourAlbum("minutes.gba", kCount);
  const AlbumView album = ReadAlbum(rom);
  ASSERT_EQ(album.count(), kCount);
  const std::vector<std::uint32_t> colours = FlatColoursShown(kCount);
  struct Case {
    const char* name;
    std::uint32_t stopKey;
    bool onSheet;  // where the key leaves the viewer
  };
  for (const Case& c : {Case{"Start stops it", EMULATOR_KEY_START, false}, Case{"B ends it", EMULATOR_KEY_B, true}}) {
    SCOPED_TRACE(c.name);
    Bytes save;
    int stoppedOn = -1;
    {
      Handheld handheld(rom);
      ASSERT_TRUE(handheld.running());
      ASSERT_TRUE(handheld.PressShows(EMULATOR_KEY_A, ExpectedPicture(album, 0)));
      ASSERT_TRUE(handheld.PressShows(EMULATOR_KEY_START, ExpectedPicture(album, 0, {.badge = 4})));
      ASSERT_TRUE(handheld.PressShows(EMULATOR_KEY_DOWN, ExpectedPicture(album, 0, {.badge = 2})));
      const long showFrom = EmulatorFrames(handheld.get());
      handheld.Wait(3 * kMinute + 30 * kSecond + 7);
      const long showTo = EmulatorFrames(handheld.get());
      stoppedOn = FadedPictureOf(handheld.screen()[0], colours);
      ASSERT_GE(stoppedOn, 0);
      std::vector<long> writes(4096);
      writes.resize(std::min(writes.size(), EmulatorSaveWriteFrames(handheld.get(), writes.data(), writes.size())));
      std::vector<long> during;
      for (const long frame : writes)
        if (frame > showFrom && frame <= showTo) during.push_back(frame);
      EXPECT_GE(during.size(), 3u) << "the record kept up while the show ran";
      for (std::size_t i = 1; i < during.size(); ++i)
        EXPECT_GE(during[i] - during[i - 1], kMinute) << "writes " << i - 1 << " and " << i;
      ASSERT_TRUE(handheld.PressShows(
          c.stopKey, c.onSheet ? ExpectedSheet(album, stoppedOn) : ExpectedPicture(album, stoppedOn, {.badge = 0})));
      writes.resize(4096);
      writes.resize(std::min(writes.size(), EmulatorSaveWriteFrames(handheld.get(), writes.data(), writes.size())));
      EXPECT_GT(writes.back(), showTo) << "written when the show stopped";
      save = handheld.save();
    }
    Handheld again(rom, save);
    ASSERT_TRUE(again.running());
    EXPECT_TRUE(again.Shows(ExpectedPicture(album, stoppedOn))) << "opens on the picture the show stopped on";
  }
}

// What `zelvik-album info --json` says of a file.
nlohmann::json InfoOf(const fs::path& rom) {
  const ProgramRun run = RunProgram({ZELVIK_ALBUM_PROGRAM, "info", "--json", rom.string()});
  return nlohmann::json::parse(run.out, nullptr, false);
}

// How far the copy reached: the viewer tells an album cut short (or damaged) from a whole
// one whatever the cartridge reads past the copy's end, and shows an album from before there
// were trailers as it always did; `info` says the same of each file.
TEST_F(ViewerInEmulator, AlbumCutShortIsSaidSo) {
  const fs::path built = BuildAlbum("whole.gba", MakePictures("whole", 6, 151));
  const AlbumView album = ReadAlbum(built);
  ASSERT_EQ(album.count(), 6);
  const std::size_t start = viewer_.paddedSize;
  const Bytes whole = ReadFileBytes(built);
  const Bytes older = viewer_test::WithoutTrailer(whole, start);
  const std::size_t end = older.size();
  ASSERT_EQ(whole.size(), end + viewer_test::kTrailerBytes);
  // What the cartridge reads beyond the bytes a copy wrote. The emulator, as a cart, gives the
  // open-bus pattern beyond a ROM of a power of two, zeros beyond one of another size; a flash
  // cart reads erased flash, or what the game before left; a cart smaller than the file
  // mirrors its start.
  const auto cut = [](Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
  };
  const auto filledFrom = [](Bytes bytes, std::size_t at, std::uint8_t fill) {
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), fill);
    bytes.resize(bytes.size() + 64 * 1024, fill);
    return bytes;
  };
  const auto otherGameFrom = [](Bytes bytes, std::size_t at) {
    const Bytes game = RandomBytes(bytes.size() - at, 7);
    std::copy(game.begin(), game.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
  };
  const auto mirroredFrom = [](Bytes bytes, std::size_t size) {
    for (std::size_t i = size; i < bytes.size(); ++i) bytes[i] = bytes[i % size];
    return bytes;
  };
  const auto changed = [](Bytes bytes, std::size_t at) {
    bytes[at] ^= 0x01;
    return bytes;
  };
  const auto padded = [](Bytes bytes, std::size_t multiple, std::uint8_t fill) {
    bytes.resize((bytes.size() + multiple - 1) / multiple * multiple, fill);
    return bytes;
  };
  constexpr std::size_t k128KiB = 128 * 1024, k256KiB = 256 * 1024;
  const std::size_t thumbnails = start + album::kHeaderSize + std::size_t{album::kRecordSize} * 6;
  ASSERT_LT(thumbnails, k256KiB) << "256 KiB ends in the thumbnails";
  ASSERT_LT(k256KiB, end);
  enum Verdict { kShown, kCutShort, kChanged, kMagic, kCount, kTrailer, kNoAlbum };
  struct Case {
    const char* name;
    Bytes rom;
    Verdict verdict;
  };
  const Case cases[] = {
      {"whole, with its trailer", whole, kShown},
      {"whole, padded with 0xFF after the trailer", padded(whole, k128KiB, 0xFF), kShown},
      {"whole, padded with zeros to a power of two", padded(whole, 512 * 1024, 0), kShown},
      {"from before the trailer", older, kShown},
      {"from before the trailer, padded with 0xFF", padded(older, k128KiB, 0xFF), kShown},
      {"from before the trailer, other bytes after it", padded(older, k128KiB, 0x5A), kShown},
      {"from before the trailer, at a power of two", padded(older, 512 * 1024, 0), kShown},
      {"from before the trailer, cut, nothing after", cut(older, k256KiB), kCutShort},
      {"from before the trailer, cut, erased flash after", filledFrom(older, end - 17760, 0xFF), kCutShort},
      {"from before the trailer, its magic changed", changed(older, start + 1), kNoAlbum},
      {"cut at the album's start, zeros after", cut(whole, start), kCutShort},
      {"cut at the album's start, erased flash after", filledFrom(whole, start, 0xFF), kCutShort},
      {"cut in the pictures, nothing after", cut(whole, k128KiB), kCutShort},
      {"cut in the pictures, zeros after", filledFrom(whole, start + 50000, 0), kCutShort},
      {"cut in the pictures, erased flash after", filledFrom(whole, start + 50000, 0xFF), kCutShort},
      {"cut in the pictures, another game after", otherGameFrom(whole, start + 50000), kCutShort},
      {"cut in the pictures, on a cart that mirrors", mirroredFrom(whole, k128KiB), kCutShort},
      {"cut in the thumbnails, nothing after", cut(whole, k256KiB), kCutShort},
      {"cut in the thumbnails, zeros after", filledFrom(whole, end - 1000, 0), kCutShort},
      {"cut in the thumbnails, erased flash after", filledFrom(whole, end - 1000, 0xFF), kCutShort},
      {"cut in the thumbnails, on a cart that mirrors", mirroredFrom(whole, k256KiB), kCutShort},
      {"less its last 40 bytes", cut(whole, whole.size() - 40), kCutShort},
      {"cut just before the trailer", cut(whole, end), kCutShort},
      {"cut just before the trailer, another game after", otherGameFrom(whole, end), kCutShort},
      {"cut in the trailer", cut(whole, end + 16), kCutShort},
      {"cut in the trailer, erased flash after", filledFrom(whole, end + 8, 0xFF), kCutShort},
      {"its magic changed", changed(whole, start + 1), kMagic},
      {"its count changed", changed(whole, start + 4), kCount},
      {"a sampled word changed", changed(whole, start + 4096 * 3), kChanged},
      {"one of the last words changed", changed(whole, end - 8), kChanged},
      {"a byte of the trailer changed", changed(whole, end + 12), kTrailer},
  };
  // What the handheld shows for each verdict but kShown, and what info says of it.
  struct Message {
    const char* title;
    const char* detail;
    const char* infoKey;
    nlohmann::json infoValue;
  };
  const std::map<Verdict, Message> messages = {
      {kCutShort, {MESSAGE_CUT_SHORT_TITLE, MESSAGE_CUT_SHORT_DETAIL, "cut_short", true}},
      {kChanged, {MESSAGE_DAMAGED_TITLE, MESSAGE_CHANGED_DETAIL, "damaged", "album"}},
      {kMagic, {MESSAGE_DAMAGED_TITLE, MESSAGE_MAGIC_DETAIL, "damaged", "magic"}},
      {kCount, {MESSAGE_DAMAGED_TITLE, MESSAGE_COUNT_DETAIL, "damaged", "count"}},
      {kTrailer, {MESSAGE_DAMAGED_TITLE, MESSAGE_TRAILER_DETAIL, "damaged", "trailer"}},
      {kNoAlbum, {MESSAGE_NO_ALBUM_TITLE, MESSAGE_NO_ALBUM_DETAIL, "album", false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(dir_ / "copy.gba", c.rom);
    Handheld handheld(dir_ / "copy.gba");
    ASSERT_TRUE(handheld.running());
    const nlohmann::json info = InfoOf(dir_ / "copy.gba");
    ASSERT_TRUE(info.is_object());
    if (c.verdict == kShown) {
      EXPECT_TRUE(handheld.Shows(ExpectedSheet(album, 0)));
      EXPECT_TRUE(handheld.PressShows(EMULATOR_KEY_A, ExpectedPicture(album, 0)));
      EXPECT_EQ(info["cut_short"], false);
      EXPECT_EQ(info["damaged"], "none");
    } else {
      const Message& message = messages.at(c.verdict);
      EXPECT_TRUE(handheld.Shows(ExpectedMessage(message.title, message.detail)));
      EXPECT_EQ(info[message.infoKey], message.infoValue);
    }
    if (c.verdict != kShown && c.verdict != kNoAlbum) {
      EXPECT_EQ(info["album"], true);
      EXPECT_EQ(info["cut_short"], c.verdict == kCutShort);
    }
  }
}

}  // namespace

// The album viewer: a sheet of thumbnails (mode 3) and full-screen pictures (mode 4).
//
// Sheet: D-pad moves the selection, L/R turn pages, A opens the picture, Start starts a
// slideshow from it, Select turns shuffle on and off. Picture: left/right or L/R previous/next
// (through a fade), up/down brightness, B back to the sheet, Select the information bar,
// Start a slideshow.
// Slideshow: up/down change the interval, left/right step, Start stops it, B goes back to the
// sheet. Both ends wrap around. The last picture shown is where the next power-on opens.
#include "Album.h"
#include "Brightness.h"
#include "Canvas.h"
#include "Gba.h"
#include "Overlay.h"
#include "Resume.h"
#include "Screens.h"

void IrqHandler(void);  // Start.s

enum {
  PALETTE_WORDS = ALBUM_PALETTE_BYTES / 4,
  PICTURE_WORDS = ALBUM_PICTURE_BYTES / 4,
  FRAMES_PER_SECOND = 60,
  REPEAT_DELAY_FRAMES = 20,  // a held direction repeats after this
  REPEAT_INTERVAL_FRAMES = 5,
  FADE_FRAMES = 16,  // darker for half of them, the new picture at black, then lighter
  FADE_HALF = FADE_FRAMES / 2,
  BADGE_FRAMES = FRAMES_PER_SECOND,
  SLIDESHOW_SAVE_FRAMES = 60 * FRAMES_PER_SECOND,  // during a show, the record at most this often
  INTERVALS = 4,
  DEFAULT_INTERVAL = 1,
  MAX_PICTURES = ROM_SPACE_SIZE / ALBUM_RECORD_BYTES + 1,
};

static const uint8_t kIntervalSeconds[INTERVALS] = {2, 4, 8, 15};

#define REPEATING_KEYS (KEY_RIGHT | KEY_LEFT | KEY_UP | KEY_DOWN | KEY_R | KEY_L)
#define NO_PAGE 0xFFFFFFFFu

static const Canvas kScreen = {(uint16_t*)MEM_VRAM, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH};

typedef enum View { VIEW_SHEET, VIEW_PICTURE } View;

static Album album;
static View view;
static uint32_t selected;             // the picture selected on the sheet, or shown full screen
static uint32_t sheetPage = NO_PAGE;  // the page on the screen, when the sheet is
static int shownModePage;             // the mode-4 page on the screen, when a picture is
static Resume settings;               // interval and shuffle, and the picture to save
static int barShown;
static int slideshow;
static uint32_t slideshowFrames;
static uint32_t badgeFrames;  // until the badge goes
static uint32_t fadeStep;     // 0 when no fade runs
static uint32_t fadeTarget;
static uint32_t frameCount;
static int savePending;                                  // settings changed but not yet written
static uint32_t lastSaveFrame = -SLIDESHOW_SAVE_FRAMES;  // so that the first one goes at once

// Some cartridges copy save memory to flash after every write: a running slideshow writes the
// record at most once a minute, and once more when it stops.
static void SaveSettings(void) {
  if (slideshow && frameCount - lastSaveFrame < SLIDESHOW_SAVE_FRAMES) {
    savePending = 1;
    return;
  }
  savePending = 0;
  if (SaveResume(&album, &settings)) lastSaveFrame = frameCount;
}

// --- Keys ----------------------------------------------------------------------------------

static uint16_t keysBefore;
static uint32_t repeatCountdown;

// Keys newly pressed, plus held directions and shoulder buttons repeating after a delay.
static uint16_t PollKeys(void) {
  const uint16_t held = KeysHeld();
  uint16_t keys = (uint16_t)(held & ~keysBefore);
  keysBefore = held;
  if (keys != 0) {
    repeatCountdown = REPEAT_DELAY_FRAMES;
  } else if ((held & REPEATING_KEYS) != 0 && --repeatCountdown == 0) {
    repeatCountdown = REPEAT_INTERVAL_FRAMES;
    keys = (uint16_t)(held & REPEATING_KEYS);
  }
  return keys;
}

// --- Sheet ---------------------------------------------------------------------------------

// The status line without its number, drawn when shuffle changes: a page's drawing copies it
// and adds only the number, so that the line is finished well before the display reaches it.
static uint16_t statusKeys[STATUS_HEIGHT * SCREEN_WIDTH];

// Set at start on a cart whose save memory keeps nothing: the status line says so in place of
// the keys until the first key on the sheet.
static int noSaveNotice;

static void PrepareStatusLine(void) {
  const Canvas canvas = {statusKeys, SCREEN_WIDTH, STATUS_HEIGHT, SCREEN_WIDTH};
  if (noSaveNotice)
    DrawStatusNotice(&canvas, 0, SHEET_NO_SAVE);
  else {
    const Caption name = CaptionOf(&album, CAPTION_ALBUM_NAME);
    DrawStatusNamed(&canvas, 0, settings.shuffle, name.codes, name.length);
  }
}

static void DrawStatus(void) {
  DmaCopy32(MODE3_SCREEN + STATUS_TOP * SCREEN_WIDTH, statusKeys, sizeof statusKeys / 4);
  DrawStatusNumber(&kScreen, STATUS_TOP, selected + 1, album.count);
}

static uint32_t PageOf(uint32_t picture) { return picture / THUMBS_PER_PAGE; }
static int SlotOf(uint32_t picture) { return (int)(picture % THUMBS_PER_PAGE); }

// Rows first .. end - 1 of a strip's place on the sheet: each thumbnail in its place and the
// gaps between them cleared, then the blank row under them. From internal RAM: the loop's own
// cost is what the display gains on.
FAST_CODE static void DrawSheetStripRows(uint32_t strip, const uint16_t* stripPixels, int first, int end) {
  volatile uint16_t* line = MODE3_SCREEN + (strip * SHEET_ROW_STEP + first) * SCREEN_WIDTH;
  for (int row = first; row < end; ++row, line += SCREEN_WIDTH) {
    if (stripPixels == 0 || row >= THUMB_HEIGHT) {
      DmaFill32(line, 0, SCREEN_WIDTH / 2);
      continue;
    }
    const uint16_t* stripRow = stripPixels + row * SCREEN_WIDTH;
    int x = 0;
    for (int column = 0; column < THUMBS_PER_STRIP; ++column) {
      const int left = ThumbLeft(column);
      while (x < left) line[x++] = COLOUR_BACKGROUND;
      DmaCopy16(line + left, stripRow + column * THUMB_WIDTH, THUMB_WIDTH);
      x = left + THUMB_WIDTH;
    }
    while (x < SCREEN_WIDTH) line[x++] = COLOUR_BACKGROUND;
  }
}

enum { FRAME_CHUNK_ROWS = 4 };  // the selected strip, a few rows at a time with its part of the frame

// Draws a whole page of the sheet row by row from the top, the frame with the rows it stands
// on, then the status line. Started at vertical blank, the drawing stays ahead of the
// display's reading, so no frame shows the page half drawn.
static void ShowSheetPage(uint32_t page) {
  REG_DISPCNT = DCNT_MODE3 | DCNT_BG2;
  const uint32_t firstStrip = page * STRIPS_PER_PAGE;
  const uint32_t strips = StripCount(album.count) - firstStrip;
  const int slot = SlotOf(selected);
  for (uint32_t strip = 0; strip < STRIPS_PER_PAGE; ++strip) {
    const uint16_t* source = strip < strips ? (const uint16_t*)ThumbnailStrip(&album, firstStrip + strip) : 0;
    if (strip != (uint32_t)slot / THUMBS_PER_STRIP) {
      DrawSheetStripRows(strip, source, 0, SHEET_ROW_STEP);
      continue;
    }
    const int top = (int)strip * SHEET_ROW_STEP;
    for (int first = 0; first < SHEET_ROW_STEP; first += FRAME_CHUNK_ROWS) {
      const int end = first + FRAME_CHUNK_ROWS < SHEET_ROW_STEP ? first + FRAME_CHUNK_ROWS : SHEET_ROW_STEP;
      DrawSheetStripRows(strip, source, first, end);
      // The frame's top ring lies in the row above the strip, drawn already.
      DrawSelectionFrameRows(&kScreen, slot, top + first - (first == 0), top + end);
    }
  }
  DrawStatus();
  sheetPage = page;
}

// Puts a thumbnail's own pixels, and the gap around it, back where the frame covered them.
static void RestoreThumbnail(uint32_t picture) {
  const int slot = SlotOf(picture);
  const int x = ThumbLeft(slot), y = ThumbTop(slot);
  const uint16_t* source =
      (const uint16_t*)ThumbnailStrip(&album, picture / THUMBS_PER_STRIP) + (slot % THUMBS_PER_STRIP) * THUMB_WIDTH;
  ClearAroundThumbnail(&kScreen, slot);
  for (int row = 0; row < THUMB_HEIGHT; ++row)
    DmaCopy16(MODE3_SCREEN + (y + row) * SCREEN_WIDTH + x, source + row * SCREEN_WIDTH, THUMB_WIDTH);
}

static void ShowSheet(uint32_t picture) {
  const uint32_t before = selected;
  selected = picture;
  if (sheetPage != PageOf(picture)) {
    ShowSheetPage(PageOf(picture));
    return;
  }
  if (before == picture) return;
  RestoreThumbnail(before);
  DrawSelectionFrame(&kScreen, SlotOf(picture));
  DrawStatus();
}

// --- Pictures ------------------------------------------------------------------------------

static void ShowBar(void) { ShowInfoBar(selected + 1, album.count, slideshow); }

// Everything that follows from a picture standing on the screen. The record is written
// after this frame's drawing.
static void PictureShown(uint32_t picture) {
  selected = picture;
  if (barShown) ShowBar();
  settings.picture = picture;
  savePending = 1;
}

// A record's palette at the brightness chosen, into the display's palette.
static uint16_t brightened[ALBUM_PALETTE_ENTRIES];

static void LoadPalette(const uint8_t* record) {
  if (settings.brightness == 0) {
    DmaCopy32(BG_PALETTE, record, PALETTE_WORDS);
    return;
  }
  BrightenPalette(brightened, (const uint16_t*)record, ALBUM_PALETTE_ENTRIES, settings.brightness);
  DmaCopy32(BG_PALETTE, brightened, PALETTE_WORDS);
}

static uint32_t PictureDisplay(int page) {
  return DCNT_MODE4 | DCNT_BG2 | DCNT_OBJ | DCNT_OBJ_1D | (page ? DCNT_PAGE : 0);
}

static void SignalSlideshow(void);

// From the sheet (or at power-on), whose pixels fill both mode-4 pages: mode and palette
// change at this vertical blank (the palette is the first row's as much as the pixels are),
// then the record is copied ahead of the display, then the panels and the rest.
static void ShowPictureAtOnce(uint32_t picture) {
  const uint8_t* record = PictureRecord(&album, picture);
  REG_DISPCNT = PictureDisplay(0);
  LoadPalette(record);
  DmaCopy32(MODE4_PAGE(0), record + ALBUM_PALETTE_BYTES, PICTURE_WORDS);
  shownModePage = 0;
  sheetPage = NO_PAGE;
  view = VIEW_PICTURE;
  PictureShown(picture);
  if (slideshow) SignalSlideshow();  // a show that starts with this picture
}

// The hidden page holds the target: palette and page change together, while the screen is
// black or at the vertical blank before a whole frame.
static void SwapToTarget(void) {
  LoadPalette(PictureRecord(&album, fadeTarget));
  shownModePage = 1 - shownModePage;
  REG_DISPCNT = PictureDisplay(shownModePage);
  PictureShown(fadeTarget);
}

static void EndFade(void) {
  REG_BLDY = 0;
  REG_BLDCNT = 0;
  fadeStep = 0;
}

// One frame further: the brightness registers are written at vertical blank, so every frame
// is one picture at one brightness.
static void AdvanceFade(void) {
  ++fadeStep;
  const uint32_t away = fadeStep <= FADE_HALF ? fadeStep : FADE_FRAMES - fadeStep;
  REG_BLDY = (uint16_t)(away * BLDY_MAX / FADE_HALF);
  if (fadeStep == FADE_HALF) SwapToTarget();
  if (fadeStep == FADE_FRAMES) EndFade();
}

// A key cuts the fade short: the target at full brightness on the next frame.
static void FinishFade(void) {
  if (fadeStep < FADE_HALF) SwapToTarget();
  EndFade();
}

static int targetCopyDue;
static uint32_t ShowNeighbour(int step);

// To the picture after (1) or before (-1) in the show's order: the brightness first, at
// vertical blank, then the neighbour, which may take a new shuffle round.
static void FadeToNeighbour(int step) {
  if (album.count < 2) return;
  fadeStep = 0;
  REG_BLDCNT = BLD_BG2 | BLD_BACKDROP | BLD_DARKEN;  // not the sprites: the bar stays put
  AdvanceFade();
  fadeTarget = ShowNeighbour(step);
  targetCopyDue = 1;
}

// Into the hidden page, after this frame's changes to the screen: the copy takes most of a
// vertical blank.
static void CopyTarget(void) {
  DmaCopy32(MODE4_PAGE(1 - shownModePage), PictureRecord(&album, fadeTarget) + ALBUM_PALETTE_BYTES, PICTURE_WORDS);
  targetCopyDue = 0;
}

// --- Slideshow -----------------------------------------------------------------------------

static uint16_t showOrder[MAX_PICTURES];  // with shuffle: this round's order
static uint32_t showAt;
static uint32_t randomState = 1;

// 0 .. below-1, scaled by a multiplication: a library division from the cartridge would take
// longer than a frame for a round of a large album.
FAST_CODE static uint32_t Random(uint32_t below) {
  randomState ^= randomState << 13;
  randomState ^= randomState >> 17;
  randomState ^= randomState << 5;
  return (uint32_t)(((uint64_t)randomState * below) >> 32);
}

// A round of every picture once, first at its start, the rest in random order.
FAST_CODE static void ShuffleRound(uint32_t first) {
  for (uint32_t i = 0; i < album.count; ++i) showOrder[i] = (uint16_t)i;
  showOrder[0] = (uint16_t)first;
  showOrder[first] = 0;
  for (uint32_t i = album.count - 1; i >= 2; --i) {
    const uint32_t j = 1 + Random(i);
    const uint16_t kept = showOrder[i];
    showOrder[i] = showOrder[j];
    showOrder[j] = kept;
  }
  showAt = 0;
}

// The picture after (step 1) or before (step -1) the one shown, in the show's order.
static uint32_t ShowNeighbour(int step) {
  const uint32_t count = album.count;
  if (!slideshow || !settings.shuffle || count < 2) {
    if (step > 0) return selected + 1 == count ? 0 : selected + 1;
    return selected == 0 ? count - 1 : selected - 1;
  }
  if (step < 0) {
    showAt = showAt == 0 ? count - 1 : showAt - 1;
  } else if (++showAt == count) {
    uint32_t first = selected + 1 + Random(count - 1);  // never the same one twice running
    if (first >= count) first -= count;
    ShuffleRound(first);
  }
  return showOrder[showAt];
}

static void SignalSlideshow(void) {
  ShowBadge(settings.shuffle, slideshow ? kIntervalSeconds[settings.interval] : 0);
  badgeFrames = BADGE_FRAMES;
  if (barShown) ShowBar();  // its keys change with the show
}

// After the screen has changed: the shuffle is the longest work a key starts.
static void BeginSlideshow(void) {
  slideshow = 1;
  slideshowFrames = 0;
  randomState ^= frameCount * 0x9E3779B9u;  // when the key came is the only chance on hand
  if (randomState == 0) randomState = 1;
  if (settings.shuffle && album.count > 1) ShuffleRound(selected);
}

// Up and down on a picture: its palette (and every later picture's) through the next curve,
// at this vertical blank; the badge says which.
static void ChangeBrightness(int step) {
  if (step > 0 && settings.brightness + 1 < BRIGHTNESS_LEVELS) ++settings.brightness;
  if (step < 0 && settings.brightness > 0) --settings.brightness;
  LoadPalette(PictureRecord(&album, selected));
  ShowBrightnessBadge((int)settings.brightness);
  badgeFrames = BADGE_FRAMES;
  savePending = 1;
}

static void ChangeInterval(int step) {
  if (step > 0 && settings.interval + 1 < INTERVALS) ++settings.interval;
  if (step < 0 && settings.interval > 0) --settings.interval;
  slideshowFrames = 0;
  SignalSlideshow();
  savePending = 1;
}

// --- Input ---------------------------------------------------------------------------------

// The first key takes the notice away, after what the key changes higher up the sheet.
static void EndNoSaveNotice(void) {
  noSaveNotice = 0;
  PrepareStatusLine();
  if (view == VIEW_SHEET) DrawStatus();
}

static void OnSheetKeys(uint16_t keys) {
  const uint32_t last = album.count - 1;
  const uint32_t lastPage = PageOf(last);
  uint32_t target = selected;
  if (keys & KEY_RIGHT) {
    target = target == last ? 0 : target + 1;
  } else if (keys & KEY_LEFT) {
    target = target == 0 ? last : target - 1;
  } else if (keys & KEY_DOWN) {
    if (target + THUMBS_PER_STRIP <= last)
      target += THUMBS_PER_STRIP;
    else if (last / THUMBS_PER_STRIP > target / THUMBS_PER_STRIP)
      target = last;  // the row below is shorter
  } else if (keys & KEY_UP) {
    if (target >= THUMBS_PER_STRIP) target -= THUMBS_PER_STRIP;
  } else if (keys & KEY_R) {
    if (PageOf(target) == lastPage)
      target = SlotOf(target);  // round to the first page
    else
      target = target + THUMBS_PER_PAGE <= last ? target + THUMBS_PER_PAGE : last;
  } else if (keys & KEY_L) {
    if (PageOf(target) > 0)
      target -= THUMBS_PER_PAGE;
    else if (lastPage * THUMBS_PER_PAGE + target <= last)
      target += lastPage * THUMBS_PER_PAGE;  // round to the last page
    else
      target = last;
  } else if (keys & KEY_SELECT) {
    settings.shuffle = !settings.shuffle;
    PrepareStatusLine();
    DrawStatus();
    savePending = 1;
    return;
  } else if (keys & (KEY_A | KEY_START)) {
    slideshow = (keys & KEY_START) != 0;  // first, so that the bar is drawn once, with its keys
    ShowPictureAtOnce(selected);
    if (slideshow) BeginSlideshow();
    return;
  }
  ShowSheet(target);
}

static void OnPictureKeys(uint16_t keys) {
  if (fadeStep != 0 && (keys & KEY_B)) {
    // Back to the sheet at once: the target is only selected, never shown.
    if (fadeStep < FADE_HALF) {
      selected = settings.picture = fadeTarget;
      savePending = 1;
    }
    targetCopyDue = 0;
    EndFade();
  } else if (fadeStep != 0) {
    if (keys != 0)
      FinishFade();
    else
      AdvanceFade();
  }
  if (keys & KEY_B) {
    slideshow = 0;
    badgeFrames = 0;
    HideBadge();
    view = VIEW_SHEET;
    ShowSheet(selected);
    return;
  }
  if (keys & KEY_SELECT) {
    barShown = !barShown;
    if (barShown)
      ShowBar();
    else
      HideInfoBar();
  }
  if (keys & (KEY_RIGHT | KEY_R | KEY_LEFT | KEY_L)) {
    slideshowFrames = 0;
    FadeToNeighbour(keys & (KEY_RIGHT | KEY_R) ? 1 : -1);
  } else if (keys & KEY_START) {
    slideshow = !slideshow;
    SignalSlideshow();  // the badge at vertical blank, the shuffle after it
    if (slideshow) BeginSlideshow();
  } else if (keys & (KEY_UP | KEY_DOWN)) {
    if (slideshow)
      ChangeInterval(keys & KEY_UP ? 1 : -1);
    else
      ChangeBrightness(keys & KEY_UP ? 1 : -1);
  }
  if (badgeFrames != 0 && --badgeFrames == 0) HideBadge();
  if (slideshow && ++slideshowFrames >= kIntervalSeconds[settings.interval] * (uint32_t)FRAMES_PER_SECOND) {
    slideshowFrames = 0;
    FadeToNeighbour(1);
  }
}

// --- Start ---------------------------------------------------------------------------------

static void InitHardware(void) {
  REG_WAITCNT = WAIT_SRAM_8 | WAIT_ROM_FIRST_4 | WAIT_ROM_SEQUENTIAL_2 | WAIT_PREFETCH;
  BIOS_IRQ_HANDLER = IrqHandler;
  REG_DISPSTAT = DSTAT_VBLANK_IRQ;
  REG_IE = IRQ_VBLANK;
  REG_IME = 1;
}

__attribute__((noreturn)) static void ShowMessage(const char* title, const char* detail) {
  REG_DISPCNT = DCNT_FORCED_BLANK;
  DrawMessageScreen(&kScreen, title, detail);
  REG_DISPCNT = DCNT_MODE3 | DCNT_BG2;
  for (;;) WaitForVBlank();
}

int main(void) {
  InitHardware();
  album = OpenAlbum();
  switch (album.state) {
    case ALBUM_MISSING: ShowMessage(MESSAGE_NO_ALBUM_TITLE, MESSAGE_NO_ALBUM_DETAIL);
    case ALBUM_EMPTY: ShowMessage(MESSAGE_EMPTY_TITLE, MESSAGE_EMPTY_DETAIL);
    case ALBUM_DAMAGED: ShowMessage(MESSAGE_DAMAGED_TITLE, MESSAGE_DAMAGED_DETAIL);
    case ALBUM_CUT_SHORT: ShowMessage(MESSAGE_CUT_SHORT_TITLE, MESSAGE_CUT_SHORT_DETAIL);
    case ALBUM_CHANGED: ShowMessage(MESSAGE_DAMAGED_TITLE, MESSAGE_CHANGED_DETAIL);
    case ALBUM_MAGIC_DAMAGED: ShowMessage(MESSAGE_DAMAGED_TITLE, MESSAGE_MAGIC_DETAIL);
    case ALBUM_COUNT_DAMAGED: ShowMessage(MESSAGE_DAMAGED_TITLE, MESSAGE_COUNT_DETAIL);
    case ALBUM_TRAILER_DAMAGED: ShowMessage(MESSAGE_DAMAGED_TITLE, MESSAGE_TRAILER_DETAIL);
    case ALBUM_READY: break;
  }
  const ResumeLimits limits = {INTERVALS, DEFAULT_INTERVAL, BRIGHTNESS_LEVELS};
  noSaveNotice = !SaveMemoryKeepsBytes();
  settings = LoadResume(&album, &limits);
  InitOverlay(&album);
  PrepareStatusLine();

  WaitForVBlank();
  view = VIEW_SHEET;
  if (settings.picture != RESUME_NO_PICTURE)
    ShowPictureAtOnce(settings.picture);
  else
    ShowSheetPage(0);
  for (;;) {
    WaitForVBlank();
    ++frameCount;
    const uint16_t keys = PollKeys();
    if (view == VIEW_SHEET) {
      OnSheetKeys(keys);
      if (keys != 0 && noSaveNotice) EndNoSaveNotice();
    } else
      OnPictureKeys(keys);
    // What the display does not show yet, or shows only lower down.
    if (targetCopyDue) CopyTarget();
    DrawPanels();
    if (savePending) SaveSettings();
  }
}

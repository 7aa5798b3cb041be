// The album viewer: a sheet of thumbnails (mode 3) and full-screen pictures (mode 4).
//
// Sheet: D-pad moves the selection, L/R turn pages, A opens the picture, Start starts a
// slideshow from it. Picture: left/right or L/R previous/next, B back to the sheet, Start
// slideshow; any key stops a slideshow.
#include "Album.h"
#include "Canvas.h"
#include "Gba.h"
#include "Screens.h"

void IrqHandler(void);  // Start.s

enum {
  PALETTE_WORDS = PALETTE_BYTES / 4,
  PICTURE_WORDS = PICTURE_BYTES / 4,
  STRIP_WORDS = STRIP_BYTES / 4,
  THUMB_ROW_WORDS = THUMB_WIDTH * 2 / 4,
  FRAMES_PER_SECOND = 60,
  SLIDESHOW_FRAMES = 4 * FRAMES_PER_SECOND,
  REPEAT_DELAY_FRAMES = 20,  // a held direction repeats after this
  REPEAT_INTERVAL_FRAMES = 5,
};

#define REPEATING_KEYS (KEY_RIGHT | KEY_LEFT | KEY_UP | KEY_DOWN | KEY_R | KEY_L)
#define NO_PAGE 0xFFFFFFFFu

static const Canvas kScreen = {(uint16_t*)MEM_VRAM, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH};

typedef enum View { VIEW_SHEET, VIEW_PICTURE } View;

static Album album;
static View view;
static uint32_t selected;             // the picture selected on the sheet, or shown full screen
static uint32_t sheetPage = NO_PAGE;  // the page on the screen, when the sheet is
static int shownModePage;             // the mode-4 page on the screen, when a picture is
static int slideshow;
static uint32_t slideshowFrames;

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

// --- Drawing -------------------------------------------------------------------------------

static uint32_t PageOf(uint32_t picture) { return picture / THUMBS_PER_PAGE; }
static int SlotOf(uint32_t picture) { return (int)(picture % THUMBS_PER_PAGE); }

// Draws a whole page of the sheet, strip by strip from the top, each with its part of the
// overlay. Started at vertical blank, the drawing stays ahead of the display's reading, so no
// frame shows the page half drawn.
static void ShowSheetPage(uint32_t page) {
  REG_DISPCNT = DCNT_MODE3 | DCNT_BG2;
  const uint32_t firstStrip = page * STRIPS_PER_PAGE;
  const uint32_t strips = StripCount(album.count) - firstStrip;
  const int slot = SlotOf(selected);
  for (uint32_t strip = 0; strip < STRIPS_PER_PAGE; ++strip) {
    volatile uint16_t* rows = MODE3_SCREEN + strip * THUMB_HEIGHT * SCREEN_WIDTH;
    if (strip < strips)
      DmaCopy32(rows, ThumbnailStrip(&album, firstStrip + strip), STRIP_WORDS);
    else
      DmaFill32(rows, 0, STRIP_WORDS);
    if (strip == (uint32_t)slot / THUMBS_PER_STRIP) DrawSelectionFrame(&kScreen, slot);
  }
  DrawStatusLine(&kScreen, selected + 1, album.count);
  sheetPage = page;
}

// Puts a thumbnail's own pixels back where the frame covered them.
static void RestoreThumbnail(uint32_t picture) {
  const int slot = SlotOf(picture);
  const int x = (slot % THUMBS_PER_STRIP) * THUMB_WIDTH;
  const int y = (slot / THUMBS_PER_STRIP) * THUMB_HEIGHT;
  const uint16_t* source = (const uint16_t*)ThumbnailStrip(&album, picture / THUMBS_PER_STRIP) + x;
  for (int row = 0; row < THUMB_HEIGHT; ++row)
    DmaCopy32(MODE3_SCREEN + (y + row) * SCREEN_WIDTH + x, source + row * SCREEN_WIDTH, THUMB_ROW_WORDS);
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
  DrawStatusLine(&kScreen, picture + 1, album.count);
}

// A picture record as it stands: palette, then the 240x160 indices into a mode-4 page.
static void ShowPicture(uint32_t picture) {
  const uint8_t* record = PictureRecord(&album, picture);
  selected = picture;
  if (view == VIEW_PICTURE) {
    // Fill the hidden page, then swap palette and page together at vertical blank.
    const int hidden = 1 - shownModePage;
    DmaCopy32(MODE4_PAGE(hidden), record + PALETTE_BYTES, PICTURE_WORDS);
    WaitForVBlank();
    DmaCopy32(BG_PALETTE, record, PALETTE_WORDS);
    REG_DISPCNT = DCNT_MODE4 | DCNT_BG2 | (hidden ? DCNT_PAGE : 0);
    shownModePage = hidden;
    return;
  }
  // From the sheet, whose pixels fill both mode-4 pages: switch at this vertical blank and
  // copy ahead of the display.
  REG_DISPCNT = DCNT_MODE4 | DCNT_BG2;
  DmaCopy32(BG_PALETTE, record, PALETTE_WORDS);
  DmaCopy32(MODE4_PAGE(0), record + PALETTE_BYTES, PICTURE_WORDS);
  shownModePage = 0;
  sheetPage = NO_PAGE;
  view = VIEW_PICTURE;
}

__attribute__((noreturn)) static void ShowMessage(const char* title, const char* detail) {
  REG_DISPCNT = DCNT_FORCED_BLANK;
  DrawMessageScreen(&kScreen, title, detail);
  REG_DISPCNT = DCNT_MODE3 | DCNT_BG2;
  for (;;) WaitForVBlank();
}

// --- Input ---------------------------------------------------------------------------------

static void OnSheetKeys(uint16_t keys) {
  const uint32_t last = album.count - 1;
  uint32_t target = selected;
  if (keys & KEY_RIGHT) {
    if (target < last) ++target;
  } else if (keys & KEY_LEFT) {
    if (target > 0) --target;
  } else if (keys & KEY_DOWN) {
    if (target + THUMBS_PER_STRIP <= last)
      target += THUMBS_PER_STRIP;
    else if (last / THUMBS_PER_STRIP > target / THUMBS_PER_STRIP)
      target = last;  // the row below is shorter
  } else if (keys & KEY_UP) {
    if (target >= THUMBS_PER_STRIP) target -= THUMBS_PER_STRIP;
  } else if (keys & KEY_R) {
    if (PageOf(target) < PageOf(last)) target = target + THUMBS_PER_PAGE <= last ? target + THUMBS_PER_PAGE : last;
  } else if (keys & KEY_L) {
    if (PageOf(target) > 0) target -= THUMBS_PER_PAGE;
  } else if (keys & (KEY_A | KEY_START)) {
    slideshow = (keys & KEY_START) != 0;
    slideshowFrames = 0;
    ShowPicture(selected);
    return;
  }
  ShowSheet(target);
}

static void OnPictureKeys(uint16_t keys) {
  if (slideshow) {
    if (keys != 0) {
      slideshow = 0;  // the key that stops it does nothing else
    } else if (++slideshowFrames >= SLIDESHOW_FRAMES) {
      slideshowFrames = 0;
      ShowPicture(selected + 1 < album.count ? selected + 1 : 0);
    }
    return;
  }
  if (keys & (KEY_RIGHT | KEY_R)) {
    if (selected + 1 < album.count) ShowPicture(selected + 1);
  } else if (keys & (KEY_LEFT | KEY_L)) {
    if (selected > 0) ShowPicture(selected - 1);
  } else if (keys & KEY_B) {
    view = VIEW_SHEET;
    ShowSheet(selected);
  } else if (keys & KEY_START) {
    slideshow = 1;
    slideshowFrames = 0;
  }
}

// --- Start ---------------------------------------------------------------------------------

static void InitHardware(void) {
  REG_WAITCNT = WAIT_ROM_FIRST_3 | WAIT_ROM_SEQUENTIAL_1 | WAIT_PREFETCH;
  BIOS_IRQ_HANDLER = IrqHandler;
  REG_DISPSTAT = DSTAT_VBLANK_IRQ;
  REG_IE = IRQ_VBLANK;
  REG_IME = 1;
}

int main(void) {
  InitHardware();
  album = OpenAlbum();
  switch (album.state) {
    case ALBUM_MISSING:
      ShowMessage(MESSAGE_NO_ALBUM_TITLE, MESSAGE_NO_ALBUM_DETAIL);
    case ALBUM_EMPTY:
      ShowMessage(MESSAGE_EMPTY_TITLE, MESSAGE_EMPTY_DETAIL);
    case ALBUM_DAMAGED:
      ShowMessage(MESSAGE_DAMAGED_TITLE, MESSAGE_DAMAGED_DETAIL);
    case ALBUM_READY:
      break;
  }

  WaitForVBlank();
  view = VIEW_SHEET;
  ShowSheetPage(0);
  for (;;) {
    WaitForVBlank();
    const uint16_t keys = PollKeys();
    if (view == VIEW_SHEET)
      OnSheetKeys(keys);
    else
      OnPictureKeys(keys);
  }
}

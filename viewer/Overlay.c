#include "Overlay.h"

#include "Canvas.h"
#include "Gba.h"
#include "Screens.h"

enum {
  SPRITE_WIDTH = 32,  // 32 x 16 sprites, 4 bits a pixel, 8 tiles each
  SPRITE_HEIGHT = 16,
  TILE_SIZE = 8,
  TILES_PER_SPRITE = (SPRITE_WIDTH / TILE_SIZE) * (SPRITE_HEIGHT / TILE_SIZE),
  BAR_SPRITES = (SHEET_WIDTH + SPRITE_WIDTH - 1) / SPRITE_WIDTH,
  BADGE_SPRITES = (BADGE_WIDTH + SPRITE_WIDTH - 1) / SPRITE_WIDTH,
  PANEL_WIDTH = SHEET_WIDTH,
  PANEL_HEIGHT = BAR_HEIGHT > BADGE_HEIGHT ? BAR_HEIGHT : BADGE_HEIGHT,
  COLOUR_NONE = 0x10000,  // no colour: the first pixel is always looked up
};

// Sprite palette entries 1..; entry 0 is transparent.
static const uint16_t kColours[] = {COLOUR_BAR, COLOUR_TEXT, COLOUR_DETAIL, COLOUR_FRAME};
enum { COLOURS = sizeof kColours / sizeof kColours[0] };

typedef struct Panel {
  int firstSprite;
  int sprites;
  int firstTile;
  int x, y;
  int width, height;  // what is drawn; the rest of the sprites is transparent
} Panel;

static const Panel kBar = {0, BAR_SPRITES, OBJ_BITMAP_FIRST_TILE, 0, BAR_TOP, SHEET_WIDTH, BAR_HEIGHT};
static const Panel kBadge = {BAR_SPRITES, BADGE_SPRITES, OBJ_BITMAP_FIRST_TILE + BAR_SPRITES* TILES_PER_SPRITE,
                             BADGE_LEFT,  BADGE_TOP,     BADGE_WIDTH,
                             BADGE_HEIGHT};

static uint16_t pixels[PANEL_WIDTH * PANEL_HEIGHT];

static Canvas PanelCanvas(const Panel* panel) {
  const Canvas canvas = {pixels, panel->width, panel->height, PANEL_WIDTH};
  return canvas;
}

static void SetSprites(const Panel* panel, uint16_t hide) {
  for (int i = 0; i < panel->sprites; ++i) {
    volatile uint16_t* entry = OAM + 4 * (panel->firstSprite + i);
    entry[1] = (uint16_t)(((panel->x + i * SPRITE_WIDTH) & ATTR_X_MASK) | ATTR1_SIZE_32x16);
    entry[2] = (uint16_t)(panel->firstTile + i * TILES_PER_SPRITE);
    entry[0] = (uint16_t)((panel->y & ATTR_Y_MASK) | ATTR0_WIDE | hide);
  }
}

// The canvas into the panel's tiles (each sprite's tiles row by row, the leftmost pixel in
// the lowest bits), each colour as its palette entry; beyond the canvas, transparent.
FAST_CODE static void PanelToTiles(const Panel* panel, const Canvas* canvas) {
  const uint16_t* source = canvas->pixels;
  const int width = canvas->width, height = canvas->height, stride = canvas->stride;
  volatile uint32_t* tile = OBJ_TILE(panel->firstTile);
  uint32_t last = COLOUR_NONE, lastIndex = 0;
  for (int sprite = 0; sprite < panel->sprites; ++sprite)
    for (int tileTop = 0; tileTop < SPRITE_HEIGHT; tileTop += TILE_SIZE)
      for (int tileLeft = sprite * SPRITE_WIDTH; tileLeft < (sprite + 1) * SPRITE_WIDTH; tileLeft += TILE_SIZE) {
        const int right = tileLeft + TILE_SIZE < width ? tileLeft + TILE_SIZE : width;
        for (int y = tileTop; y < tileTop + TILE_SIZE; ++y) {
          uint32_t word = 0;
          if (y < height) {
            const uint16_t* row = source + y * stride;
            for (int x = right - 1; x >= tileLeft; --x) {
              if (row[x] != last) {
                last = row[x];
                lastIndex = 0;
                for (uint32_t i = 0; i < COLOURS; ++i)
                  if (kColours[i] == last) lastIndex = i + 1;
              }
              word = word << 4 | lastIndex;
            }
          }
          *tile++ = word;
        }
      }
}

static const Album* captioned;

void InitOverlay(const Album* album) {
  captioned = album;
  for (uint32_t i = 0; i < COLOURS; ++i) OBJ_PALETTE[i + 1] = kColours[i];
  for (int i = 0; i < OAM_ENTRIES; ++i) OAM[4 * i] = ATTR0_HIDE;
}

// What the bar shows, so that it is drawn again only when that changes; what the badge shows.
static struct {
  int shown;
  uint32_t number, count;
  int slideshow;
  int due;  // its tiles are still to be drawn
} bar;

static struct {
  int shuffle, seconds;
  int brightness;  // the brightness badge's level; -1: the slideshow's badge
  int due;
} badge;

void ShowInfoBar(uint32_t number, uint32_t count, int slideshow) {
  if (bar.shown && bar.number == number && bar.count == count && bar.slideshow == slideshow) return;
  bar.shown = 1;
  bar.number = number;
  bar.count = count;
  bar.slideshow = slideshow;
  bar.due = 1;
  SetSprites(&kBar, 0);
}

void ShowBadge(int shuffle, int seconds) {
  badge.shuffle = shuffle;
  badge.seconds = seconds;
  badge.brightness = -1;
  badge.due = 1;
  SetSprites(&kBadge, 0);
}

void ShowBrightnessBadge(int level) {
  badge.brightness = level;
  badge.due = 1;
  SetSprites(&kBadge, 0);
}

void HideInfoBar(void) {
  bar.shown = 0;
  bar.due = 0;
  SetSprites(&kBar, ATTR0_HIDE);
}

void HideBadge(void) {
  badge.due = 0;
  SetSprites(&kBadge, ATTR0_HIDE);
}

void DrawPanels(void) {
  if (bar.due) {
    const Canvas canvas = PanelCanvas(&kBar);
    // A picture with a caption shows it in place of the keys.
    const Caption caption = CaptionOf(captioned, bar.number - 1);
    if (caption.date != 0 || caption.length != 0)
      DrawCaptionBar(&canvas, 0, 0, bar.number, bar.count, caption.date, caption.codes, caption.length);
    else
      DrawInfoBar(&canvas, 0, 0, bar.number, bar.count, bar.slideshow);
    PanelToTiles(&kBar, &canvas);
    bar.due = 0;
  }
  if (badge.due) {
    const Canvas canvas = PanelCanvas(&kBadge);
    if (badge.brightness >= 0)
      DrawBrightnessBadge(&canvas, 0, 0, badge.brightness);
    else
      DrawBadge(&canvas, 0, 0, badge.shuffle, badge.seconds);
    PanelToTiles(&kBadge, &canvas);
    badge.due = 0;
  }
}

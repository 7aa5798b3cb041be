// Drawing into a 16-bit-per-pixel picture: the mode-3 screen on the handheld, a plain
// buffer in the tests. Plain C with no hardware access, so both sides draw the same pixels.
#ifndef VIEWER_CANVAS_H
#define VIEWER_CANVAS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// On the handheld the drawing runs as ARM code from the fast internal RAM: from cartridge ROM
// it could not keep ahead of the display.
#ifdef __arm__
#define FAST_CODE __attribute__((section(".iwram.text"), long_call, target("arm"), noinline))
#else
#define FAST_CODE
#endif

typedef struct Canvas {
  uint16_t* pixels;  // top row first
  int width;
  int height;
  int stride;  // pixels from one row to the next
} Canvas;

// Our font: 5 x 8 cells (the last row for descenders), 6 pixels apart: printable ASCII, and
// U+00A0..U+017F (Latin-1 and Latin Extended-A) as a base glyph with an accent mark.
enum {
  GLYPH_WIDTH = 5,
  GLYPH_HEIGHT = 8,
  GLYPH_ADVANCE = 6,
  FONT_FIRST = 32,
  FONT_LAST = 126,
  FONT_EXTENDED_FIRST = 0xA0,
  FONT_EXTENDED_LAST = 0x17F,
  SPECIAL_GLYPH_BASE = 0x80,  // a base from here on is kSpecialGlyphs[base - 0x80]
  MARK_FIRST_BELOW = 12,      // marks 1..11 sit above the letter, 12 and 13 below it
  MARKS = 14,
};
extern const uint8_t kFontGlyphs[FONT_LAST - FONT_FIRST + 1][GLYPH_HEIGHT];
extern const uint8_t kSpecialGlyphs[][GLYPH_HEIGHT];
extern const uint8_t kExtendedGlyphs[FONT_EXTENDED_LAST - FONT_EXTENDED_FIRST + 1][2];  // base, mark
extern const uint8_t kMarksAbove[MARK_FIRST_BELOW - 1][2];
extern const uint8_t kMarksBelow[MARKS - MARK_FIRST_BELOW];
extern const uint8_t kPlaceholderGlyph[GLYPH_HEIGHT];

// Fills a rectangle, clipped to the canvas.
FAST_CODE void FillRect(const Canvas* canvas, int x, int y, int width, int height, uint16_t colour);

// Width in pixels of a text drawn at a scale (each font pixel a scale x scale square).
int TextWidth(const char* text, int scale);

// Draws the set pixels of each glyph; the rest is left as it is. Characters outside the font
// are drawn as '?'.
FAST_CODE void DrawText(const Canvas* canvas, int x, int y, const char* text, uint16_t colour, int scale);

// Width in pixels of `length` characters at scale 1.
int CodesWidth(uint32_t length);

// Draws `length` 16-bit character codes (little-endian, as the caption block holds them) at
// scale 1; those outside the font as an empty box.
FAST_CODE void DrawCodes(const Canvas* canvas, int x, int y, const uint8_t* codes, uint32_t length, uint16_t colour);

#ifdef __cplusplus
}
#endif

#endif

#include "Canvas.h"

#include "formats/LittleEndian.h"

// Two pixels in one store; may alias the 16-bit pixels it is written over.
typedef uint32_t __attribute__((may_alias)) PixelPair;

void FillRect(const Canvas* canvas, int x, int y, int width, int height, uint16_t colour) {
  int left = x < 0 ? 0 : x;
  int top = y < 0 ? 0 : y;
  int right = x + width > canvas->width ? canvas->width : x + width;
  int bottom = y + height > canvas->height ? canvas->height : y + height;
  const uint32_t pair = colour | (uint32_t)colour << 16;
  for (int row = top; row < bottom; ++row) {
    // 16- and 32-bit stores only: the handheld's video memory turns byte stores into two pixels.
    uint16_t* pixel = canvas->pixels + row * canvas->stride + left;
    int count = right - left;
    if (count > 0 && ((uintptr_t)pixel & 2) != 0) {
      *pixel++ = colour;
      --count;
    }
    PixelPair* pairs = (PixelPair*)pixel;
    for (; count >= 2; count -= 2) *pairs++ = pair;
    if (count > 0) *(uint16_t*)pairs = colour;
  }
}

int TextWidth(const char* text, int scale) {
  int characters = 0;
  while (text[characters] != '\0') ++characters;
  return characters == 0 ? 0 : (characters * GLYPH_ADVANCE - (GLYPH_ADVANCE - GLYPH_WIDTH)) * scale;
}

int CodesWidth(uint32_t length) {
  return length == 0 ? 0 : (int)length * GLYPH_ADVANCE - (GLYPH_ADVANCE - GLYPH_WIDTH);
}

// The glyph of a character: a letter with a mark above has it in rows 0-1, and when the letter
// itself reaches up there (a capital), the letter drops its rows 1 and 4 to stand below it.
FAST_CODE static void GlyphOf(uint32_t code, uint8_t* rows) {
  const uint8_t* base = kPlaceholderGlyph;
  uint32_t mark = 0;
  if (code >= FONT_FIRST && code <= FONT_LAST) {
    base = kFontGlyphs[code - FONT_FIRST];
  } else if (code >= FONT_EXTENDED_FIRST && code <= FONT_EXTENDED_LAST) {
    const uint8_t* entry = kExtendedGlyphs[code - FONT_EXTENDED_FIRST];
    base = entry[0] >= SPECIAL_GLYPH_BASE ? kSpecialGlyphs[entry[0] - SPECIAL_GLYPH_BASE]
                                          : kFontGlyphs[entry[0] - FONT_FIRST];
    mark = entry[1];
  }
  for (int row = 0; row < GLYPH_HEIGHT; ++row) rows[row] = base[row];
  if (mark >= MARK_FIRST_BELOW) {
    rows[GLYPH_HEIGHT - 1] |= kMarksBelow[mark - MARK_FIRST_BELOW];
  } else if (mark != 0) {
    if ((base[0] | base[1]) != 0) {
      rows[2] = base[0];
      rows[3] = base[2];
      rows[4] = base[3];
      rows[5] = base[5];
      rows[6] = base[6];
    }
    rows[0] = kMarksAbove[mark - 1][0];
    rows[1] = kMarksAbove[mark - 1][1];
  }
}

FAST_CODE static void DrawGlyph(const Canvas* canvas, int x, int y, const uint8_t* glyph, uint16_t colour, int scale) {
  for (int row = 0; row < GLYPH_HEIGHT; ++row) {
    const unsigned bits = glyph[row];
    const int top = y + row * scale;
    // The usual size is written pixel by pixel: the status line is drawn while the display runs.
    uint16_t* line = scale == 1 && top >= 0 && top < canvas->height ? canvas->pixels + top * canvas->stride : 0;
    for (int column = 0; bits != 0 && column < GLYPH_WIDTH; ++column) {
      if (!(bits & (1u << (GLYPH_WIDTH - 1 - column)))) continue;
      const int left = x + column * scale;
      if (line == 0)
        FillRect(canvas, left, top, scale, scale, colour);
      else if (left >= 0 && left < canvas->width)
        line[left] = colour;
    }
  }
}

void DrawText(const Canvas* canvas, int x, int y, const char* text, uint16_t colour, int scale) {
  for (; *text != '\0'; ++text, x += GLYPH_ADVANCE * scale) {
    int code = (unsigned char)*text;
    if (code < FONT_FIRST || code > FONT_LAST) code = '?';
    DrawGlyph(canvas, x, y, kFontGlyphs[code - FONT_FIRST], colour, scale);
  }
}

void DrawCodes(const Canvas* canvas, int x, int y, const uint8_t* codes, uint32_t length, uint16_t colour) {
  uint8_t glyph[GLYPH_HEIGHT];
  for (uint32_t i = 0; i < length; ++i, x += GLYPH_ADVANCE) {
    GlyphOf(ReadLittleEndian16(codes + 2 * i), glyph);
    DrawGlyph(canvas, x, y, glyph, colour, 1);
  }
}

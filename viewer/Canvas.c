#include "Canvas.h"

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

void DrawText(const Canvas* canvas, int x, int y, const char* text, uint16_t colour, int scale) {
  for (; *text != '\0'; ++text, x += GLYPH_ADVANCE * scale) {
    int code = (unsigned char)*text;
    if (code < FONT_FIRST || code > FONT_LAST) code = '?';
    const uint8_t* glyph = kFontGlyphs[code - FONT_FIRST];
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
}

#include "Screens.h"

enum {
  STATUS_TEXT_TOP = STATUS_TOP + 2,
  TITLE_SCALE = 2,
  TITLE_TOP = 56,
  DETAIL_TOP = TITLE_TOP + GLYPH_HEIGHT * TITLE_SCALE + 12,
};

void DrawSelectionFrame(const Canvas* canvas, int slot) {
  const int x = (slot % THUMBS_PER_STRIP) * THUMB_WIDTH;
  const int y = (slot / THUMBS_PER_STRIP) * THUMB_HEIGHT;
  for (int ring = 0; ring < FRAME_THICKNESS; ++ring) {
    const uint16_t colour = ring == 0 ? COLOUR_FRAME : COLOUR_FRAME_INNER;
    const int left = x + ring, top = y + ring;
    const int width = THUMB_WIDTH - 2 * ring, height = THUMB_HEIGHT - 2 * ring;
    FillRect(canvas, left, top, width, 1, colour);
    FillRect(canvas, left, top + height - 1, width, 1, colour);
    FillRect(canvas, left, top, 1, height, colour);
    FillRect(canvas, left + width - 1, top, 1, height, colour);
  }
}

// Decimal digits of value at text; gives the end.
static char* PutNumber(char* text, uint32_t value) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = (char)('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *text++ = digits[--count];
  return text;
}

void FormatPictureNumber(char* text, uint32_t number, uint32_t count) {
  text = PutNumber(text, number);
  *text++ = '/';
  text = PutNumber(text, count);
  *text = '\0';
}

void DrawStatusLine(const Canvas* canvas, uint32_t number, uint32_t count) {
  char text[24];
  FormatPictureNumber(text, number, count);
  FillRect(canvas, 0, STATUS_TOP, canvas->width, canvas->height - STATUS_TOP, COLOUR_BACKGROUND);
  DrawText(canvas, (canvas->width - TextWidth(text, 1)) / 2, STATUS_TEXT_TOP, text, COLOUR_TEXT, 1);
}

void DrawMessageScreen(const Canvas* canvas, const char* title, const char* detail) {
  FillRect(canvas, 0, 0, canvas->width, canvas->height, COLOUR_BACKGROUND);
  DrawText(canvas, (canvas->width - TextWidth(title, TITLE_SCALE)) / 2, TITLE_TOP, title, COLOUR_TEXT, TITLE_SCALE);
  DrawText(canvas, (canvas->width - TextWidth(detail, 1)) / 2, DETAIL_TOP, detail, COLOUR_DETAIL, 1);
}

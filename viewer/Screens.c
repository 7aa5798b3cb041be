/*
 * Works out the places of the thumbnail sheet and draws its selection frame, status line, bars,
 * badges and message screens through FillRect and the text calls on the canvas it is given. It
 * keeps no state between calls, so the caller decides what is redrawn and in which order. Numbers
 * and dates are first formatted into small local buffers, then measured, so that right-aligned and
 * centred text can be placed. A bar, badge or status line is filled with its ground before its
 * text goes on.
 */
#include "Screens.h"

#include "formats/LittleEndian.h"

enum {
  TEXT_MARGIN = 2,
  TITLE_SCALE = 2,
  TITLE_TOP = 56,
  // 12 rows below the title, whose glyphs are TITLE_SCALE times as high.
  DETAIL_TOP = TITLE_TOP + GLYPH_HEIGHT * TITLE_SCALE + 12,
};

// Slot 5 is column 1 of row 1: left 1 + 1 * 60 = 61, top 1 * 38 = 38.
int ThumbLeft(int slot) { return SHEET_MARGIN + (slot % THUMBS_PER_STRIP) * SHEET_COLUMN_STEP; }
int ThumbTop(int slot) { return (slot / THUMBS_PER_STRIP) * SHEET_ROW_STEP; }

// The one-pixel ring `offset` pixels inside the edge of a thumbnail whose top-left corner is
// at (left, top) (negative: outside it).
static void DrawRing(const Canvas* canvas, int left, int top, int offset, uint16_t colour) {
  // Offset -1 gives a 60 x 39 ring in the gap, offset 1 a 56 x 35 ring on the thumbnail's own
  // pixels. For slot 0 the outer ring's top is row -1, so this counts on FillRect to clip.
  left += offset;
  top += offset;
  const int width = THUMB_WIDTH - 2 * offset, height = THUMB_HEIGHT - 2 * offset;
  FillRect(canvas, left, top, width, 1, colour);
  FillRect(canvas, left, top + height - 1, width, 1, colour);
  FillRect(canvas, left, top, 1, height, colour);
  FillRect(canvas, left + width - 1, top, 1, height, colour);
}

static void DrawFrameAt(const Canvas* canvas, int left, int top) {
  DrawRing(canvas, left, top, -1, COLOUR_FRAME);
  DrawRing(canvas, left, top, 0, COLOUR_FRAME);
  DrawRing(canvas, left, top, 1, COLOUR_FRAME_INNER);
}

void DrawSelectionFrame(const Canvas* canvas, int slot) { DrawFrameAt(canvas, ThumbLeft(slot), ThumbTop(slot)); }

// Draws the whole frame on a canvas that is a window on the wanted rows, so the clipping leaves
// the rest alone. For slot 4 and rows 40 to 59 the window is 20 rows high and the thumbnail's top,
// 38, becomes -2 in it.
void DrawSelectionFrameRows(const Canvas* canvas, int slot, int firstRow, int endRow) {
  if (firstRow < 0) firstRow = 0;
  if (endRow > canvas->height) endRow = canvas->height;
  if (endRow <= firstRow) return;
  const Canvas rows = {canvas->pixels + firstRow * canvas->stride, canvas->width, endRow - firstRow, canvas->stride};
  DrawFrameAt(&rows, ThumbLeft(slot), ThumbTop(slot) - firstRow);
}

// The row gap is one pixel, so slots above each other share it: row 37 is the bottom of slot 0's
// outer ring and the top of slot 4's. Clear the old slot before framing the new one, or the new
// frame loses that side.
void ClearAroundThumbnail(const Canvas* canvas, int slot) {
  DrawRing(canvas, ThumbLeft(slot), ThumbTop(slot), -1, COLOUR_BACKGROUND);
}

// Decimal digits of value at text; gives the end. By subtraction: the handheld has no divide
// instruction, and the library's division, run from the cartridge, is slow while the display waits.
__attribute__((noinline)) static char* PutNumber(char* text, uint32_t value) {
  static const uint32_t kPowersOfTen[] = {1000000000u, 100000000u, 10000000u, 1000000u, 100000u,
                                          10000u,      1000u,      100u,      10u,      1u};
  enum { POWERS = sizeof kPowersOfTen / sizeof kPowersOfTen[0] };
  int started = 0;
  for (int i = 0; i < POWERS; ++i) {
    char digit = '0';
    while (value >= kPowersOfTen[i]) {
      value -= kPowersOfTen[i];
      ++digit;
    }
    // Leading zeros are skipped, but the last digit is written even for 0. 105 gives '1', then '0'
    // because the number has started, then '5'. No terminator is written; that is left to the
    // caller.
    started = started || digit != '0' || i == POWERS - 1;
    if (started) *text++ = digit;
  }
  return text;
}

// At most 10 digits, the slash, 10 digits and the terminator: 22 characters of the 24.
void FormatPictureNumber(char* text, uint32_t number, uint32_t count) {
  text = PutNumber(text, number);
  *text++ = '/';
  text = PutNumber(text, count);
  *text = '\0';
}

// The picture number and count at the left end of a line of text.
static void DrawNumber(const Canvas* canvas, int left, int top, uint32_t number, uint32_t count) {
  char text[24];
  FormatPictureNumber(text, number, count);
  DrawText(canvas, left + TEXT_MARGIN, top, text, COLOUR_TEXT, 1);
}

void DrawStatusKeys(const Canvas* canvas, int top, int shuffle) { DrawStatusNamed(canvas, top, shuffle, 0, 0); }

enum {
  NAME_LEFT = TEXT_MARGIN + 8 * GLYPH_ADVANCE,  // past the widest number, "773/773", and a space
};

// As many of the codes as fit between left and right, right-aligned; a long text loses its end.
static void DrawCodesInRoom(const Canvas* canvas, int left, int right, int top, const uint8_t* codes, uint32_t length,
                            uint16_t colour) {
  // The last glyph needs no gap after it, so one gap is added to the room before dividing. The
  // test comes first because a negative room would turn into a huge unsigned count.
  const uint32_t fit = right > left ? (uint32_t)(right - left + GLYPH_ADVANCE - GLYPH_WIDTH) / GLYPH_ADVANCE : 0;
  if (length > fit) length = fit;
  DrawCodes(canvas, right - CodesWidth(length), top, codes, length, colour);
}

// Clears the whole line, the number's end too, so DrawStatusNumber has to come after it. With
// length 0 the name is not read and may be null.
void DrawStatusNamed(const Canvas* canvas, int top, int shuffle, const uint8_t* name, uint32_t length) {
  FillRect(canvas, 0, top, canvas->width, STATUS_HEIGHT, COLOUR_BACKGROUND);
  // The keys right-aligned, the shuffle key last and in the frame's colour while it is on.
  const char* shuffleKey = shuffle ? SHEET_SHUFFLE_ON : SHEET_SHUFFLE_OFF;
  // Measured from the text in use, as the two shuffle texts differ in length; what stands to the
  // left moves with it.
  const int shuffleLeft = canvas->width - TEXT_MARGIN - TextWidth(shuffleKey, 1);
  if (length == 0)
    DrawText(canvas, shuffleLeft - TextWidth(SHEET_KEYS, 1) - (GLYPH_ADVANCE - GLYPH_WIDTH), top, SHEET_KEYS,
             COLOUR_DETAIL, 1);
  else
    DrawCodesInRoom(canvas, NAME_LEFT, shuffleLeft - GLYPH_ADVANCE, top, name, length, COLOUR_TEXT);
  DrawText(canvas, shuffleLeft, top, shuffleKey, shuffle ? COLOUR_FRAME : COLOUR_DETAIL, 1);
}

// This wipes the number and the shuffle key as well; both have to be drawn again when the notice
// goes.
void DrawStatusNotice(const Canvas* canvas, int top, const char* notice) {
  FillRect(canvas, 0, top, canvas->width, STATUS_HEIGHT, COLOUR_BACKGROUND);
  DrawText(canvas, canvas->width - TEXT_MARGIN - TextWidth(notice, 1), top, notice, COLOUR_FRAME, 1);
}

void DrawStatusNumber(const Canvas* canvas, int top, uint32_t number, uint32_t count) {
  DrawNumber(canvas, 0, top, number, count);
}

void DrawStatusLine(const Canvas* canvas, uint32_t number, uint32_t count, int shuffle) {
  // The keys go first, since drawing them clears the line.
  DrawStatusKeys(canvas, STATUS_TOP, shuffle);
  DrawStatusNumber(canvas, STATUS_TOP, number, count);
}

void DrawInfoBar(const Canvas* canvas, int left, int top, uint32_t number, uint32_t count, int slideshow) {
  const char* keys = slideshow ? SLIDESHOW_KEYS : PICTURE_KEYS;
  const int textTop = top + (BAR_HEIGHT - GLYPH_HEIGHT) / 2;
  FillRect(canvas, left, top, SHEET_WIDTH, BAR_HEIGHT, COLOUR_BAR);
  DrawNumber(canvas, left, textTop, number, count);
  DrawText(canvas, left + SHEET_WIDTH - TEXT_MARGIN - TextWidth(keys, 1), textTop, keys, COLOUR_DETAIL, 1);
}

// Two digits of value at text; gives the end.
static char* PutTwoDigits(char* text, uint32_t value) {
  // Value must be below 100: 7 gives "07", but 100 would leave 10 for the last digit and print a
  // colon.
  char digit = '0';
  while (value >= 10) {
    value -= 10;
    ++digit;
  }
  *text++ = digit;
  *text++ = (char)('0' + value);
  return text;
}

void FormatCaptionDate(char* text, const uint8_t* date) {
  // The year is bytes 0 and 1, low byte first: EA 07 is 2026. Month, day, hour and minute follow
  // in bytes 2 to 5; the seventh byte is not used.
  text = PutNumber(text, ReadLittleEndian16(date));
  const char separators[] = {'-', '-', ' ', ':'};
  for (int i = 0; i < 4; ++i) {
    *text++ = separators[i];
    // Held to 99 so that a field keeps two digits whatever the byte holds; 255 prints as 99.
    text = PutTwoDigits(text, date[2 + i] < 100 ? date[2 + i] : 99);
  }
  *text = '\0';
}

void DrawCaptionBar(const Canvas* canvas, int left, int top, uint32_t number, uint32_t count, const uint8_t* date,
                    const uint8_t* name, uint32_t length) {
  const int textTop = top + (BAR_HEIGHT - GLYPH_HEIGHT) / 2;
  FillRect(canvas, left, top, SHEET_WIDTH, BAR_HEIGHT, COLOUR_BAR);
  char text[24];
  FormatPictureNumber(text, number, count);
  DrawText(canvas, left + TEXT_MARGIN, textTop, text, COLOUR_TEXT, 1);
  // Taken while text still holds the number, because the date reuses the buffer.
  const int nameLeft = left + TEXT_MARGIN + TextWidth(text, 1) + GLYPH_ADVANCE;
  int nameRight = left + SHEET_WIDTH - TEXT_MARGIN;
  // The date is placed before the name, since its width decides where the name must end; without a
  // date the name may run to the margin.
  if (date != 0) {
    FormatCaptionDate(text, date);
    const int dateLeft = nameRight - TextWidth(text, 1);
    DrawText(canvas, dateLeft, textTop, text, COLOUR_DETAIL, 1);
    nameRight = dateLeft - GLYPH_ADVANCE;
  }
  // The name from its start: its end is what is cut when it is long.
  const uint32_t fit =
      nameRight > nameLeft ? (uint32_t)(nameRight - nameLeft + GLYPH_ADVANCE - GLYPH_WIDTH) / GLYPH_ADVANCE : 0;
  DrawCodes(canvas, nameLeft, textTop, name, length < fit ? length : fit, COLOUR_TEXT);
}

static void DrawBadgeText(const Canvas* canvas, int left, int top, const char* text) {
  FillRect(canvas, left, top, BADGE_WIDTH, BADGE_HEIGHT, COLOUR_FRAME);
  // One pixel smaller on each side, which leaves the first fill as a border.
  FillRect(canvas, left + 1, top + 1, BADGE_WIDTH - 2, BADGE_HEIGHT - 2, COLOUR_BAR);
  DrawText(canvas, left + (BADGE_WIDTH - TextWidth(text, 1)) / 2, top + (BADGE_HEIGHT - GLYPH_HEIGHT) / 2, text,
           COLOUR_TEXT, 1);
}

// name, then the number, then the unit (which may be empty).
static void DrawNamedNumberBadge(const Canvas* canvas, int left, int top, const char* name, uint32_t number,
                                 const char* unit) {
  // The longest case is "Slideshow " with 10 digits, " s" and the terminator, 23 characters.
  // Nothing checks the length here, so a longer name or unit needs a larger buffer.
  char text[24];
  char* end = text;
  while (*name != '\0') *end++ = *name++;
  end = PutNumber(end, number);
  while (*unit != '\0') *end++ = *unit++;
  *end = '\0';
  DrawBadgeText(canvas, left, top, text);
}

void DrawBadge(const Canvas* canvas, int left, int top, int shuffle, int seconds) {
  if (seconds == 0)
    DrawBadgeText(canvas, left, top, "Slideshow off");
  else
    DrawNamedNumberBadge(canvas, left, top, shuffle ? "Shuffle " : "Slideshow ", (uint32_t)seconds, " s");
}

// Level 2 shows "Brighter +2"; level 0 has a text of its own instead of "+0".
void DrawBrightnessBadge(const Canvas* canvas, int left, int top, int level) {
  if (level == 0)
    DrawBadgeText(canvas, left, top, BRIGHTNESS_AS_BUILT);
  else
    DrawNamedNumberBadge(canvas, left, top, BRIGHTNESS_NAME, (uint32_t)level, "");
}

void DrawMessageScreen(const Canvas* canvas, const char* title, const char* detail) {
  FillRect(canvas, 0, 0, canvas->width, canvas->height, COLOUR_BACKGROUND);
  DrawText(canvas, (canvas->width - TextWidth(title, TITLE_SCALE)) / 2, TITLE_TOP, title, COLOUR_TEXT, TITLE_SCALE);
  DrawText(canvas, (canvas->width - TextWidth(detail, 1)) / 2, DETAIL_TOP, detail, COLOUR_DETAIL, 1);
}

// What the viewer draws on top of the album's own pixels: the thumbnail sheet's layout, its
// selection frame and status line, the information bar and slideshow badge over a picture,
// and the message screens. Shared with the tests, which draw the expected screen with the
// same code.
#ifndef VIEWER_SCREENS_H
#define VIEWER_SCREENS_H

#include <stdint.h>

#include "Canvas.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  // The album's thumbnails: 58 x 37 pixels, four side by side in a 240-pixel strip.
  THUMB_WIDTH = 58,
  THUMB_HEIGHT = 37,
  THUMBS_PER_STRIP = 4,
  STRIPS_PER_PAGE = 4,
  THUMBS_PER_PAGE = THUMBS_PER_STRIP * STRIPS_PER_PAGE,

  // On the sheet they stand apart, the spare columns shared out on both sides.
  SHEET_WIDTH = 240,
  SHEET_COLUMN_GAP = 2,
  SHEET_ROW_GAP = 1,
  SHEET_MARGIN = (SHEET_WIDTH - THUMBS_PER_STRIP * THUMB_WIDTH - (THUMBS_PER_STRIP - 1) * SHEET_COLUMN_GAP) / 2,
  SHEET_COLUMN_STEP = THUMB_WIDTH + SHEET_COLUMN_GAP,
  SHEET_ROW_STEP = THUMB_HEIGHT + SHEET_ROW_GAP,
  SHEET_HEIGHT = SHEET_ROW_STEP * STRIPS_PER_PAGE - SHEET_ROW_GAP,  // 151 rows of thumbnails and gaps
  STATUS_TOP = SHEET_HEIGHT + SHEET_ROW_GAP,                        // then a gap, then the status line
  STATUS_HEIGHT = 8,

  // Over a full-screen picture: the information bar along the bottom, the badge above it.
  BAR_HEIGHT = 12,
  BAR_TOP = 160 - BAR_HEIGHT,
  BADGE_WIDTH = 90,
  BADGE_HEIGHT = 12,
  BADGE_LEFT = SHEET_WIDTH - BADGE_WIDTH - 4,
  BADGE_TOP = BAR_TOP - BADGE_HEIGHT - 4,
};

#define COLOUR_BACKGROUND ((uint16_t)0x0000)
#define COLOUR_TEXT ((uint16_t)0x7FFF)    // white
#define COLOUR_DETAIL ((uint16_t)0x5294)  // light grey
#define COLOUR_FRAME ((uint16_t)0x03FF)   // yellow, with a black ring inside it
#define COLOUR_FRAME_INNER ((uint16_t)0x0000)
#define COLOUR_BAR ((uint16_t)0x1042)  // near black, a touch of blue

// Where thumbnail slot 0..15 of a page stands on the sheet.
int ThumbLeft(int slot);
int ThumbTop(int slot);

// The frame around a slot: one ring in the gap around the thumbnail, then its own edge pixels.
void DrawSelectionFrame(const Canvas* canvas, int slot);
// Its part in rows firstRow .. endRow - 1.
void DrawSelectionFrameRows(const Canvas* canvas, int slot, int firstRow, int endRow);
// Puts the gap around a slot back to the background; the thumbnail's own pixels are the
// caller's to restore.
void ClearAroundThumbnail(const Canvas* canvas, int slot);

// "12/145" into text (room for 24 characters): picture number (1-based) and count.
void FormatPictureNumber(char* text, uint32_t number, uint32_t count);

// The line under the thumbnails: cleared, the picture number and count on the left, the
// sheet's keys on the right; while shuffle is on, in place of its key, the word that says so.
void DrawStatusLine(const Canvas* canvas, uint32_t number, uint32_t count, int shuffle);
// Its two halves, the line's top row at `top`: the keys, on a cleared line; then the number,
// over the blank left end the keys leave.
void DrawStatusKeys(const Canvas* canvas, int top, int shuffle);
// The same with the album's name (`length` 16-bit codes) in place of the keys before the
// shuffle key, cut to the room it has; with no name, the keys.
void DrawStatusNamed(const Canvas* canvas, int top, int shuffle, const uint8_t* name, uint32_t length);
void DrawStatusNumber(const Canvas* canvas, int top, uint32_t number, uint32_t count);
// In place of the keys, on a cleared line: a notice, right-aligned, in the frame's colour.
void DrawStatusNotice(const Canvas* canvas, int top, const char* notice);

// The bar over a full-screen picture, its top-left corner at (left, top): number and count,
// and the keys of the picture or of the running slideshow.
void DrawInfoBar(const Canvas* canvas, int left, int top, uint32_t number, uint32_t count, int slideshow);
// The bar for a picture with a caption: number and count, its file name (`length` 16-bit
// codes, cut to the room it has), and its date taken at the right end when there is one
// (date: the caption's seven date bytes, or 0).
void DrawCaptionBar(const Canvas* canvas, int left, int top, uint32_t number, uint32_t count, const uint8_t* date,
                    const uint8_t* name, uint32_t length);
// "2026-05-03 14:22" into text (room for 24 characters) from the seven date bytes.
void FormatCaptionDate(char* text, const uint8_t* date);

// The slideshow's sign, its top-left corner at (left, top): "Slideshow 4 s", "Shuffle 8 s",
// or "Slideshow off" when seconds is 0.
void DrawBadge(const Canvas* canvas, int left, int top, int shuffle, int seconds);
// The brightness's sign in the same place: "As built", or "Brighter +1" and on.
void DrawBrightnessBadge(const Canvas* canvas, int left, int top, int level);
#define BRIGHTNESS_AS_BUILT "As built"
#define BRIGHTNESS_NAME "Brighter +"

// A whole screen with a title and one line of detail, centred.
void DrawMessageScreen(const Canvas* canvas, const char* title, const char* detail);

#define MESSAGE_NO_ALBUM_TITLE "No album found"
#define MESSAGE_NO_ALBUM_DETAIL "Build one with Zelvik Album Builder"
#define MESSAGE_EMPTY_TITLE "Empty album"
#define MESSAGE_EMPTY_DETAIL "This album has no pictures"
#define MESSAGE_DAMAGED_TITLE "Damaged album"
#define MESSAGE_DAMAGED_DETAIL "It holds more than a cartridge can"
#define MESSAGE_CUT_SHORT_TITLE "Album cut short"
#define MESSAGE_CUT_SHORT_DETAIL "Copy the whole file to the cart again"
#define MESSAGE_CHANGED_DETAIL "Its bytes changed since it was built"
#define MESSAGE_MAGIC_DETAIL "Its start changed since it was built"
#define MESSAGE_COUNT_DETAIL "Its count changed since it was built"
#define MESSAGE_TRAILER_DETAIL "Its end changed since it was built"

#define SHEET_KEYS "A:open START:show "
#define SHEET_SHUFFLE_OFF "SEL:shuffle"
#define SHEET_SHUFFLE_ON "SHUFFLE ON"
#define SHEET_NO_SAVE "This cart does not save"
#define PICTURE_KEYS "<>:move ^v:light B:sheet"
#define SLIDESHOW_KEYS "<>:step ^v:pace B:sheet"

#ifdef __cplusplus
}
#endif

#endif

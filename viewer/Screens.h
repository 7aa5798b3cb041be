// What the viewer draws on top of the album's own pixels: the selection frame and the status
// line of the thumbnail sheet, and the message screens. Shared with the tests, which draw the
// expected screen with the same code.
#ifndef VIEWER_SCREENS_H
#define VIEWER_SCREENS_H

#include <stdint.h>

#include "Canvas.h"

#ifdef __cplusplus
extern "C" {
#endif

// The album's thumbnails: 58 x 37 pixels, four side by side in a 240-pixel strip.
enum {
  THUMB_WIDTH = 58,
  THUMB_HEIGHT = 37,
  THUMBS_PER_STRIP = 4,
  STRIPS_PER_PAGE = 4,
  THUMBS_PER_PAGE = THUMBS_PER_STRIP * STRIPS_PER_PAGE,
  SHEET_HEIGHT = THUMB_HEIGHT * STRIPS_PER_PAGE,  // 148 rows of thumbnails
  STATUS_TOP = SHEET_HEIGHT,                      // then the status line
  FRAME_THICKNESS = 2,
};

#define COLOUR_BACKGROUND ((uint16_t)0x0000)
#define COLOUR_TEXT ((uint16_t)0x7FFF)     // white
#define COLOUR_DETAIL ((uint16_t)0x5294)   // light grey
#define COLOUR_FRAME ((uint16_t)0x03FF)    // yellow, with a black ring inside it
#define COLOUR_FRAME_INNER ((uint16_t)0x0000)

// The frame around thumbnail slot 0..15 of the page, drawn over the thumbnail's edge pixels.
void DrawSelectionFrame(const Canvas* canvas, int slot);

// "12/145" into text (room for 24 characters): picture number (1-based) and count.
void FormatPictureNumber(char* text, uint32_t number, uint32_t count);

// The line under the thumbnails: cleared, then the picture number and count, centred.
void DrawStatusLine(const Canvas* canvas, uint32_t number, uint32_t count);

// A whole screen with a title and one line of detail, centred.
void DrawMessageScreen(const Canvas* canvas, const char* title, const char* detail);

#define MESSAGE_NO_ALBUM_TITLE "No album found"
#define MESSAGE_NO_ALBUM_DETAIL "Build one with Zelvik Album Builder"
#define MESSAGE_EMPTY_TITLE "Empty album"
#define MESSAGE_EMPTY_DETAIL "This album has no pictures"
#define MESSAGE_DAMAGED_TITLE "Damaged album"
#define MESSAGE_DAMAGED_DETAIL "It holds more than a cartridge can"

#ifdef __cplusplus
}
#endif

#endif

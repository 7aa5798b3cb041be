// The album that the builder appends to the viewer: "Kav!", the picture count, the picture
// records (palette + 240x160 indices) and the thumbnail strips, all in cartridge ROM; then, from
// our builder, a trailer that tells whether the album reached the cartridge whole.
#ifndef VIEWER_ALBUM_H
#define VIEWER_ALBUM_H

#include <stdint.h>

#include "Screens.h"

enum {
  PALETTE_BYTES = 256 * 2,
  PICTURE_BYTES = 240 * 160,
  RECORD_BYTES = PALETTE_BYTES + PICTURE_BYTES,  // 38912
  STRIP_ROW_BYTES = 240 * 2,
  STRIP_BYTES = STRIP_ROW_BYTES * THUMB_HEIGHT,  // 17760
  ALBUM_HEADER_BYTES = 8,                        // magic + count
};

typedef enum AlbumState {
  ALBUM_MISSING,    // no magic where the album belongs
  ALBUM_EMPTY,      // 0 pictures
  ALBUM_DAMAGED,    // a count that reaches beyond the cartridge
  ALBUM_CUT_SHORT,  // its end is missing: a copy that stopped early
  ALBUM_CHANGED,    // its trailer is whole, but its bytes are not those it was built with
  ALBUM_READY,
} AlbumState;

typedef struct Album {
  AlbumState state;
  uint32_t count;
  const uint8_t* records;  // record i at records + RECORD_BYTES * i
  const uint8_t* strips;   // strip k at strips + STRIP_BYTES * k
} Album;

// Looks at the album right after the viewer's own image, and at its trailer.
Album OpenAlbum(void);

static inline const uint8_t* PictureRecord(const Album* album, uint32_t picture) {
  return album->records + RECORD_BYTES * picture;
}

static inline const uint8_t* ThumbnailStrip(const Album* album, uint32_t strip) {
  return album->strips + STRIP_BYTES * strip;
}

static inline uint32_t StripCount(uint32_t pictures) { return (pictures + THUMBS_PER_STRIP - 1) / THUMBS_PER_STRIP; }

#endif

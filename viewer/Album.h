// The album that the builder appends to the viewer (its bytes in formats/AlbumFormat.h), in
// cartridge ROM right after the viewer's own image.
#ifndef VIEWER_ALBUM_H
#define VIEWER_ALBUM_H

#include <stdint.h>

#include "formats/AlbumFormat.h"

typedef enum AlbumState {
  ALBUM_MISSING,          // no magic where the album belongs
  ALBUM_EMPTY,            // 0 pictures
  ALBUM_DAMAGED,          // a count that reaches beyond the cartridge
  ALBUM_CUT_SHORT,        // its end is missing: a copy that stopped early
  ALBUM_CHANGED,          // its trailer is whole, but its bytes are not those it was built with
  ALBUM_MAGIC_DAMAGED,    // marked as ours, but its magic is not as written
  ALBUM_COUNT_DAMAGED,    // marked as ours, but its count is not the one written
  ALBUM_TRAILER_DAMAGED,  // marked as ours, its trailer arrived but not as written
  ALBUM_READY,
} AlbumState;

typedef struct Album {
  AlbumState state;
  uint32_t count;
  const uint8_t* records;   // record i at records + ALBUM_RECORD_BYTES * i
  const uint8_t* strips;    // strip k at strips + ALBUM_STRIP_BYTES * k
  uint32_t identity;        // the CRC of its bytes its trailer carries; 0 when it carries none
  const uint8_t* captions;  // its caption block, whole and its own; 0 when it has none
  uint32_t captionsSize;
} Album;

// What a caption says: characters as 16-bit codes, and for a picture its date bytes (0: none).
typedef struct Caption {
  const uint8_t* date;
  const uint8_t* codes;
  uint32_t length;
} Caption;

// The album's name (picture == CAPTION_ALBUM_NAME) or a picture's caption; an empty one when
// the album carries none.
enum { CAPTION_ALBUM_NAME = 0xFFFFFFFFu };
Caption CaptionOf(const Album* album, uint32_t picture);

// Looks at the mark before the album, the album, and its trailer.
Album OpenAlbum(void);

static inline const uint8_t* PictureRecord(const Album* album, uint32_t picture) {
  return album->records + ALBUM_RECORD_BYTES * picture;
}

static inline const uint8_t* ThumbnailStrip(const Album* album, uint32_t strip) {
  return album->strips + ALBUM_STRIP_BYTES * strip;
}

static inline uint32_t StripCount(uint32_t pictures) { return AlbumStripCount(pictures); }

#endif

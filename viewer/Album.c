#include "Album.h"

#include "Gba.h"

// The end of the viewer's image rounded up to 512 bytes, from the linker script.
extern const uint8_t __album_start[];

static const char kMagic[4] = {'K', 'a', 'v', '!'};

static uint8_t AsciiLower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? (uint8_t)(c + ('a' - 'A')) : c; }

// The magic in any letter case.
static int IsMagic(const uint8_t* bytes) {
  for (int i = 0; i < 4; ++i)
    if (AsciiLower(bytes[i]) != AsciiLower((uint8_t)kMagic[i])) return 0;
  return 1;
}

Album OpenAlbum(void) {
  Album album = {ALBUM_MISSING, 0, 0, 0};
  const uint8_t* start = __album_start;
  if (!IsMagic(start)) return album;

  const uint32_t count = *(const uint32_t*)(start + 4);  // little-endian, word-aligned
  const uint32_t room = MEM_ROM + ROM_SPACE_SIZE - (uint32_t)start - ALBUM_HEADER_BYTES;
  // Divide first: a wild count must not overflow the size check.
  if (count > room / RECORD_BYTES || count * RECORD_BYTES + StripCount(count) * STRIP_BYTES > room) {
    album.state = ALBUM_DAMAGED;
    return album;
  }
  album.state = count == 0 ? ALBUM_EMPTY : ALBUM_READY;
  album.count = count;
  album.records = start + ALBUM_HEADER_BYTES;
  album.strips = album.records + RECORD_BYTES * count;
  return album;
}

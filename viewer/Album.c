#include "Album.h"

#include "Gba.h"

// The end of viewer.bin (its trailer included) rounded up to 512 bytes, from the linker script.
extern const uint8_t __album_start[];

static const char kMagic[4] = {'K', 'a', 'v', '!'};

// The trailer after the last thumbnail strip, in words from its start.
enum {
  TRAILER_MAGIC = 0x546B765Au,  // "ZvkT"
  TRAILER_AT_LENGTH = 2,
  TRAILER_AT_COUNT = 3,
  TRAILER_AT_SAMPLE_SUM = 4,
  TRAILER_AT_TRAILER_SUM = 5,
  TRAILER_SUMMED_WORDS = 5,
  TRAILER_BYTES = 32,
  SAMPLE_STEP = 4096,  // one word in each 4 KiB: the whole album in well under a frame
  END_SAMPLE_WORDS = 16,
  ERASED_WORD = 0xFFFFFFFFu,
};

static uint32_t RotatingSum(uint32_t sum, uint32_t word) { return ((sum << 5) | (sum >> 27)) + word; }

// The words at every 4 KiB of the album, then its last 16 words.
static uint32_t SampleSum(const uint8_t* start, uint32_t length) {
  uint32_t sum = 0;
  for (uint32_t at = 0; at < length; at += SAMPLE_STEP) sum = RotatingSum(sum, *(const uint32_t*)(start + at));
  const uint32_t end = length < END_SAMPLE_WORDS * 4 ? 0 : length - END_SAMPLE_WORDS * 4;
  for (uint32_t at = end; at < length; at += 4) sum = RotatingSum(sum, *(const uint32_t*)(start + at));
  return sum;
}

// What a word of the cartridge reads where nothing answers: each halfword its own address / 2.
static uint32_t OpenBusWord(const uint32_t* word) {
  const uint32_t address = (uint32_t)word;
  return ((address >> 1) & 0xFFFFu) | ((address + 2) >> 1) << 16;
}

// Whether the last row of the last thumbnail reads as erased flash or as no memory at all. An
// album written before there were trailers has none, and the bytes after it can be anything:
// only bytes that no thumbnail holds tell that its end is missing.
static int EndIsMissing(const Album* album) {
  const uint32_t lastSlot = (album->count - 1) % THUMBS_PER_STRIP;
  const uint8_t* lastRow = ThumbnailStrip(album, StripCount(album->count) - 1) + (THUMB_HEIGHT - 1) * STRIP_ROW_BYTES;
  const uint32_t* words = (const uint32_t*)(lastRow + lastSlot * THUMB_WIDTH * 2 + THUMB_WIDTH * 2) - END_SAMPLE_WORDS;
  int erased = 1, openBus = 1;
  for (int i = 0; i < END_SAMPLE_WORDS; ++i) {
    erased = erased && words[i] == ERASED_WORD;
    openBus = openBus && words[i] == OpenBusWord(words + i);
  }
  return erased || openBus;
}

// An album from our builder ends in a trailer that says how long it is and sums samples of it;
// one from before, or from another builder, has none and is shown unless its end is missing.
static AlbumState CheckWhole(const Album* album, const uint8_t* start, uint32_t length) {
  const uint32_t* trailer = (const uint32_t*)(start + length);
  if ((uint32_t)trailer + TRAILER_BYTES > MEM_ROM + ROM_SPACE_SIZE || trailer[0] != TRAILER_MAGIC)
    return EndIsMissing(album) ? ALBUM_CUT_SHORT : ALBUM_READY;
  uint32_t sum = 0;
  for (int i = 0; i < TRAILER_SUMMED_WORDS; ++i) sum = RotatingSum(sum, trailer[i]);
  if (sum != trailer[TRAILER_AT_TRAILER_SUM]) return ALBUM_CUT_SHORT;  // cut inside the trailer
  if (trailer[TRAILER_AT_LENGTH] != length || trailer[TRAILER_AT_COUNT] != album->count ||
      trailer[TRAILER_AT_SAMPLE_SUM] != SampleSum(start, length))
    return ALBUM_CHANGED;
  return ALBUM_READY;
}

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
  if (count == 0) {
    album.state = ALBUM_EMPTY;
    return album;
  }
  album.count = count;
  album.records = start + ALBUM_HEADER_BYTES;
  album.strips = album.records + RECORD_BYTES * count;
  album.state = CheckWhole(&album, start, (uint32_t)(album.strips + STRIP_BYTES * StripCount(count) - start));
  return album;
}

#include "Album.h"

#include "Gba.h"

// The end of viewer.bin (its trailer included) rounded up to 512 bytes, from the linker script.
extern const uint8_t __album_start[];
// The builder's mark, the last MARK_BYTES of the padding before it.
extern const uint8_t __album_mark[];

enum { ERASED_WORD = 0xFFFFFFFFu };

// The words at every 4 KiB of the album, then its last 16 words: the whole album in well
// under a frame.
static uint32_t SampleSum(const uint8_t* start, uint32_t length) {
  uint32_t sum = 0;
  for (uint32_t at = 0; at < length; at += SAMPLE_STEP) sum = AlbumRotatingSum(sum, *(const uint32_t*)(start + at));
  const uint32_t end = length < END_SAMPLE_WORDS * 4 ? 0 : length - END_SAMPLE_WORDS * 4;
  for (uint32_t at = end; at < length; at += 4) sum = AlbumRotatingSum(sum, *(const uint32_t*)(start + at));
  return sum;
}

// What a word of the cartridge reads where nothing answers: each halfword its own address / 2.
static uint32_t OpenBusWord(const uint32_t* word) {
  const uint32_t address = (uint32_t)word;
  return ((address >> 1) & 0xFFFFu) | ((address + 2) >> 1) << 16;
}

// Whether the last row of the last thumbnail reads as erased flash or as no memory at all. An
// album written before there were marks can be followed by anything: only bytes that no
// thumbnail holds tell that its end is missing.
static int EndIsMissing(const Album* album) {
  const uint32_t* words =
      (const uint32_t*)(album->records - ALBUM_HEADER_BYTES + LastThumbnailRowEnd(album->count)) - END_SAMPLE_WORDS;
  int erased = 1, openBus = 1;
  for (int i = 0; i < END_SAMPLE_WORDS; ++i) {
    erased = erased && words[i] == ERASED_WORD;
    openBus = openBus && words[i] == OpenBusWord(words + i);
  }
  return erased || openBus;
}

static int InRom(const uint8_t* bytes, uint32_t size) {
  return (uint32_t)bytes - MEM_ROM <= ROM_SPACE_SIZE && size <= MEM_ROM + ROM_SPACE_SIZE - (uint32_t)bytes;
}

// An album without a mark: from before there were marks. Its trailer, if any, is checked; with
// none it is shown unless its end is missing.
static AlbumState CheckUnmarked(const Album* album, const uint8_t* start, uint32_t length) {
  const uint8_t* trailer = start + length;
  int magic = InRom(trailer, TRAILER_BYTES);
  for (int i = 0; magic && i < 4; ++i) magic = trailer[i] == (uint8_t)kTrailerMagic[i];
  if (!magic) return EndIsMissing(album) ? ALBUM_CUT_SHORT : ALBUM_READY;
  if (TrailerOwnSum(trailer) != ReadLittleEndian32(trailer + TRAILER_AT_OWN_SUM)) return ALBUM_CUT_SHORT;
  if (ReadLittleEndian32(trailer + TRAILER_AT_LENGTH) != length ||
      ReadLittleEndian32(trailer + TRAILER_AT_COUNT) != album->count ||
      ReadLittleEndian32(trailer + TRAILER_AT_SAMPLE_SUM) != SampleSum(start, length))
    return ALBUM_CHANGED;
  return ALBUM_READY;
}

static AlbumState StateOf(MarkedAlbumVerdict verdict) {
  switch (verdict) {
    case MARKED_WHOLE: return ALBUM_READY;
    case MARKED_CUT_SHORT: return ALBUM_CUT_SHORT;
    case MARKED_MAGIC_DAMAGED: return ALBUM_MAGIC_DAMAGED;
    case MARKED_COUNT_DAMAGED: return ALBUM_COUNT_DAMAGED;
    case MARKED_TRAILER_DAMAGED: return ALBUM_TRAILER_DAMAGED;
    case MARKED_CHANGED: return ALBUM_CHANGED;
  }
  return ALBUM_CHANGED;
}

Album OpenAlbum(void) {
  Album album = {ALBUM_MISSING, 0, 0, 0, 0, 0, 0};
  const uint8_t* start = __album_start;
  // The mark lies in our own padding: whatever became of the album, it is there.
  const uint8_t* mark = __album_mark;
  const int marked = IsMark(mark);
  if (marked) {
    const MarkedAlbumVerdict verdict = JudgeMarkedStart(mark, start);
    if (verdict != MARKED_WHOLE) {
      album.state = StateOf(verdict);
      return album;
    }
  } else if (AlbumMagicBytesMatching(start) != 4) {
    return album;
  }

  const uint32_t count = ReadLittleEndian32(start + 4);
  const uint32_t room = MEM_ROM + ROM_SPACE_SIZE - (uint32_t)start - ALBUM_HEADER_BYTES;
  // Divide first: a wild count must not overflow the size check.
  if (count > room / ALBUM_RECORD_BYTES || count * ALBUM_RECORD_BYTES + StripCount(count) * ALBUM_STRIP_BYTES > room) {
    album.state = marked ? ALBUM_COUNT_DAMAGED : ALBUM_DAMAGED;
    return album;
  }
  if (count == 0) {
    album.state = ALBUM_EMPTY;
    return album;
  }
  album.count = count;
  album.records = start + ALBUM_HEADER_BYTES;
  album.strips = album.records + ALBUM_RECORD_BYTES * count;
  const uint32_t length = AlbumLength(count);
  if (!marked) {
    album.state = CheckUnmarked(&album, start, length);
    return album;
  }
  const uint8_t* trailer = start + length;
  const uint32_t trailerRead = InRom(trailer, TRAILER_BYTES) ? TRAILER_BYTES : 0;
  // The sample sum only when the trailer is as written: cut short, the album's end may lie
  // past the cartridge's address space.
  const MarkedAlbumVerdict end =
      JudgeMarkedEnd(mark, trailer, trailerRead, ReadLittleEndian32(mark + MARK_AT_SAMPLE_SUM));
  album.state =
      StateOf(end == MARKED_WHOLE ? JudgeMarkedEnd(mark, trailer, trailerRead, SampleSum(start, length)) : end);
  album.identity = ReadLittleEndian32(mark + MARK_AT_ALBUM_CRC);
  // The captions after the trailer, only when they are whole and name this album.
  const uint8_t* block = trailer + TRAILER_BYTES;
  if (album.state == ALBUM_READY && InRom(block, CAPTIONS_HEADER_BYTES)) {
    const uint32_t room = MEM_ROM + ROM_SPACE_SIZE - (uint32_t)block;
    const uint32_t most = CaptionsMaxSize(count);
    album.captionsSize = CaptionsSize(block, room < most ? room : most, count, album.identity);
    album.captions = album.captionsSize != 0 ? block : 0;
  }
  return album;
}

Caption CaptionOf(const Album* album, uint32_t picture) {
  Caption caption = {0, 0, 0};
  if (album->captions == 0) return caption;
  CaptionCursor cursor = {album->captions, album->captionsSize, 0};
  const uint32_t steps = picture == CAPTION_ALBUM_NAME ? 1 : picture + 2;
  for (uint32_t i = 0; i < steps; ++i)
    if (!NextCaption(&cursor, &caption.date, &caption.codes, &caption.length)) {
      const Caption none = {0, 0, 0};
      return none;
    }
  // A date whose year is 0 is none.
  if (caption.date != 0 && caption.date[0] == 0 && caption.date[1] == 0) caption.date = 0;
  return caption;
}

// The album's bytes, as the builder writes them and the handheld viewer reads them: one C
// header both include. After the viewer image (padded to a 512-byte block) come "Kav!", the
// picture count, the picture records (palette + 240x160 indices) and the thumbnail strips;
// then, from our builder, a trailer that tells whether the album reached the cartridge whole.
// The end of the viewer's padding, just before "Kav!", carries a mark saying that a trailer
// follows, so that a missing one means a copy cut short whatever the cartridge holds past it.
#ifndef FORMATS_ALBUM_FORMAT_H
#define FORMATS_ALBUM_FORMAT_H

#include <stdint.h>

#include "formats/LittleEndian.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  ALBUM_SCREEN_WIDTH = 240,
  ALBUM_SCREEN_HEIGHT = 160,
  ALBUM_PALETTE_ENTRIES = 256,
  ALBUM_PALETTE_BYTES = ALBUM_PALETTE_ENTRIES * 2,
  ALBUM_PICTURE_BYTES = ALBUM_SCREEN_WIDTH * ALBUM_SCREEN_HEIGHT,
  ALBUM_RECORD_BYTES = ALBUM_PALETTE_BYTES + ALBUM_PICTURE_BYTES,  // 38912

  ALBUM_THUMB_WIDTH = 58,
  ALBUM_THUMB_HEIGHT = 37,
  ALBUM_THUMBS_PER_STRIP = 4,
  ALBUM_THUMB_ROW_BYTES = ALBUM_THUMB_WIDTH * 2,                   // 116
  ALBUM_STRIP_ROW_BYTES = ALBUM_SCREEN_WIDTH * 2,                  // 480
  ALBUM_STRIP_BYTES = ALBUM_STRIP_ROW_BYTES * ALBUM_THUMB_HEIGHT,  // 17760

  ALBUM_BLOCK_BYTES = 512,  // the viewer image is padded to a multiple of this
  ALBUM_HEADER_BYTES = 8,   // magic + little-endian count

  // The trailer after the last thumbnail strip, byte offsets from its start (little-endian).
  TRAILER_AT_MAGIC = 0,
  TRAILER_AT_VERSION = 4,  // 16 bits
  TRAILER_AT_SIZE = 6,     // 16 bits: the trailer's own length
  TRAILER_AT_LENGTH = 8,   // bytes from the magic to the end of the thumbnails
  TRAILER_AT_COUNT = 12,
  TRAILER_AT_SAMPLE_SUM = 16,
  TRAILER_AT_OWN_SUM = 20,    // of the words before it, and from version 2 on of the album's CRC
  TRAILER_AT_ALBUM_CRC = 24,  // version 2: CRC-32 of every byte from the magic to the trailer
  TRAILER_BYTES = 32,         // of versions 1 and 2; later versions only grow
  TRAILER_USED_BYTES = 28,    // the rest is reserved, written as zeros and never judged
  TRAILER_VERSION = 2,
  TRAILER_FIRST_CRC_VERSION = 2,
  SAMPLE_STEP = 4096,     // the sample sum: one word in each 4 KiB...
  END_SAMPLE_WORDS = 16,  // ...then the album's last 16 words

  // The mark at the end of the viewer's padding: the last MARK_BYTES before the magic.
  MARK_AT_MAGIC = 0,
  MARK_AT_COUNT = 4,
  MARK_AT_SAMPLE_SUM = 8,
  MARK_AT_ALBUM_CRC = 12,
  MARK_AT_OWN_SUM = 16,  // of the words before it
  MARK_BYTES = 20,

  // The caption block our builder writes after the trailer: the album's name, and each
  // picture's date taken and file name. Readers of the album itself never look past the
  // trailer. Offsets from its start, little-endian; the whole block a multiple of 4 bytes.
  CAPTIONS_AT_MAGIC = 0,
  CAPTIONS_AT_VERSION = 4,      // 16 bits
  CAPTIONS_AT_HEADER_SIZE = 6,  // 16 bits: bytes before the album's name
  CAPTIONS_AT_SIZE = 8,         // the whole block's length
  CAPTIONS_AT_COUNT = 12,       // entries: one for each picture, in album order
  CAPTIONS_AT_ALBUM_CRC = 16,   // the album's CRC, as its trailer carries it: the block belongs to it
  CAPTIONS_AT_OWN_SUM = 20,     // of every other word of the block
  CAPTIONS_HEADER_BYTES = 24,
  CAPTIONS_VERSION = 1,
  // Then the album's name: one byte of length (in characters), one zero byte, the characters.
  // Then each entry: the date taken (16-bit year, 0 when there is none, then month, day, hour,
  // minute, second, a byte each), one byte of length, the file name's characters; zeros to the
  // next multiple of 4 at the end. A character is a 16-bit code: the Unicode code point for
  // U+0020..U+007E and U+00A0..U+017F, CAPTION_PLACEHOLDER for anything else.
  CAPTION_DATE_BYTES = 7,
  CAPTION_ENTRY_HEAD_BYTES = CAPTION_DATE_BYTES + 1,
  CAPTION_ALBUM_NAME_MAX = 40,  // characters: the status line's room
  CAPTION_FILE_NAME_MAX = 64,
  CAPTION_PLACEHOLDER = 0x7F,
  CAPTION_CODE_LAST = 0x17F,
};

// Constant expressions in C++, where the builder's own constants are made from them.
#ifdef __cplusplus
#define ALBUM_MAGIC_CONST constexpr
#else
#define ALBUM_MAGIC_CONST const
#endif
static ALBUM_MAGIC_CONST char kAlbumMagic[4] = {'K', 'a', 'v', '!'};
static ALBUM_MAGIC_CONST char kTrailerMagic[4] = {'Z', 'v', 'k', 'T'};
static ALBUM_MAGIC_CONST char kMarkMagic[4] = {'Z', 'v', 'k', 'M'};
static ALBUM_MAGIC_CONST char kCaptionsMagic[4] = {'Z', 'v', 'k', 'C'};

// s = rotate-left(s, 5) + word, over 32 bits: the sample sum and the trailer's and mark's own sums.
static inline uint32_t AlbumRotatingSum(uint32_t sum, uint32_t word) { return ((sum << 5) | (sum >> 27)) + word; }

static inline uint32_t AlbumStripCount(uint32_t pictures) {
  return (pictures + ALBUM_THUMBS_PER_STRIP - 1) / ALBUM_THUMBS_PER_STRIP;
}

// Bytes from the magic to the end of the thumbnails; the caller keeps the count in range.
static inline uint32_t AlbumLength(uint32_t pictures) {
  return ALBUM_HEADER_BYTES + ALBUM_RECORD_BYTES * pictures + ALBUM_STRIP_BYTES * AlbumStripCount(pictures);
}

// Where the last row of the last thumbnail ends, from the magic: on an album without a mark,
// its last END_SAMPLE_WORDS words reading as erased flash tell that its end never arrived.
static inline uint32_t LastThumbnailRowEnd(uint32_t pictures) {
  const uint32_t lastSlot = (pictures - 1) % ALBUM_THUMBS_PER_STRIP;
  return ALBUM_HEADER_BYTES + ALBUM_RECORD_BYTES * pictures + ALBUM_STRIP_BYTES * (AlbumStripCount(pictures) - 1) +
         (ALBUM_THUMB_HEIGHT - 1) * ALBUM_STRIP_ROW_BYTES + (lastSlot + 1) * ALBUM_THUMB_ROW_BYTES;
}

// The rotating sum of the little-endian words of bytes[0 .. size), size a multiple of 4.
static inline uint32_t AlbumWordsSum(const uint8_t* bytes, uint32_t size) {
  uint32_t sum = 0;
  for (uint32_t at = 0; at < size; at += 4) sum = AlbumRotatingSum(sum, ReadLittleEndian32(bytes + at));
  return sum;
}

// The trailer's own sum: its first five words, and the album's CRC in versions that carry it.
static inline uint32_t TrailerOwnSum(const uint8_t* trailer) {
  uint32_t sum = AlbumWordsSum(trailer, TRAILER_AT_OWN_SUM);
  const uint32_t version = ReadLittleEndian16(trailer + TRAILER_AT_VERSION);
  if (version >= TRAILER_FIRST_CRC_VERSION)
    sum = AlbumRotatingSum(sum, ReadLittleEndian32(trailer + TRAILER_AT_ALBUM_CRC));
  return sum;
}

// The trailer our builder writes for an album, into trailer[TRAILER_BYTES].
static inline void MakeTrailer(uint8_t* trailer, uint32_t pictures, uint32_t sampleSum, uint32_t albumCrc) {
  for (int i = 0; i < TRAILER_BYTES; ++i) trailer[i] = 0;
  for (int i = 0; i < 4; ++i) trailer[TRAILER_AT_MAGIC + i] = (uint8_t)kTrailerMagic[i];
  trailer[TRAILER_AT_VERSION] = TRAILER_VERSION;
  trailer[TRAILER_AT_SIZE] = TRAILER_BYTES;
  WriteLittleEndian32(trailer + TRAILER_AT_LENGTH, AlbumLength(pictures));
  WriteLittleEndian32(trailer + TRAILER_AT_COUNT, pictures);
  WriteLittleEndian32(trailer + TRAILER_AT_SAMPLE_SUM, sampleSum);
  WriteLittleEndian32(trailer + TRAILER_AT_ALBUM_CRC, albumCrc);
  WriteLittleEndian32(trailer + TRAILER_AT_OWN_SUM, TrailerOwnSum(trailer));
}

// The mark our builder writes before an album, into mark[MARK_BYTES].
static inline void MakeMark(uint8_t* mark, uint32_t pictures, uint32_t sampleSum, uint32_t albumCrc) {
  for (int i = 0; i < 4; ++i) mark[MARK_AT_MAGIC + i] = (uint8_t)kMarkMagic[i];
  WriteLittleEndian32(mark + MARK_AT_COUNT, pictures);
  WriteLittleEndian32(mark + MARK_AT_SAMPLE_SUM, sampleSum);
  WriteLittleEndian32(mark + MARK_AT_ALBUM_CRC, albumCrc);
  WriteLittleEndian32(mark + MARK_AT_OWN_SUM, AlbumWordsSum(mark, MARK_AT_OWN_SUM));
}

// Whether mark[MARK_BYTES] is a mark whole: its magic, and its own sum agreeing.
static inline int IsMark(const uint8_t* mark) {
  for (int i = 0; i < 4; ++i)
    if (mark[MARK_AT_MAGIC + i] != (uint8_t)kMarkMagic[i]) return 0;
  return ReadLittleEndian32(mark + MARK_AT_OWN_SUM) == AlbumWordsSum(mark, MARK_AT_OWN_SUM);
}

static inline uint8_t AlbumAsciiLower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? (uint8_t)(c + ('a' - 'A')) : c; }

// How many of the four bytes read as the album's magic, in any letter case.
static inline int AlbumMagicBytesMatching(const uint8_t* bytes) {
  int matching = 0;
  for (int i = 0; i < 4; ++i) matching += AlbumAsciiLower(bytes[i]) == AlbumAsciiLower((uint8_t)kAlbumMagic[i]);
  return matching;
}

// What became of a marked album, judged from its mark, its first eight bytes, its trailer (the
// TRAILER_BYTES where it belongs, or fewer when nothing more could be read) and the sample sum
// of what is there (only looked at when the rest agrees).
typedef enum MarkedAlbumVerdict {
  MARKED_WHOLE,            // all of it arrived as built
  MARKED_CUT_SHORT,        // it ends before its trailer does: a copy that stopped early
  MARKED_MAGIC_DAMAGED,    // the magic is there, but not as written
  MARKED_COUNT_DAMAGED,    // the count is not the one the mark gives
  MARKED_TRAILER_DAMAGED,  // the trailer reached the cartridge, but a byte of it is not as written
  MARKED_CHANGED,          // the trailer is whole, the album's sampled words are not as written
} MarkedAlbumVerdict;

// The magic counts as damaged when at least two of its bytes are there: where a copy stopped,
// the cartridge reads zeros, 0xFF, open bus or other bytes, which hold none of them.
static inline MarkedAlbumVerdict JudgeMarkedStart(const uint8_t* mark, const uint8_t* header) {
  const int matching = AlbumMagicBytesMatching(header);
  if (matching < 4) return matching >= 2 ? MARKED_MAGIC_DAMAGED : MARKED_CUT_SHORT;
  if (ReadLittleEndian32(header + 4) != ReadLittleEndian32(mark + MARK_AT_COUNT)) return MARKED_COUNT_DAMAGED;
  return MARKED_WHOLE;
}

// The trailer is known in full from the mark: equal, the copy reached its end; its last summed
// words there but others not, a byte of it changed; its last words missing, the copy stopped.
static inline MarkedAlbumVerdict JudgeMarkedEnd(const uint8_t* mark, const uint8_t* trailer, uint32_t trailerRead,
                                                uint32_t sampleSum) {
  uint8_t expected[TRAILER_BYTES];
  MakeTrailer(expected, ReadLittleEndian32(mark + MARK_AT_COUNT), ReadLittleEndian32(mark + MARK_AT_SAMPLE_SUM),
              ReadLittleEndian32(mark + MARK_AT_ALBUM_CRC));
  if (trailerRead < TRAILER_BYTES) return MARKED_CUT_SHORT;
  int same = 1;
  for (int i = 0; i < TRAILER_USED_BYTES; ++i) same = same && trailer[i] == expected[i];
  if (!same) {
    const int endArrived =
        ReadLittleEndian32(trailer + TRAILER_AT_OWN_SUM) == ReadLittleEndian32(expected + TRAILER_AT_OWN_SUM) &&
        ReadLittleEndian32(trailer + TRAILER_AT_ALBUM_CRC) == ReadLittleEndian32(expected + TRAILER_AT_ALBUM_CRC);
    return endArrived ? MARKED_TRAILER_DAMAGED : MARKED_CUT_SHORT;
  }
  return sampleSum == ReadLittleEndian32(mark + MARK_AT_SAMPLE_SUM) ? MARKED_WHOLE : MARKED_CHANGED;
}

// The caption block's own sum: the rotating sum of its words, the sum's own word read as zero.
static inline uint32_t CaptionsOwnSum(const uint8_t* block, uint32_t size) {
  uint32_t sum = 0;
  for (uint32_t at = 0; at < size; at += 4)
    sum = AlbumRotatingSum(sum, at == CAPTIONS_AT_OWN_SUM ? 0u : ReadLittleEndian32(block + at));
  return sum;
}

// The largest block an album of `pictures` can carry: what a reader needs to bound its read.
static inline uint32_t CaptionsMaxSize(uint32_t pictures) {
  return CAPTIONS_HEADER_BYTES + 2 + 2 * CAPTION_ALBUM_NAME_MAX +
         pictures * (CAPTION_ENTRY_HEAD_BYTES + 2 * CAPTION_FILE_NAME_MAX) + 3;
}

// Whether block[0 .. available) starts with a whole caption block for an album of `pictures`
// with the CRC albumCrc: its magic, version, bounds and own sum. Gives its size, or 0.
static inline uint32_t CaptionsSize(const uint8_t* block, uint32_t available, uint32_t pictures, uint32_t albumCrc) {
  if (available < CAPTIONS_HEADER_BYTES) return 0;
  for (int i = 0; i < 4; ++i)
    if (block[CAPTIONS_AT_MAGIC + i] != (uint8_t)kCaptionsMagic[i]) return 0;
  const uint32_t size = ReadLittleEndian32(block + CAPTIONS_AT_SIZE);
  if (block[CAPTIONS_AT_VERSION] != CAPTIONS_VERSION || block[CAPTIONS_AT_VERSION + 1] != 0 ||
      block[CAPTIONS_AT_HEADER_SIZE] != CAPTIONS_HEADER_BYTES || block[CAPTIONS_AT_HEADER_SIZE + 1] != 0 ||
      size > available || size % 4 != 0 || size < CAPTIONS_HEADER_BYTES + 2 || size > CaptionsMaxSize(pictures) ||
      ReadLittleEndian32(block + CAPTIONS_AT_COUNT) != pictures ||
      ReadLittleEndian32(block + CAPTIONS_AT_ALBUM_CRC) != albumCrc ||
      ReadLittleEndian32(block + CAPTIONS_AT_OWN_SUM) != CaptionsOwnSum(block, size))
    return 0;
  return size;
}

// Walks a whole block (CaptionsSize said so): the album's name, then entry after entry. Each
// call gives the next piece's characters (as little-endian 16-bit codes at *codes, *length of
// them) and, for an entry, its date bytes; 0 when the block holds no more, or its lengths
// reach past its end.
typedef struct CaptionCursor {
  const uint8_t* block;
  uint32_t size;
  uint32_t at;  // 0 before the name
} CaptionCursor;

static inline int NextCaption(CaptionCursor* cursor, const uint8_t** date, const uint8_t** codes, uint32_t* length) {
  uint32_t at = cursor->at;
  if (at == 0) {
    at = CAPTIONS_HEADER_BYTES;
    *date = 0;
    *length = cursor->block[at];
    if (*length > CAPTION_ALBUM_NAME_MAX) return 0;
    at += 2;
  } else {
    if (at + CAPTION_ENTRY_HEAD_BYTES > cursor->size) return 0;
    *date = cursor->block + at;
    *length = cursor->block[at + CAPTION_DATE_BYTES];
    if (*length > CAPTION_FILE_NAME_MAX) return 0;
    at += CAPTION_ENTRY_HEAD_BYTES;
  }
  if (at + 2 * *length > cursor->size) return 0;
  *codes = cursor->block + at;
  cursor->at = at + 2 * *length;
  return 1;
}

#ifdef __cplusplus
}
#endif

#endif

#include "Resume.h"

#include "Canvas.h"
#include "Gba.h"
#include "formats/LittleEndian.h"

// Flash cartridges and emulators pick the save type from this text in the ROM; some loaders
// take only the versions 110-113 of it.
__attribute__((used, section(".rodata.savetype"), aligned(4))) static const char kSaveType[12] = "SRAM_V113";

// Two copies of the record, written in turn, each with a sequence number and a checksum: a
// power cut while one is written leaves the other, the save before, whole.
enum {
  AT_MAGIC = 0,
  AT_SEQUENCE = 4,
  AT_ALBUM = 8,  // the album's identity
  AT_COUNT = 12,
  AT_PICTURE = 16,
  AT_INTERVAL = 20,
  AT_SHUFFLE = 21,
  AT_BRIGHTNESS = 22,
  AT_CHECKSUM = 24,  // last, so that a record cut short in its writing never checks
  RECORD_SIZE = 28,
  COPY_STRIDE = 32,
  COPIES = 2,
  PROBE_AT = COPIES * COPY_STRIDE,  // the byte the start-up check writes and puts back
  MAGIC_SIZE = 4,
};

static const uint8_t kMagic[MAGIC_SIZE] = {'Z', 'v', 'R', '2'};

#define FNV_BASIS 2166136261u
#define FNV_PRIME 16777619u

static uint32_t HashBytes(const uint8_t* bytes, uint32_t size) {
  uint32_t hash = FNV_BASIS;
  for (uint32_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * FNV_PRIME;
  return hash;
}

// An album from before there were trailers is known by its first record, hashed a word at a
// time at start (38912 bytes of cartridge ROM take most of a frame), so that saving later
// costs nothing; ours by the CRC of all its bytes that its mark carries.
static uint32_t albumIdentity;

static uint32_t IdentityOf(const Album* album) {
  if (album->identity != 0) return album->identity;
  const uint32_t* words = (const uint32_t*)PictureRecord(album, 0);
  uint32_t hash = FNV_BASIS;
  for (uint32_t i = 0; i < ALBUM_RECORD_BYTES / 4; ++i) hash = (hash ^ words[i]) * FNV_PRIME;
  return hash;
}

static uint8_t held[COPIES][RECORD_SIZE];  // what each copy in save memory holds
static uint32_t sequence;                  // of the newest copy
static int nextCopy;                       // the copy the next save goes to

// Save memory is 8 bits wide and shares the cartridge bus with the ROM: it is read and written
// a byte at a time by code running from internal RAM (FAST_CODE), with its wait at 8 cycles
// (WAITCNT).
FAST_CODE static void ReadSave(uint32_t at, uint8_t* bytes, uint32_t size) {
  for (uint32_t i = 0; i < size; ++i) bytes[i] = SRAM[at + i];
}

// Writes the bytes that differ from what save memory holds, in order; gives how many.
FAST_CODE static uint32_t WriteSaveChanges(uint32_t at, const uint8_t* bytes, uint8_t* kept, uint32_t size) {
  uint32_t changed = 0;
  for (uint32_t i = 0; i < size; ++i)
    if (bytes[i] != kept[i]) {
      SRAM[at + i] = bytes[i];
      kept[i] = bytes[i];
      ++changed;
    }
  return changed;
}

FAST_CODE int SaveMemoryKeepsBytes(void) {
  const uint8_t before = SRAM[PROBE_AT];
  const uint8_t probe = (uint8_t)~before;
  SRAM[PROBE_AT] = probe;
  const int kept = SRAM[PROBE_AT] == probe;
  SRAM[PROBE_AT] = before;
  return kept;
}

static int IsWhole(const uint8_t* record, const ResumeLimits* limits) {
  for (int i = 0; i < MAGIC_SIZE; ++i)
    if (record[AT_MAGIC + i] != kMagic[i]) return 0;
  return ReadLittleEndian32(record + AT_CHECKSUM) == HashBytes(record, AT_CHECKSUM) &&
         record[AT_INTERVAL] < limits->intervals && record[AT_SHUFFLE] <= 1 &&
         record[AT_BRIGHTNESS] < limits->brightnessLevels;
}

Resume LoadResume(const Album* album, const ResumeLimits* limits) {
  Resume resume = {RESUME_NO_PICTURE, limits->defaultInterval, 0, 0};
  albumIdentity = IdentityOf(album);
  int newest = -1;
  for (int copy = 0; copy < COPIES; ++copy) {
    ReadSave(copy * COPY_STRIDE, held[copy], RECORD_SIZE);
    if (!IsWhole(held[copy], limits)) continue;
    const uint32_t copySequence = ReadLittleEndian32(held[copy] + AT_SEQUENCE);
    if (newest < 0 || (int32_t)(copySequence - sequence) > 0) {
      newest = copy;
      sequence = copySequence;
    }
  }
  if (newest < 0) return resume;
  nextCopy = 1 - newest;
  const uint8_t* record = held[newest];
  resume.interval = record[AT_INTERVAL];
  resume.shuffle = record[AT_SHUFFLE];
  resume.brightness = record[AT_BRIGHTNESS];
  const uint32_t picture = ReadLittleEndian32(record + AT_PICTURE);
  if (ReadLittleEndian32(record + AT_COUNT) == album->count && ReadLittleEndian32(record + AT_ALBUM) == albumIdentity &&
      picture < album->count)
    resume.picture = picture;
  return resume;
}

int SaveResume(const Album* album, const Resume* resume) {
  uint8_t record[RECORD_SIZE] = {0};
  for (int i = 0; i < MAGIC_SIZE; ++i) record[AT_MAGIC + i] = kMagic[i];
  WriteLittleEndian32(record + AT_SEQUENCE, sequence + 1);
  WriteLittleEndian32(record + AT_ALBUM, albumIdentity);
  WriteLittleEndian32(record + AT_COUNT, album->count);
  WriteLittleEndian32(record + AT_PICTURE, resume->picture);
  record[AT_INTERVAL] = (uint8_t)resume->interval;
  record[AT_SHUFFLE] = (uint8_t)(resume->shuffle != 0);
  record[AT_BRIGHTNESS] = (uint8_t)resume->brightness;
  // Nothing to write when the newest copy says the same.
  const uint8_t* newest = held[1 - nextCopy];
  int same = 1;
  for (int i = AT_ALBUM; i < AT_CHECKSUM; ++i) same = same && newest[i] == record[i];
  if (same && ReadLittleEndian32(newest + AT_SEQUENCE) == sequence && sequence != 0) return 0;
  WriteLittleEndian32(record + AT_CHECKSUM, HashBytes(record, AT_CHECKSUM));
  WriteSaveChanges(nextCopy * COPY_STRIDE, record, held[nextCopy], RECORD_SIZE);
  ++sequence;
  nextCopy = 1 - nextCopy;
  return 1;
}

#include "Resume.h"

#include "Canvas.h"
#include "Gba.h"

// Flash cartridges and emulators pick the save type from this text in the ROM; some loaders
// take only the versions 110-113 of it.
__attribute__((used, section(".rodata.savetype"), aligned(4))) static const char kSaveType[12] = "SRAM_V113";

enum {
  AT_MAGIC = 0,
  AT_COUNT = 4,
  AT_ALBUM_HASH = 8,
  AT_PICTURE = 12,
  AT_INTERVAL = 16,
  AT_SHUFFLE = 17,
  AT_CHECKSUM = 20,
  RECORD_SIZE = 24,
  MAGIC_SIZE = 4,
};

static const uint8_t kMagic[MAGIC_SIZE] = {'Z', 'v', 'R', '1'};

#define FNV_BASIS 2166136261u
#define FNV_PRIME 16777619u

static uint32_t HashBytes(const uint8_t* bytes, uint32_t size) {
  uint32_t hash = FNV_BASIS;
  for (uint32_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * FNV_PRIME;
  return hash;
}

// The album's first record, hashed a word at a time at start (38912 bytes of cartridge ROM take
// most of a frame), so that saving later costs nothing.
static uint32_t albumHash;

static uint32_t HashFirstRecord(const Album* album) {
  const uint32_t* words = (const uint32_t*)PictureRecord(album, 0);
  uint32_t hash = FNV_BASIS;
  for (uint32_t i = 0; i < ALBUM_RECORD_BYTES / 4; ++i) hash = (hash ^ words[i]) * FNV_PRIME;
  return hash;
}

static void Put32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = (uint8_t)(value >> (8 * i));
}

static uint32_t Get32(const uint8_t* bytes) {
  return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

static uint8_t written[RECORD_SIZE];

// Save memory is 8 bits wide and shares the cartridge bus with the ROM: it is read and written
// a byte at a time by code running from internal RAM (FAST_CODE), with its wait at 8 cycles
// (WAITCNT).
FAST_CODE static void ReadSave(uint8_t* bytes, uint32_t size) {
  for (uint32_t i = 0; i < size; ++i) bytes[i] = SRAM[i];
}

// Writes the bytes that differ from what save memory holds; gives how many.
FAST_CODE static uint32_t WriteSaveChanges(const uint8_t* bytes, uint8_t* held, uint32_t size) {
  uint32_t changed = 0;
  for (uint32_t i = 0; i < size; ++i)
    if (bytes[i] != held[i]) {
      SRAM[i] = bytes[i];
      held[i] = bytes[i];
      ++changed;
    }
  return changed;
}

Resume LoadResume(const Album* album, uint32_t intervals, uint32_t defaultInterval) {
  Resume resume = {RESUME_NO_PICTURE, defaultInterval, 0};
  albumHash = HashFirstRecord(album);
  ReadSave(written, RECORD_SIZE);
  for (int i = 0; i < MAGIC_SIZE; ++i)
    if (written[AT_MAGIC + i] != kMagic[i]) return resume;
  if (Get32(written + AT_CHECKSUM) != HashBytes(written, AT_CHECKSUM)) return resume;
  if (written[AT_INTERVAL] >= intervals || written[AT_SHUFFLE] > 1) return resume;
  resume.interval = written[AT_INTERVAL];
  resume.shuffle = written[AT_SHUFFLE];
  const uint32_t picture = Get32(written + AT_PICTURE);
  if (Get32(written + AT_COUNT) == album->count && Get32(written + AT_ALBUM_HASH) == albumHash &&
      picture < album->count) {
    resume.picture = picture;
  }
  return resume;
}

int SaveResume(const Album* album, const Resume* resume) {
  uint8_t record[RECORD_SIZE] = {0};
  for (int i = 0; i < MAGIC_SIZE; ++i) record[AT_MAGIC + i] = kMagic[i];
  Put32(record + AT_COUNT, album->count);
  Put32(record + AT_ALBUM_HASH, albumHash);
  Put32(record + AT_PICTURE, resume->picture);
  record[AT_INTERVAL] = (uint8_t)resume->interval;
  record[AT_SHUFFLE] = (uint8_t)(resume->shuffle != 0);
  Put32(record + AT_CHECKSUM, HashBytes(record, AT_CHECKSUM));
  return WriteSaveChanges(record, written, RECORD_SIZE) != 0;
}

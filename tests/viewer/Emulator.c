#include "Emulator.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <mgba-util/vfs.h>
#include <mgba/core/config.h>
#include <mgba/core/core.h>
#include <mgba/core/log.h>
#include <mgba/gba/interface.h>
#include <mgba/internal/arm/arm.h>
#include <mgba/internal/gba/gba.h>
#include <mgba/internal/gba/savedata.h>

struct Emulator {
  struct mCore* core;
  struct mCoreConfig options;  // the core keeps pointers into it: lives as long as the core
  uint32_t screen[EMULATOR_SCREEN_WIDTH * EMULATOR_SCREEN_HEIGHT];
  long frame;  // the frame running now, 1 for the first
  long* saveWriteFrames;
  size_t saveWrites, saveWritesCapacity;
  EmulatorDisplayTiming timing;
  long saveBudget;        // byte stores to save memory that still reach it; -1: all
  long saveBytesWritten;  // stores to save memory since the budget was set
};

enum {
  LINES_DRAWN = 160,
  LINES_PER_FRAME = 228,
  IO_DISPCNT = 0x00,
  IO_BLDCNT = 0x50,
  IO_BLDY_END = 0x56,
  DISPCNT_MODE = 0x7,
  DISPCNT_PAGE = 0x10,
  DISPCNT_FORCED_BLANK = 0x80,
  MODE3_ROW_BYTES = 240 * 2,
  MODE4_ROW_BYTES = 240,
  MODE4_PAGE_BYTES = 0xA000,
  VRAM_OFFSET_MASK = 0x1FFFF,
  OBJ_VRAM_OFFSET = 0x10000,
  OBJ_TILE_BYTES = 32,  // 8 x 8 pixels, 4 bits each
  OAM_ENTRIES = 128,
};

// The first row on the screen that shows a sprite tile, among the sprites shown; -1 when none
// shows it. Sprites of 4 bits a pixel with their tiles one after another, as the viewer's.
static int RowShowingTile(const struct GBA* gba, int tile) {
  static const int kSizes[3][4][2] = {{{8, 8}, {16, 16}, {32, 32}, {64, 64}},
                                      {{16, 8}, {32, 8}, {32, 16}, {64, 32}},
                                      {{8, 16}, {8, 32}, {16, 32}, {32, 64}}};
  int first = -1;
  for (int i = 0; i < OAM_ENTRIES; ++i) {
    const uint16_t a = gba->video.oam.raw[4 * i], b = gba->video.oam.raw[4 * i + 1], c = gba->video.oam.raw[4 * i + 2];
    if ((a & 0x0300) == 0x0200 || (a >> 14) == 3) continue;  // hidden, or no shape
    const int width = kSizes[a >> 14][b >> 14][0], height = kSizes[a >> 14][b >> 14][1];
    const int base = c & 0x3FF, tiles = width * height / 64;
    if (tile < base || tile >= base + tiles) continue;
    int row = (a & 0xFF) + (tile - base) / (width / 8) * 8;
    if (row >= 256 - 64) row -= 256;  // above the screen's top
    if (row < 0) row = 0;
    if (first < 0 || row < first) first = row;
  }
  return first;
}

// Every store the program makes goes through the core's store functions; ours look at it
// first. The core calls them with its CPU, so the emulators open are found by it.
enum { MAX_OPEN = 8 };
// A NULL slot is free. WatchStores fills a slot and EmulatorClose empties it.
static Emulator* openEmulators[MAX_OPEN];
static void (*coreStore8)(struct ARMCore*, uint32_t, int8_t, int*);
static void (*coreStore16)(struct ARMCore*, uint32_t, int16_t, int*);
static void (*coreStore32)(struct ARMCore*, uint32_t, int32_t, int*);

static Emulator* EmulatorOfCpu(const struct ARMCore* cpu) {
  for (int i = 0; i < MAX_OPEN; ++i)
    if (openEmulators[i] && ((struct GBA*)openEmulators[i]->core->board)->cpu == cpu) return openEmulators[i];
  return NULL;
}

// Frame numbers only rise, so comparing with the last entry is enough to drop repeats: stores in
// frames 7, 7 and 9 leave 7 and 9.
static void NoteSaveWrite(Emulator* emulator) {
  if (emulator->saveWrites > 0 && emulator->saveWriteFrames[emulator->saveWrites - 1] == emulator->frame) return;
  if (emulator->saveWrites == emulator->saveWritesCapacity) {
    const size_t capacity = emulator->saveWritesCapacity ? 2 * emulator->saveWritesCapacity : 64;
    // The result goes into its own variable because a failed realloc leaves the old block valid;
    // the list so far is then kept.
    long* grown = realloc(emulator->saveWriteFrames, capacity * sizeof *grown);
    if (!grown) return;
    emulator->saveWriteFrames = grown;
    emulator->saveWritesCapacity = capacity;
  }
  emulator->saveWriteFrames[emulator->saveWrites++] = emulator->frame;
}

// The row of the bitmap on the screen that a store into video memory reaches, or -1.
static int ShownRow(const struct GBA* gba, uint32_t address) {
  const uint16_t dispcnt = gba->memory.io[IO_DISPCNT >> 1];
  if (dispcnt & DISPCNT_FORCED_BLANK) return -1;
  const uint32_t offset = address & VRAM_OFFSET_MASK;
  if (offset >= OBJ_VRAM_OFFSET && (dispcnt & DISPCNT_MODE) >= 3)
    return RowShowingTile(gba, (int)((offset - OBJ_VRAM_OFFSET) / OBJ_TILE_BYTES));
  switch (dispcnt & DISPCNT_MODE) {
    case 3: return offset < (uint32_t)MODE3_ROW_BYTES * LINES_DRAWN ? (int)(offset / MODE3_ROW_BYTES) : -1;
    case 4: {
      const uint32_t page = dispcnt & DISPCNT_PAGE ? MODE4_PAGE_BYTES : 0;
      if (offset < page || offset >= page + (uint32_t)MODE4_ROW_BYTES * LINES_DRAWN) return -1;
      return (int)((offset - page) / MODE4_ROW_BYTES);
    }
    default: return -1;
  }
}

// Gives whether the store goes through: a store to save memory beyond the budget is dropped,
// as by a power cut or a cart without save memory.
// A change `lines` before the display reaches what it changed.
static void NoteLines(Emulator* emulator, int lines) {
  if (lines < emulator->timing.closestLines) emulator->timing.closestLines = lines;
  if (lines < emulator->timing.closestLinesOfAction) emulator->timing.closestLinesOfAction = lines;
}

// The first row a store to a sprite's attributes changes: where the sprite stands, or where
// the store puts it, whichever is higher; -1 when it is hidden before and after.
static int RowOfSpriteStore(const struct GBA* gba, uint32_t address, uint32_t value) {
  const uint32_t offset = address & 0x3FF;
  const uint16_t before = gba->video.oam.raw[(offset / 8) * 4];
  const uint16_t after = offset % 8 == 0 ? (uint16_t)value : before;
  int row = -1;
  for (int i = 0; i < 2; ++i) {
    const uint16_t attr0 = i == 0 ? before : after;
    if ((attr0 & 0x0300) == 0x0200) continue;  // hidden
    int top = attr0 & 0xFF;
    if (top >= 256 - 64) top = 0;  // above the top, it reaches into row 0
    if (row < 0 || top < row) row = top;
  }
  return row;
}

static bool ObserveStore(struct ARMCore* cpu, uint32_t address, uint32_t value) {
  Emulator* emulator = EmulatorOfCpu(cpu);
  if (!emulator) return true;
  const struct GBA* gba = emulator->core->board;
  const int line = gba->video.vcount;
  const bool drawing = line < LINES_DRAWN;
  // A change to the whole screen takes effect from its first row.
  const int linesToTop = drawing ? -line : LINES_PER_FRAME - line;
  switch (address >> BASE_OFFSET) {
    case REGION_CART_SRAM:
    case REGION_CART_SRAM_MIRROR:
      ++emulator->saveBytesWritten;
      if (emulator->saveBudget >= 0 && emulator->saveBytesWritten > emulator->saveBudget) return false;
      NoteSaveWrite(emulator);
      break;
    case REGION_IO: {
      const uint32_t offset = address & 0x3FF;
      if (offset <= IO_DISPCNT + 1 || (offset >= IO_BLDCNT && offset < IO_BLDY_END)) {
        if (drawing) ++emulator->timing.changesWhileDrawing;
        NoteLines(emulator, linesToTop);
      }
      break;
    }
    case REGION_PALETTE_RAM:
      if (drawing) ++emulator->timing.changesWhileDrawing;
      NoteLines(emulator, linesToTop);
      break;
    case REGION_OAM: {
      if (drawing) ++emulator->timing.changesWhileDrawing;
      const int row = RowOfSpriteStore(gba, address, value);
      if (row >= 0) NoteLines(emulator, drawing ? row - line : LINES_PER_FRAME - line + row);
      break;
    }
    case REGION_VRAM: {
      const int row = ShownRow(gba, address);
      if (row < 0) break;
      const int lines = drawing ? row - line : LINES_PER_FRAME - line + row;
      if (lines <= 0) ++emulator->timing.storesBehindTheDisplay;
      NoteLines(emulator, lines);
      break;
    }
    default: break;
  }
  return true;
}

static void Store8(struct ARMCore* cpu, uint32_t address, int8_t value, int* cycles) {
  if (ObserveStore(cpu, address, (uint8_t)value)) coreStore8(cpu, address, value, cycles);
}
static void Store16(struct ARMCore* cpu, uint32_t address, int16_t value, int* cycles) {
  if (ObserveStore(cpu, address, (uint16_t)value)) coreStore16(cpu, address, value, cycles);
}
static void Store32(struct ARMCore* cpu, uint32_t address, int32_t value, int* cycles) {
  if (ObserveStore(cpu, address, (uint32_t)value)) coreStore32(cpu, address, value, cycles);
}

// Called after reset, which sets the core's own store functions.
static void WatchStores(Emulator* emulator) {
  struct ARMCore* cpu = ((struct GBA*)emulator->core->board)->cpu;
  // Save the core's functions before replacing them. Doing this twice for one CPU without a reset
  // between would save the wrappers themselves, and each store would then call itself without end.
  coreStore8 = cpu->memory.store8;
  coreStore16 = cpu->memory.store16;
  coreStore32 = cpu->memory.store32;
  cpu->memory.store8 = Store8;
  cpu->memory.store16 = Store16;
  cpu->memory.store32 = Store32;
  for (int i = 0; i < MAX_OPEN; ++i)
    if (!openEmulators[i]) {
      openEmulators[i] = emulator;
      break;
    }
}

// The core logs through one process-wide logger: count the serious lines instead of printing.
static long warnings;

static void CountWarnings(struct mLogger* logger, int category, enum mLogLevel level, const char* format,
                          va_list args) {
  (void)logger;
  (void)category;
  (void)format;
  (void)args;
  // Levels are single bits, so one mask tests for all four.
  if (level & (mLOG_WARN | mLOG_ERROR | mLOG_FATAL | mLOG_GAME_ERROR)) ++warnings;
}

static struct mLogger quietLogger = {.log = CountWarnings, .filter = NULL};

Emulator* EmulatorOpen(const char* romPath, EmulatorLoad load) { return EmulatorOpenWithSave(romPath, load, NULL, 0); }

Emulator* EmulatorOpenWithSave(const char* romPath, EmulatorLoad load, const void* save, size_t size) {
  mLogSetDefaultLogger(&quietLogger);
  warnings = 0;
  struct VFile* rom = VFileOpen(romPath, O_RDONLY);
  if (!rom) return NULL;
  struct mCore* core = mCoreFindVF(rom);
  if (!core || core->platform(core) != mPLATFORM_GBA || !core->init(core)) {
    rom->close(rom);
    return NULL;
  }
  Emulator* emulator = calloc(1, sizeof *emulator);
  emulator->core = core;
  emulator->saveBudget = -1;

  mCoreInitConfig(core, NULL);
  mCoreConfigInit(&emulator->options, NULL);
  mCoreConfigSetIntValue(&emulator->options, "useBios", 0);  // the built-in BIOS, never a user's file
  mCoreLoadForeignConfig(core, &emulator->options);

  core->setVideoBuffer(core, emulator->screen, EMULATOR_SCREEN_WIDTH);
  // The core's own loader guesses multiboot for small images; GBALoadROM takes a cartridge.
  const bool loaded =
      load == EMULATOR_LOAD_CARTRIDGE ? GBALoadROM((struct GBA*)core->board, rom) : core->loadROM(core, rom);
  if (!loaded) {
    rom->close(rom);
    EmulatorClose(emulator);
    return NULL;
  }
  if (save) {
    // A copy in memory: the test's bytes stay as they are, and no file is written.
    struct VFile* saveFile = VFileMemChunk(save, size);
    if (!saveFile || !core->loadSave(core, saveFile)) {
      if (saveFile) saveFile->close(saveFile);
      EmulatorClose(emulator);
      return NULL;
    }
  }
  core->reset(core);
  EmulatorResetDisplayTiming(emulator);
  WatchStores(emulator);
  return emulator;
}

void EmulatorClose(Emulator* emulator) {
  if (!emulator) return;
  for (int i = 0; i < MAX_OPEN; ++i)
    if (openEmulators[i] == emulator) openEmulators[i] = NULL;
  free(emulator->saveWriteFrames);
  // The config lies inside the core, so it is released before deinit, which frees the core.
  mCoreConfigDeinit(&emulator->core->config);
  mCoreConfigDeinit(&emulator->options);
  emulator->core->deinit(emulator->core);
  free(emulator);
}

void EmulatorSetKeys(Emulator* emulator, uint32_t keys) { emulator->core->setKeys(emulator->core, keys); }

void EmulatorRunFrames(Emulator* emulator, int frames) {
  for (int i = 0; i < frames; ++i) {
    // Counted before the frame runs, so that stores made during it carry its own number.
    ++emulator->frame;
    emulator->core->runFrame(emulator->core);
  }
}

long EmulatorFrames(const Emulator* emulator) { return emulator->frame; }

size_t EmulatorSaveData(const Emulator* emulator, uint8_t* bytes, size_t capacity) {
  struct GBA* gba = emulator->core->board;
  struct VFile* copy = VFileMemChunk(NULL, 0);
  if (!copy) return 0;
  size_t size = 0;
  if (GBASavedataClone(&gba->memory.savedata, copy)) {
    size = (size_t)copy->size(copy);
    // Cloning leaves the position at the end of what it wrote; reading must start from the front.
    copy->seek(copy, 0, SEEK_SET);
    copy->read(copy, bytes, size < capacity ? size : capacity);
  }
  copy->close(copy);
  // The full size even when capacity is smaller: a 32768-byte save read into 100 bytes fills 100
  // and returns 32768.
  return size;
}

const uint32_t* EmulatorScreen(const Emulator* emulator) { return emulator->screen; }

void EmulatorGameTitle(const Emulator* emulator, char title[16]) {
  // The core need not end the text itself; the zeros behind it do.
  memset(title, 0, 16);
  emulator->core->getGameTitle(emulator->core, title);
}

void EmulatorGameCode(const Emulator* emulator, char code[16]) {
  memset(code, 0, 16);
  emulator->core->getGameCode(emulator->core, code);
}

bool EmulatorLooksLikeMultiboot(const char* romPath) {
  struct VFile* rom = VFileOpen(romPath, O_RDONLY);
  if (!rom) return false;
  const bool multiboot = GBAIsMB(rom);
  rom->close(rom);
  return multiboot;
}

long EmulatorWarnings(const Emulator* emulator) {
  (void)emulator;
  // Read it before another emulator is opened, which sets the count back to 0.
  return warnings;
}

uint16_t EmulatorRead16(const Emulator* emulator, uint32_t address) {
  return (uint16_t)emulator->core->busRead16(emulator->core, address);
}

size_t EmulatorSaveWriteFrames(const Emulator* emulator, long* frames, size_t capacity) {
  for (size_t i = 0; i < emulator->saveWrites && i < capacity; ++i) frames[i] = emulator->saveWriteFrames[i];
  // The total, not the number copied, so a caller can tell when its array was too small.
  return emulator->saveWrites;
}

EmulatorDisplayTiming EmulatorGetDisplayTiming(const Emulator* emulator) { return emulator->timing; }

void EmulatorResetDisplayTiming(Emulator* emulator) {
  const EmulatorDisplayTiming none = {0, 0, INT_MAX, INT_MAX};
  emulator->timing = none;
}

void EmulatorBeginAction(Emulator* emulator) { emulator->timing.closestLinesOfAction = INT_MAX; }

void EmulatorSetSaveWriteBudget(Emulator* emulator, long bytes) {
  emulator->saveBudget = bytes;
  emulator->saveBytesWritten = 0;
}

long EmulatorSaveBytesWritten(const Emulator* emulator) { return emulator->saveBytesWritten; }

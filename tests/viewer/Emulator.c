#include "Emulator.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>

#include <mgba-util/vfs.h>
#include <mgba/core/config.h>
#include <mgba/core/core.h>
#include <mgba/core/log.h>
#include <mgba/gba/interface.h>
#include <mgba/internal/gba/gba.h>
#include <mgba/internal/gba/savedata.h>

struct Emulator {
  struct mCore* core;
  struct mCoreConfig options;  // the core keeps pointers into it: lives as long as the core
  uint32_t screen[EMULATOR_SCREEN_WIDTH * EMULATOR_SCREEN_HEIGHT];
};

// The core logs through one process-wide logger: count the serious lines instead of printing.
static long warnings;

static void CountWarnings(struct mLogger* logger, int category, enum mLogLevel level, const char* format,
                          va_list args) {
  (void)logger;
  (void)category;
  (void)format;
  (void)args;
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
  return emulator;
}

void EmulatorClose(Emulator* emulator) {
  if (!emulator) return;
  mCoreConfigDeinit(&emulator->core->config);
  mCoreConfigDeinit(&emulator->options);
  emulator->core->deinit(emulator->core);
  free(emulator);
}

void EmulatorSetKeys(Emulator* emulator, uint32_t keys) { emulator->core->setKeys(emulator->core, keys); }

void EmulatorRunFrames(Emulator* emulator, int frames) {
  for (int i = 0; i < frames; ++i) emulator->core->runFrame(emulator->core);
}

size_t EmulatorSaveData(const Emulator* emulator, uint8_t* bytes, size_t capacity) {
  struct GBA* gba = emulator->core->board;
  struct VFile* copy = VFileMemChunk(NULL, 0);
  if (!copy) return 0;
  size_t size = 0;
  if (GBASavedataClone(&gba->memory.savedata, copy)) {
    size = (size_t)copy->size(copy);
    copy->seek(copy, 0, SEEK_SET);
    copy->read(copy, bytes, size < capacity ? size : capacity);
  }
  copy->close(copy);
  return size;
}

const uint32_t* EmulatorScreen(const Emulator* emulator) { return emulator->screen; }

void EmulatorGameTitle(const Emulator* emulator, char title[16]) {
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
  return warnings;
}

// A Game Boy Advance emulator (Debian's libmgba) with no display, for tests: load a ROM,
// hold keys, run frames, read the screen.
#ifndef TESTS_VIEWER_EMULATOR_H
#define TESTS_VIEWER_EMULATOR_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { EMULATOR_SCREEN_WIDTH = 240, EMULATOR_SCREEN_HEIGHT = 160 };

// Keys as the handheld numbers them (bit n = key n).
enum {
  EMULATOR_KEY_A = 1 << 0,
  EMULATOR_KEY_B = 1 << 1,
  EMULATOR_KEY_SELECT = 1 << 2,
  EMULATOR_KEY_START = 1 << 3,
  EMULATOR_KEY_RIGHT = 1 << 4,
  EMULATOR_KEY_LEFT = 1 << 5,
  EMULATOR_KEY_UP = 1 << 6,
  EMULATOR_KEY_DOWN = 1 << 7,
  EMULATOR_KEY_R = 1 << 8,
  EMULATOR_KEY_L = 1 << 9,
};

typedef enum EmulatorLoad {
  EMULATOR_LOAD_CARTRIDGE,        // always as a cartridge image
  EMULATOR_LOAD_AS_FRONTENDS_DO,  // the core's own guess between cartridge and multiboot
} EmulatorLoad;

typedef struct Emulator Emulator;

// Starts the ROM with the emulator's built-in BIOS; NULL when it is not a ROM the core takes.
Emulator* EmulatorOpen(const char* romPath, EmulatorLoad load);
// The same with the cartridge's save memory holding the given bytes, as after an earlier run.
Emulator* EmulatorOpenWithSave(const char* romPath, EmulatorLoad load, const void* save, size_t size);

// The cartridge's save memory as the program left it, into bytes (up to capacity); gives its
// size, 0 when the program never used it.
size_t EmulatorSaveData(const Emulator* emulator, uint8_t* bytes, size_t capacity);
void EmulatorClose(Emulator* emulator);

void EmulatorSetKeys(Emulator* emulator, uint32_t keys);
void EmulatorRunFrames(Emulator* emulator, int frames);
// Frames run since the start.
long EmulatorFrames(const Emulator* emulator);

// The last frame: 240 x 160 pixels, red in bits 0-7, green 8-15, blue 16-23 (bits 24-31 unused).
const uint32_t* EmulatorScreen(const Emulator* emulator);

// The title and game code the core read from the cartridge header.
void EmulatorGameTitle(const Emulator* emulator, char title[16]);
void EmulatorGameCode(const Emulator* emulator, char code[16]);

// Whether the core would run the file as a multiboot image rather than a cartridge.
bool EmulatorLooksLikeMultiboot(const char* romPath);

// Lines the core logged at warning level or above since the start (a crashed program logs many).
long EmulatorWarnings(const Emulator* emulator);

// A 16-bit value as the program would read it at address (an I/O register, memory).
uint16_t EmulatorRead16(const Emulator* emulator, uint32_t address);

// The frames (counted from the start, the first being 1) in which the program stored to the
// cartridge's save memory, one entry per frame however many bytes it wrote, up to capacity;
// gives how many there were.
size_t EmulatorSaveWriteFrames(const Emulator* emulator, long* frames, size_t capacity);

// From now on only the next `bytes` stores to save memory reach it, the rest are dropped (a
// power cut in the middle of a write, or with 0 a cart whose save memory keeps nothing); -1
// lets all through. Starts counting the stores again.
void EmulatorSetSaveWriteBudget(Emulator* emulator, long bytes);
// Stores to save memory (one a byte) since the budget was last set, dropped ones included.
long EmulatorSaveBytesWritten(const Emulator* emulator);

// How the program's screen changes met the display's drawing, since the last reset.
typedef struct EmulatorDisplayTiming {
  // Stores to the display mode, blending or brightness registers, the palettes or the sprite
  // attributes while the display draws lines 0-159.
  long changesWhileDrawing;
  // Stores into the bitmap on the screen, to a row the display has already drawn (or is
  // drawing) in that frame: the frame shows it half changed.
  long storesBehindTheDisplay;
  // Of the changes to what the screen shows, the fewest lines the display still had to go
  // before reaching what changed (counting through vertical blank): the stored row of the
  // bitmap on the screen, the top row of a shown sprite whose tile was stored, the top row of
  // a sprite whose attributes were stored, the first row for the mode, blending, brightness
  // and palettes; INT_MAX when none.
  int closestLines;
  // The same since EmulatorBeginAction.
  int closestLinesOfAction;
} EmulatorDisplayTiming;

EmulatorDisplayTiming EmulatorGetDisplayTiming(const Emulator* emulator);
void EmulatorResetDisplayTiming(Emulator* emulator);
void EmulatorBeginAction(Emulator* emulator);

#ifdef __cplusplus
}
#endif

#endif

// Writes the screens Debian's libmgba shows for an album, for the page's emulator to be
// compared with: the sheet once the album has started, the picture after A, the next picture
// after Right.
//   EmulatorScreens ALBUM.gba OUT_PREFIX
//     ->  OUT_PREFIX-sheet.rgb, OUT_PREFIX-picture.rgb, OUT_PREFIX-next.rgb
// Each file is 240 x 160 pixels of red, green and blue bytes, top row first.
#include <stdio.h>
#include <stdlib.h>

#include "Emulator.h"

enum { kStartFrames = 180, kSettleFrames = 60 };

static int WriteScreen(const Emulator* emulator, const char* prefix, const char* name) {
  char path[4096];
  snprintf(path, sizeof path, "%s-%s.rgb", prefix, name);
  FILE* file = fopen(path, "wb");
  if (!file) {
    perror(path);
    return 0;
  }
  const uint32_t* screen = EmulatorScreen(emulator);
  for (int i = 0; i < EMULATOR_SCREEN_WIDTH * EMULATOR_SCREEN_HEIGHT; ++i) {
    const unsigned char rgb[3] = {(unsigned char)(screen[i] & 0xFF), (unsigned char)((screen[i] >> 8) & 0xFF),
                                  (unsigned char)((screen[i] >> 16) & 0xFF)};
    fwrite(rgb, 1, sizeof rgb, file);
  }
  return fclose(file) == 0;
}

static void Press(Emulator* emulator, uint32_t keys) {
  EmulatorSetKeys(emulator, keys);
  EmulatorRunFrames(emulator, 4);
  EmulatorSetKeys(emulator, 0);
  EmulatorRunFrames(emulator, kSettleFrames);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s ALBUM.gba OUT_PREFIX\n", argv[0]);
    return 2;
  }
  Emulator* emulator = EmulatorOpen(argv[1], EMULATOR_LOAD_CARTRIDGE);
  if (!emulator) {
    fprintf(stderr, "%s: the emulator did not take it\n", argv[1]);
    return 1;
  }
  EmulatorRunFrames(emulator, kStartFrames);
  int ok = WriteScreen(emulator, argv[2], "sheet");
  Press(emulator, EMULATOR_KEY_A);
  ok = ok && WriteScreen(emulator, argv[2], "picture");
  Press(emulator, EMULATOR_KEY_RIGHT);
  ok = ok && WriteScreen(emulator, argv[2], "next");
  EmulatorClose(emulator);
  return ok ? 0 : 1;
}

// viewer-header IN OUT: copies the linked viewer image and writes its header's complement
// byte, which the handheld checks before it starts a cartridge.
#include <stdio.h>
#include <stdlib.h>

enum {
  HEADER_SIZE = 0xC0,
  CHECKED_FIRST = 0xA0,  // title, game code, maker code, fixed value, ...
  CHECKED_LAST = 0xBC,   // ... up to the software version
  COMPLEMENT_AT = 0xBD,
  FIXED_AT = 0xB2,
  FIXED_VALUE = 0x96,
  COMPLEMENT_BIAS = 0x19,
};

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: viewer-header IN OUT\n");
    return 2;
  }
  FILE* in = fopen(argv[1], "rb");
  if (!in) {
    perror(argv[1]);
    return 1;
  }
  unsigned char* image = NULL;
  size_t size = 0;
  for (;;) {
    unsigned char* grown = realloc(image, size + 65536);
    if (!grown) {
      fprintf(stderr, "viewer-header: out of memory\n");
      return 1;
    }
    image = grown;
    const size_t got = fread(image + size, 1, 65536, in);
    size += got;
    if (got < 65536) break;
  }
  const int readError = ferror(in);
  fclose(in);
  if (readError || size < HEADER_SIZE || image[FIXED_AT] != FIXED_VALUE) {
    fprintf(stderr, "viewer-header: %s is not a cartridge image with a header\n", argv[1]);
    return 1;
  }

  unsigned complement = 0;
  for (int i = CHECKED_FIRST; i <= CHECKED_LAST; ++i) complement -= image[i];
  image[COMPLEMENT_AT] = (unsigned char)((complement - COMPLEMENT_BIAS) & 0xFFu);

  FILE* out = fopen(argv[2], "wb");
  if (!out || fwrite(image, 1, size, out) != size || fclose(out) != 0) {
    perror(argv[2]);
    return 1;
  }
  free(image);
  return 0;
}

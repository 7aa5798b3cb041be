// viewer-header IN OUT: copies the linked viewer image, writes its header's complement byte,
// which the handheld checks before it starts a cartridge, and appends the trailer that lets the
// builder tell a whole viewer.bin from a cut or damaged copy: the file's length (trailer
// included), the CRC-32 of the bytes before the trailer, and "ZvkV". The image is first padded
// with zeros to a multiple of 4, so the trailer's words are aligned.
#include <stdio.h>
#include <stdlib.h>
#include <zlib.h>

#include "formats/LittleEndian.h"

enum {
  HEADER_SIZE = 0xC0,
  CHECKED_FIRST = 0xA0,  // title, game code, maker code, fixed value, ...
  CHECKED_LAST = 0xBC,   // ... up to the software version
  COMPLEMENT_AT = 0xBD,
  FIXED_AT = 0xB2,
  FIXED_VALUE = 0x96,
  COMPLEMENT_BIAS = 0x19,
  TRAILER_SIZE = 12,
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
    // Room for the next read, the alignment and the trailer.
    unsigned char* grown = realloc(image, size + 65536 + 3 + TRAILER_SIZE);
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

  while (size % 4 != 0) image[size++] = 0;
  const unsigned long crc = crc32(crc32(0L, Z_NULL, 0), image, (uInt)size);
  WriteLittleEndian32(image + size, (uint32_t)(size + TRAILER_SIZE));
  WriteLittleEndian32(image + size + 4, (uint32_t)crc);
  image[size + 8] = 'Z';
  image[size + 9] = 'v';
  image[size + 10] = 'k';
  image[size + 11] = 'V';
  size += TRAILER_SIZE;

  FILE* out = fopen(argv[2], "wb");
  if (!out || fwrite(image, 1, size, out) != size || fclose(out) != 0) {
    perror(argv[2]);
    return 1;
  }
  free(image);
  return 0;
}

// Where to pick up at the next power-on, kept in the cartridge's battery-backed save memory:
// the last picture shown, the slideshow's interval and shuffle, the brightness, for one album.
#ifndef VIEWER_RESUME_H
#define VIEWER_RESUME_H

#include <stdint.h>

#include "Album.h"
#include "Canvas.h"

#define RESUME_NO_PICTURE 0xFFFFFFFFu

typedef struct Resume {
  uint32_t picture;   // 0-based; RESUME_NO_PICTURE when none was shown in this album
  uint32_t interval;  // an index into the slideshow's intervals
  int shuffle;
  uint32_t brightness;  // 0: as built, then each step brighter
} Resume;

typedef struct ResumeLimits {
  uint32_t intervals;
  uint32_t defaultInterval;
  uint32_t brightnessLevels;
} ResumeLimits;

// What the newest whole copy in save memory holds, if one is whole and in range; otherwise
// the defaults. The picture only for the album it was saved in: the same count and identity
// (the CRC its trailer carries, or for an album without one a hash of its first record).
Resume LoadResume(const Album* album, const ResumeLimits* limits);

// Writes the record into the older copy (only the bytes that changed); gives whether anything
// was written.
int SaveResume(const Album* album, const Resume* resume);

// Whether save memory keeps a byte written to it (which is put back as it was). From internal
// RAM, as every access to save memory.
FAST_CODE int SaveMemoryKeepsBytes(void);

#endif

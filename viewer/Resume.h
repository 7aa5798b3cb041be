// Where to pick up at the next power-on, kept in the cartridge's battery-backed save memory:
// the last picture shown, the slideshow's interval and shuffle, for one album.
#ifndef VIEWER_RESUME_H
#define VIEWER_RESUME_H

#include <stdint.h>

#include "Album.h"

#define RESUME_NO_PICTURE 0xFFFFFFFFu

typedef struct Resume {
  uint32_t picture;   // 0-based; RESUME_NO_PICTURE when none was shown in this album
  uint32_t interval;  // an index into the slideshow's intervals
  int shuffle;
} Resume;

// What save memory holds, if it is our record, whole and in range; otherwise the defaults.
// The album's identity is its count and a hash of its first picture record.
Resume LoadResume(const Album* album, uint32_t intervals, uint32_t defaultInterval);

// Writes the record (only the bytes that changed); gives whether anything was written.
int SaveResume(const Album* album, const Resume* resume);

#endif

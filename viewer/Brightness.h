// Pictures brighter than built, for screens darker than the one the album was made for: each
// 5-bit channel of the palette through a gamma curve, level 0 leaving it as built.
#ifndef VIEWER_BRIGHTNESS_H
#define VIEWER_BRIGHTNESS_H

#include <stdint.h>

#include "Canvas.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { BRIGHTNESS_LEVELS = 4 };  // as built, then three steps brighter

// A 15-bit colour at a level.
uint16_t BrightenColour(uint16_t colour, uint32_t level);
// `count` colours from source at a level, into target.
FAST_CODE void BrightenPalette(uint16_t* target, const uint16_t* source, uint32_t count, uint32_t level);

#ifdef __cplusplus
}
#endif

#endif

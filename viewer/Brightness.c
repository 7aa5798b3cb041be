/*
 * Brightens 15-bit colours by looking up each 5-bit channel in the curve of the chosen level,
 * singly or for a whole palette; a level outside the table uses curve 0, which changes no channel.
 */
#include "Brightness.h"

// round(31 * (c / 31) ^ (1 / g)) with g = 1, 1.3, 1.6, 1.9: dark tones gain most, white stays.
static const uint8_t kCurves[BRIGHTNESS_LEVELS][32] = {
    {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},
    {0,  2,  4,  5,  6,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
     19, 20, 20, 21, 22, 23, 24, 25, 25, 26, 27, 28, 29, 29, 30, 31},
    {0,  4,  6,  7,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
     21, 21, 22, 23, 24, 24, 25, 26, 26, 27, 28, 28, 29, 30, 30, 31},
    {0,  5,  7,  9,  11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 20, 21,
     22, 23, 23, 24, 25, 25, 26, 26, 27, 28, 28, 29, 29, 30, 30, 31},
};

uint16_t BrightenColour(uint16_t colour, uint32_t level) {
  const uint8_t* curve = kCurves[level < BRIGHTNESS_LEVELS ? level : 0];
  // At level 1, 0x0421 (1 in each channel) becomes 0x0842 (2 in each). Bit 15 is dropped.
  return (uint16_t)(curve[colour & 31] | curve[(colour >> 5) & 31] << 5 | curve[(colour >> 10) & 31] << 10);
}

FAST_CODE void BrightenPalette(uint16_t* target, const uint16_t* source, uint32_t count, uint32_t level) {
  const uint8_t* curve = kCurves[level < BRIGHTNESS_LEVELS ? level : 0];
  for (uint32_t i = 0; i < count; ++i) {
    // Each colour is read before its slot is written, so target may be source itself.
    const uint32_t colour = source[i];
    target[i] = (uint16_t)(curve[colour & 31] | curve[(colour >> 5) & 31] << 5 | curve[(colour >> 10) & 31] << 10);
  }
}

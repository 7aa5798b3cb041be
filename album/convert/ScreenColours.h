// Choosing the screen's colours for a quantized picture: the palette rule, the mapping of each
// pixel to a palette entry, error diffusion and the curve for the unlit screen.
#pragma once

#include <FreeImage.h>

#include <cstdint>

#include "album/convert/ConversionSettings.h"
#include "album/format/AlbumLayout.h"

namespace album {

// The 5-bit channel whose screen value lies nearest to v.
constexpr std::uint8_t RoundChannel(std::uint8_t v) { return static_cast<std::uint8_t>((v * 31 + 127) / 255); }

// Applies v' = v^(2.2/2.7) to every channel of a 24-bit bitmap in place.
void BrightenForUnlitScreen(FIBITMAP* picture);

// Writes a record (palette and indices) for a 240x160 picture. `colours` is the 24-bit picture
// and `quantized` its 8-bit palette version. With the classic rule and no dithering this is
// exactly the quantizer's palette cut to 15 bits and its own indices.
void EncodeScreenRecord(FIBITMAP* colours, FIBITMAP* quantized, const ConversionSettings& settings,
                        std::uint8_t* record);

}  // namespace album

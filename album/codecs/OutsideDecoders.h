// The decoders outside FreeImage, each of its own library: libheif for HEIC (and other HEIF)
// and AVIF, libjxl for JPEG XL, found by the formats' entries in the table of formats
// (PictureFormats.h). Their pictures come out as FreeImage's do: upright, 8 bits a channel, in
// sRGB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "album/picture/DecodedPicture.h"
#include "album/picture/PictureHeader.h"

namespace album {

// Starts what these decoders read from files at first use, so that it is done before the
// reader is confined.
void StartOutsideDecoders();

// The header of a file in one of these formats, read from its start (no pixels); empty when
// the file is in none of them.
[[nodiscard]] std::optional<PictureHeader> ReadOutsideHeader(std::FILE* file);

// Decodes the first (primary) picture of a file in one of these formats (the one its start says
// now), upright and in sRGB, as 24 bits or 32 with alpha. A picture over kLargePictureSide is
// refused before decoding unless allowLarge. threads: how many threads the decoder may use
// within the picture.
[[nodiscard]] DecodedPicture DecodeOutsidePicture(std::FILE* file, bool allowLarge, unsigned threads);

// "HEIC: cannot be read on this machine (no HEVC decoder)".
std::string CannotReadHere(std::int32_t format, const std::string& reason);

// For the decoders: decoded rows of interleaved R, G, B (and A) samples of 8 or 16 bits (in
// native byte order, maxValue at most 65535) as a FreeImage bitmap of 24 or 32 bits, each sample
// scaled to 8 bits with rounding. Null when memory runs out.
[[nodiscard]] FreeImageBitmap BitmapFromRows(const std::uint8_t* pixels, std::size_t stride, std::int32_t width,
                                             std::int32_t height, bool alpha, bool sixteenBits, std::uint32_t maxValue);

// For the decoders: a picture's pixels in sRGB by its profile; a profile that cannot be used is
// left with a note in decoded.notes.
void BringToSrgb(DecodedPicture& decoded, std::span<const std::uint8_t> profile);

// The whole of an open file, from its start (empty when it cannot be read).
std::optional<std::string> ReadWholeFile(std::FILE* file);

}  // namespace album

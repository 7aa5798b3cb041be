// JPEG XL through libjxl.
#pragma once

#include <jxl/color_encoding.h>

#include <cstdint>
#include <cstdio>
#include <span>

#include "album/picture/DecodedPicture.h"
#include "album/picture/PictureHeader.h"

namespace album {

// sRGB by its names, which is all the decoder reads of a named colour space: what it is asked to
// give where it chooses the colours. Written out, as libjxl's own function for it is part of its
// encoder, which the web engine is built without.
inline constexpr JxlColorEncoding kJxlSrgb{.color_space = JXL_COLOR_SPACE_RGB,
                                           .white_point = JXL_WHITE_POINT_D65,
                                           .white_point_xy = {},
                                           .primaries = JXL_PRIMARIES_SRGB,
                                           .primaries_red_xy = {},
                                           .primaries_green_xy = {},
                                           .primaries_blue_xy = {},
                                           .transfer_function = JXL_TRANSFER_FUNCTION_SRGB,
                                           .gamma = 0,
                                           .rendering_intent = JXL_RENDERING_INTENT_RELATIVE};

// True when the file's start is a JPEG XL codestream or container.
bool IsJxlStart(std::span<const std::uint8_t> start);

// Size (after the stored orientation) and alpha, from the basic header alone.
[[nodiscard]] PictureHeader ReadJxlHeader(std::FILE* file);

// The first frame, turned by the stored orientation.
[[nodiscard]] DecodedPicture DecodeJxl(std::FILE* file, bool allowLarge, unsigned threads);

}  // namespace album

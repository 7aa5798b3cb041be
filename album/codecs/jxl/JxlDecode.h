// JPEG XL through libjxl.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "album/picture/DecodedPicture.h"
#include "album/picture/PictureHeader.h"

namespace album {

// True when the file's start is a JPEG XL codestream or container.
bool IsJxlStart(std::span<const std::uint8_t> start);

// Size (after the stored orientation) and alpha, from the basic header alone.
[[nodiscard]] PictureHeader ReadJxlHeader(std::FILE* file);

// The first frame, turned by the stored orientation.
[[nodiscard]] DecodedPicture DecodeJxl(std::FILE* file, bool allowLarge, unsigned threads);

}  // namespace album

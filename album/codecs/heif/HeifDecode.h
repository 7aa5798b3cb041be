// HEIC and AVIF (the two kinds of HEIF pictures) through libheif.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

#include "album/picture/DecodedPicture.h"
#include "album/picture/PictureHeader.h"

namespace album {

// libheif's start (plugins and the like, read at first use), done once.
void StartLibheif();

// kHeicFormat or kAvifFormat when the file's start (its 'ftyp' box) names a HEIF picture.
std::optional<std::int32_t> HeifFormatOf(std::span<const std::uint8_t> start);

// Size, alpha and whether this machine can decode it, from the boxes alone.
[[nodiscard]] PictureHeader ReadHeifHeader(std::FILE* file, std::int32_t format);

// The primary picture, with the file's rotation, mirror and crop applied.
[[nodiscard]] DecodedPicture DecodeHeif(std::FILE* file, std::int32_t format, bool allowLarge, unsigned threads);

}  // namespace album

// What a picture file is and how large, as its header says, and the limits a picture's size is
// held to before its pixels are decoded.
#pragma once

#include <cstdint>
#include <string>

#include "album/picture/PictureFileStatus.h"

namespace album {

// A picture wider or higher than this is taken only when the person allowed it.
inline constexpr std::int32_t kLargePictureSide = 8192;

// Allowed or not, no picture of more pixels than this is decoded or converted: 2^29, so a
// 32768 x 16384 panorama still decodes.
inline constexpr std::int64_t kMostDecodedPixels = std::int64_t{1} << 29;

inline bool IsLargePicture(std::int32_t width, std::int32_t height) {
  return width > kLargePictureSide || height > kLargePictureSide;
}

struct PictureHeader {
  PictureFileStatus status = PictureFileStatus::NotARegularFile;
  std::int32_t format = -1;  // an id of the table of formats (PictureFormats.h)
  std::int32_t width = 0;    // as seen: after the Exif orientation
  std::int32_t height = 0;
  std::int32_t bpp = 0;  // as the full decode will give it
  // Why it was not read, for a person: what failed (ReaderFailed, OutOfResources, ReaderMissing),
  // "HEIC: cannot be read on this machine (...)" (NotReadableHere).
  std::string reason;
  std::string damage;  // Unreadable HEIC or AVIF: what is damaged
};

}  // namespace album

// A JPEG's size and Exif orientation read from its markers alone. libjpeg reads a whole
// progressive file when it starts, even when only the header is wanted; the frame marker
// says the size without that.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "album/picture/ClaimedSize.h"

namespace album {

struct JpegHeader {
  std::int32_t width = 0;  // as stored
  std::int32_t height = 0;
  int components = 0;   // 1 grey, 3 colour, 4 CMYK
  int orientation = 1;  // Exif orientation, 1..8; 1 when absent or unknown

  // Orientations 5..8 store the picture turned a quarter: its upright width is the stored height.
  bool Turned() const { return orientation >= 5 && orientation <= 8; }
  std::int32_t UprightWidth() const { return Turned() ? height : width; }
  std::int32_t UprightHeight() const { return Turned() ? width : height; }
};

// Reads from the file's current position (the start of the JPEG). Empty when no frame
// marker comes before the scan.
std::optional<JpegHeader> ReadJpegHeader(std::FILE* file);

// The size as seen (upright by the orientation) and the depth the decoder gives, read from the
// file's start.
std::optional<ClaimedSize> ReadJpegSize(std::FILE* file);

}  // namespace album

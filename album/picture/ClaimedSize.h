// The size a picture file claims, read from its first bytes by our own code, for the formats
// whose FreeImage reader cannot stop after the header: the reader would first allocate (and
// fill) whatever the header claims, 65535 x 65535 from a file of a few hundred bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

namespace album {

struct ClaimedSize {
  std::int32_t width = 0, height = 0, bpp = 0;
};

// The claimed size of a GIF, DDS, IFF, WBMP or SGI file, read from the file's start. Empty
// for a header that cannot be read.
std::optional<ClaimedSize> ReadGifSize(std::FILE* file);
std::optional<ClaimedSize> ReadDdsSize(std::FILE* file);
std::optional<ClaimedSize> ReadIffSize(std::FILE* file);
std::optional<ClaimedSize> ReadWbmpSize(std::FILE* file);
std::optional<ClaimedSize> ReadSgiSize(std::FILE* file);

// The size of a PNG of 8 bits a channel, grey, palette, RGB or RGBA, without a transparency
// chunk: the common kinds, whose bits a pixel as decoded are plain from the header. Empty for
// any other PNG (the reader process reads its header) or a header that cannot be read.
std::optional<ClaimedSize> ReadPlainPngSize(std::FILE* file);

}  // namespace album

// Turning an album's records and thumbnails back into ordinary pictures.
#pragma once

#include <cstdint>

#include "album/base/FreeImageBitmap.h"
#include "album/format/AlbumLayout.h"
#include "album/format/AlbumReader.h"

namespace album {

// A picture record as a 24-bit 240x160 picture, its palette applied.
FreeImageBitmap RecordToBitmap(const std::uint8_t* record);

// An album's thumbnail area as one 24-bit picture, 240 wide and 37 rows a strip, read row by
// row. Null when the picture cannot be made (no memory for it) or the rows cannot be read.
FreeImageBitmap ThumbnailsToBitmap(AlbumContentReader& album);

}  // namespace album

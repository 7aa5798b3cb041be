// One decoded picture into a picture record (palette + 240x160 indices) and a 58x37 thumbnail.
#pragma once

#include <FreeImage.h>

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>

#include "album/base/FreeImageBitmap.h"
#include "album/convert/ConversionObserver.h"
#include "album/convert/ConversionSettings.h"
#include "album/convert/ScreenShape.h"
#include "album/format/AlbumLayout.h"

namespace album {

using PictureRecord = std::array<std::uint8_t, kRecordSize>;

struct ConvertedPicture {
  PictureRecord record{};
  FreeImageBitmap thumbnail;  // 58x37, 16 bits in FreeImage's 5-5-5 layout
};

// The whole pipeline, kept in memory, as the observer's settings say. Empty when a step yields
// no image. threads: how many threads the rescales may share out their rows to (for a picture
// converted on its own).
std::optional<ConvertedPicture> ConvertPictureToRecord(FIBITMAP* source, ConversionObserver& observer,
                                                       unsigned threads = 1);

// The 24-bit 240x160 picture a record stands for: upright, shaped as the settings say, before
// any step on its colours. Null when a step yields no image.
FreeImageBitmap MakeScreenPicture(FIBITMAP* source, const ConversionSettings& settings, bool autoRotate,
                                  unsigned threads = 1);

// The pipeline writing its record at the stream's position. Null (and nothing written) when a
// step yields no image.
FreeImageBitmap ConvertPicture(FIBITMAP* source, std::ostream& out, ConversionObserver& observer);

// Copies a 5-5-5 thumbnail into slot i of a thumbnail area, as GBA colours.
void PlaceThumbnail(FIBITMAP* thumbnail, std::uint8_t* area, std::int64_t slot);

}  // namespace album

// One decoded picture into a picture record (palette + 240x160 indices) and a 58x37 thumbnail.
#pragma once

#include <FreeImage.h>

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>

#include "AlbumLayout.h"
#include "BuildProgress.h"
#include "FreeImageBitmap.h"

namespace album {

using PictureRecord = std::array<std::uint8_t, kRecordSize>;

struct ConvertedPicture {
  PictureRecord record{};
  FreeImageBitmap thumbnail;  // 58x37, 16 bits in FreeImage's 5-5-5 layout
};

// The whole pipeline, kept in memory. Empty when a step yields no image. threads: how many
// threads the rescales may share out their rows to (for a picture converted on its own).
std::optional<ConvertedPicture> ConvertPictureToRecord(FIBITMAP* source, ConversionObserver& observer,
                                                       unsigned threads = 1);

// The pipeline writing its record at the stream's position. Null (and nothing written) when a
// step yields no image.
FreeImageBitmap ConvertPicture(FIBITMAP* source, std::ostream& out, ConversionObserver& observer);

// An 8-bit 240x160 image as a picture record.
void EncodePictureRecord(FIBITMAP* screen, PictureRecord& record);
void WritePictureRecord(FIBITMAP* screen, std::ostream& out);

// Copies a 5-5-5 thumbnail into slot i of a thumbnail area, as GBA colours.
void PlaceThumbnail(FIBITMAP* thumbnail, std::uint8_t* area, std::int64_t slot);

// The crop the conversion applies to a w x h working image: rows [top, bottom) are kept.
struct CropBand {
  std::int32_t top = 0;
  std::int32_t bottom = 0;
  bool crops = false;
};
CropBand ComputeCropBand(std::int32_t width, std::int32_t height);

}  // namespace album

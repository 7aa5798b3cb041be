/*
 * Turns the album's stored pixels into 24-bit FreeImage bitmaps, looking colours up in a palette
 * for records and reading them directly for thumbnail strips. If the bitmap cannot be allocated,
 * the empty one is returned.
 */
#include "AlbumPictures.h"

#include "ByteOrder.h"

namespace album {

namespace {
// Red is in the lowest five bits, then green, then blue: 0x03E0 is full green alone.
void PutGbaColor(BYTE* pixel, std::uint16_t color) {
  pixel[FI_RGBA_RED] = ExpandChannel(color & 0x1F);
  pixel[FI_RGBA_GREEN] = ExpandChannel((color >> 5) & 0x1F);
  pixel[FI_RGBA_BLUE] = ExpandChannel((color >> 10) & 0x1F);
}
}  // namespace

FreeImageBitmap RecordToBitmap(const std::uint8_t* record) {
  FreeImageBitmap bitmap(FreeImage_Allocate(kScreenWidth, kScreenHeight, 24));
  if (!bitmap) return bitmap;
  // The palette comes first, then one byte per pixel; index 5 takes its colour from bytes 10 and
  // 11.
  const std::uint8_t* indices = record + kPaletteBytes;
  for (int y = 0; y < kScreenHeight; ++y) {
    // FreeImage counts scan lines from the bottom, so the top row goes to the highest line.
    BYTE* line = FreeImage_GetScanLine(bitmap.get(), kScreenHeight - 1 - y);
    for (int x = 0; x < kScreenWidth; ++x)
      PutGbaColor(line + 3 * x, ReadLittleEndian16(record + 2 * indices[kScreenWidth * y + x]));
  }
  return bitmap;
}

FreeImageBitmap ThumbnailsToBitmap(const std::uint8_t* area, std::int64_t strips) {
  const auto height = static_cast<int>(strips * kThumbHeight);
  FreeImageBitmap bitmap(FreeImage_Allocate(kScreenWidth, height, 24));
  if (!bitmap) return bitmap;
  for (int y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap.get(), height - 1 - y);
    const std::uint8_t* row = area + std::int64_t{kStripRowBytes} * y;  // strips follow one another row by row
    for (int x = 0; x < kScreenWidth; ++x) PutGbaColor(line + 3 * x, ReadLittleEndian16(row + 2 * x));
  }
  return bitmap;
}

}  // namespace album

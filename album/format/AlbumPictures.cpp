/*
 * Decodes the handheld's 15-bit colours into 24-bit FreeImage pictures. Records look their colours
 * up through a palette, while thumbnail rows hold colours directly; both paths end in the same
 * pixel writer.
 */
#include "album/format/AlbumPictures.h"

#include <array>
#include <climits>

#include "album/base/ByteOrder.h"

namespace album {

namespace {
// Channel value 16 becomes 132 and 31 becomes 255, so full brightness stays full.
void PutGbaColor(BYTE* pixel, std::uint16_t color) {
  pixel[FI_RGBA_RED] = ExpandChannel(color & 0x1F);
  pixel[FI_RGBA_GREEN] = ExpandChannel((color >> 5) & 0x1F);
  pixel[FI_RGBA_BLUE] = ExpandChannel((color >> 10) & 0x1F);
}
}  // namespace

FreeImageBitmap RecordToBitmap(const std::uint8_t* record) {
  FreeImageBitmap bitmap(FreeImage_Allocate(kScreenWidth, kScreenHeight, 24));
  if (!bitmap) return bitmap;
  const std::uint8_t* indices = record + kPaletteBytes;
  for (int y = 0; y < kScreenHeight; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap.get(), kScreenHeight - 1 - y);
    for (int x = 0; x < kScreenWidth; ++x)
      PutGbaColor(line + 3 * x, ReadLittleEndian16(record + 2 * indices[kScreenWidth * y + x]));
  }
  return bitmap;
}

FreeImageBitmap ThumbnailsToBitmap(AlbumContentReader& album) {
  const std::int64_t rows = StripCount(album.info().pictureCount) * kThumbHeight;
  // An album without pictures gives null here, and the upper bound keeps the cast to int exact.
  // Five pictures make 2 strips, so 74 rows.
  if (rows <= 0 || rows > INT_MAX) return {};
  const auto height = static_cast<int>(rows);
  FreeImageBitmap bitmap(FreeImage_Allocate(kScreenWidth, height, 24));
  if (!bitmap) return bitmap;
  std::array<std::uint8_t, kStripRowBytes> row{};
  for (int y = 0; y < height; ++y) {
    if (!album.ReadThumbnailRow(y, row.data())) return {};
    BYTE* line = FreeImage_GetScanLine(bitmap.get(), height - 1 - y);
    for (int x = 0; x < kScreenWidth; ++x) PutGbaColor(line + 3 * x, ReadLittleEndian16(row.data() + 2 * x));
  }
  return bitmap;
}

}  // namespace album

/*
 * Makes a 240 x 160 palette picture and a 58 x 37 thumbnail from one bitmap. Both are scaled from
 * the same turned and cut picture, the thumbnail without passing through the 256-colour palette.
 */
#include "tools/FreeImagePipeline.h"

#include "album/base/FreeImageBitmap.h"

namespace tools {

namespace {
// Keeps the top five bits of each channel, red lowest: (255, 128, 8) gives 31, 16 and 1, packed as
// 0x061F.
std::uint16_t Gba(unsigned red, unsigned green, unsigned blue) {
  return static_cast<std::uint16_t>((red >> 3) | ((green >> 3) << 5) | ((blue >> 3) << 10));
}
}  // namespace

PipelinePicture RunFreeImagePipeline(FIBITMAP* source, bool autoRotate) {
  album::FreeImageBitmap working(FreeImage_ConvertTo24Bits(source));
  // Turned before the band is measured: 300 x 400 becomes 400 x 300 and loses 34 rows instead of
  // 200.
  if (autoRotate && FreeImage_GetHeight(working.get()) > FreeImage_GetWidth(working.get()))
    working.reset(FreeImage_Rotate(working.get(), 90.0, nullptr));
  const int w = static_cast<int>(FreeImage_GetWidth(working.get()));
  const int h = static_cast<int>(FreeImage_GetHeight(working.get()));
  const std::int64_t band = std::int64_t{w} * 160 / 240;
  if (band < h) {
    // At 300 x 400 unturned, band is 200 and top 100, keeping rows 100 to 299.
    const int top = static_cast<int>((h - band) / 2);
    working.reset(FreeImage_Copy(working.get(), 0, top, w, h - top));
  }
  const album::FreeImageBitmap scaled(FreeImage_Rescale(working.get(), 240, 160, FILTER_LANCZOS3));
  const album::FreeImageBitmap screen(FreeImage_ColorQuantize(scaled.get(), FIQ_WUQUANT));

  PipelinePicture picture;
  const RGBQUAD* palette = FreeImage_GetPalette(screen.get());
  for (int i = 0; i < 256; ++i) {
    const std::uint16_t c = Gba(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue);
    picture.record.push_back(static_cast<std::uint8_t>(c));
    picture.record.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  for (int y = 0; y < 160; ++y) {
    // FreeImage stores the bottom row first, hence 159 - y.
    const BYTE* line = FreeImage_GetScanLine(screen.get(), 159 - y);
    picture.record.insert(picture.record.end(), line, line + 240);
  }

  const album::FreeImageBitmap small(FreeImage_Rescale(working.get(), 58, 37, FILTER_LANCZOS3));
  for (int y = 0; y < 37; ++y) {
    const BYTE* line = FreeImage_GetScanLine(small.get(), 36 - y);
    for (int x = 0; x < 58; ++x)
      picture.thumb.push_back(Gba(line[3 * x + FI_RGBA_RED], line[3 * x + FI_RGBA_GREEN], line[3 * x + FI_RGBA_BLUE]));
  }
  return picture;
}

}  // namespace tools

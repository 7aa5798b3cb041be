/*
 * Turns a decoded bitmap into a palette-and-indices record and a small thumbnail. Turn and crop
 * are only noted in one RescaleSource that both rescales read through, so the two show the same
 * part and no turned or cropped copy is made. A step that yields no image ends the conversion with
 * an empty result.
 */
#include "PictureConversion.h"

#include <cstring>

#include "ByteOrder.h"
#include "Rescale.h"

namespace album {

// Keeps a centred band of the screen's 3:2 shape: 1200 x 1000 gives a band of 800, so rows 100 to
// 899 stay. An odd remainder leaves one row more than the band.
CropBand ComputeCropBand(std::int32_t width, std::int32_t height) {
  // In 64 bits: width x 160 overflows 32 bits from 13.4 million pixels wide.
  const std::int64_t band = (std::int64_t{width} * kScreenHeight) / kScreenWidth;
  if (band >= height) return {0, height, false};
  const auto top = static_cast<std::int32_t>((height - band) / 2);
  return {top, height - top, true};
}

std::optional<ConvertedPicture> ConvertPictureToRecord(FIBITMAP* source, ConversionObserver& observer,
                                                       unsigned threads) {
  observer.SetStatusLine("Converting to 24 bits");
  // A standard 24-bit bitmap would only be copied unchanged: it is read where it is.
  FreeImageBitmap converted;
  if (FreeImage_GetImageType(source) != FIT_BITMAP || FreeImage_GetBPP(source) != 24) {
    converted.reset(FreeImage_ConvertTo24Bits(source));
    if (!converted) return std::nullopt;
  }
  // Only borrows the pixels: converted, or the caller's source, must live until the thumbnail
  // rescale is done.
  RescaleSource working{converted ? converted.get() : source};
  if (!FreeImage_HasPixels(working.bitmap)) return std::nullopt;

  if (SourceHeight(working) > SourceWidth(working) && observer.AutoRotate()) {
    observer.SetStatusLine("Rotate");
    // A quarter turn counter-clockwise as seen (the top edge becomes the left edge), read
    // turned by the rescale rather than copied.
    working.quarterTurn = true;
  }

  // Measured after the turn, so the band suits the turned picture: 3000 x 4000 becomes 4000 x 3000
  // and keeps rows 167 to 2832.
  const std::int32_t width = SourceWidth(working);
  const std::int32_t height = SourceHeight(working);
  if (const CropBand band = ComputeCropBand(width, height); band.crops) {
    observer.SetStatusLine("Crop");
    working.top = band.top;
    working.bottom = band.bottom;
  }

  observer.SetStatusLine("Rescale to GBA resolution");
  FreeImageBitmap scaled = Rescale(working, kScreenWidth, kScreenHeight, FILTER_LANCZOS3, threads);
  if (!scaled) return std::nullopt;

  observer.SetStatusLine("Color Quantize");
  FreeImageBitmap screen(FreeImage_ColorQuantize(scaled.get(), FIQ_WUQUANT));
  scaled.reset();
  if (!screen) return std::nullopt;

  observer.SetStatusLine("Generate Thumb");
  // Scaled from the working picture again, not from the quantized screen, so it is not limited to
  // the screen's palette.
  FreeImageBitmap small = Rescale(working, kThumbWidth, kThumbHeight, FILTER_LANCZOS3, threads);
  if (!small) return std::nullopt;
  ConvertedPicture result;
  result.thumbnail.reset(FreeImage_ConvertTo16Bits555(small.get()));
  small.reset();
  if (!result.thumbnail) return std::nullopt;

  observer.SetStatusLine("Output to Album");
  EncodePictureRecord(screen.get(), result.record);
  return result;
}

FreeImageBitmap ConvertPicture(FIBITMAP* source, std::ostream& out, ConversionObserver& observer) {
  auto converted = ConvertPictureToRecord(source, observer);
  if (!converted) return nullptr;
  out.write(reinterpret_cast<const char*>(converted->record.data()), kRecordSize);
  return std::move(converted->thumbnail);
}

void EncodePictureRecord(FIBITMAP* screen, PictureRecord& record) {
  const RGBQUAD* palette = FreeImage_GetPalette(screen);
  const unsigned colours = palette ? FreeImage_GetColorsUsed(screen) : 0;
  for (unsigned i = 0; i < kPaletteEntries; ++i) {
    // Entries past the bitmap's own colours become black; without a palette that is all of them.
    const RGBQUAD entry = i < colours ? palette[i] : RGBQUAD{};
    WriteLittleEndian16(record.data() + 2 * i, GbaColor(entry.rgbRed, entry.rgbGreen, entry.rgbBlue));
  }
  std::uint8_t* row = record.data() + kPaletteBytes;
  // FreeImage stores the bottom row first; the record wants the top row first.
  for (int line = kScreenHeight - 1; line >= 0; --line, row += kScreenWidth)
    std::memcpy(row, FreeImage_GetScanLine(screen, line), kScreenWidth);
}

void WritePictureRecord(FIBITMAP* screen, std::ostream& out) {
  PictureRecord record;
  EncodePictureRecord(screen, record);
  out.write(reinterpret_cast<const char*>(record.data()), kRecordSize);
}

void PlaceThumbnail(FIBITMAP* thumbnail, std::uint8_t* area, std::int64_t slot) {
  std::uint8_t* destination = area + ThumbnailSlotOffset(slot);
  for (int r = 0; r < kThumbHeight; ++r) {
    const BYTE* line = FreeImage_GetScanLine(thumbnail, kThumbHeight - 1 - r);
    // A row fills 116 bytes (58 pixels of 2), but the next one starts kStripRowBytes further on.
    std::uint8_t* out = destination + kStripRowBytes * r;
    for (int column = 0; column < kThumbWidth; ++column) {
      // FreeImage's 5-5-5 has red in the high bits, the GBA in the low ones: bytes 00 7C make
      // 0x7C00, pure red, stored as 0x001F.
      const auto p = static_cast<std::uint16_t>(line[2 * column] | (line[2 * column + 1] << 8));
      WriteLittleEndian16(out + 2 * column, SwapRedAndBlue555(p));
    }
  }
}

}  // namespace album

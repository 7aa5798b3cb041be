#include "PictureConversion.h"

#include <cstring>

#include "ByteOrder.h"

namespace album {

CropBand ComputeCropBand(std::int32_t width, std::int32_t height) {
  const std::int32_t band = (width * kScreenHeight) / kScreenWidth;
  if (band >= height) return {0, height, false};
  const std::int32_t top = (height - band) / 2;
  return {top, height - top, true};
}

std::optional<ConvertedPicture> ConvertPictureToRecord(FIBITMAP* source, ConversionObserver& observer) {
  observer.SetStatusLine("Converting to 24 bits");
  FreeImageBitmap working(FreeImage_ConvertTo24Bits(source));
  if (!working) return std::nullopt;

  const bool tall = FreeImage_GetHeight(working.get()) > FreeImage_GetWidth(working.get());
  if (tall && observer.AutoRotate()) {
    observer.SetStatusLine("Rotate");
    // A quarter turn counter-clockwise as seen: the top edge becomes the left edge.
    working.reset(FreeImage_Rotate(working.get(), 90.0, nullptr));
    if (!working) return std::nullopt;
  }

  const auto width = static_cast<std::int32_t>(FreeImage_GetWidth(working.get()));
  const auto height = static_cast<std::int32_t>(FreeImage_GetHeight(working.get()));
  if (const CropBand band = ComputeCropBand(width, height); band.crops) {
    observer.SetStatusLine("Crop");
    working.reset(FreeImage_Copy(working.get(), 0, band.top, width, band.bottom));
    if (!working) return std::nullopt;
  }

  observer.SetStatusLine("Rescale to GBA resolution");
  FreeImageBitmap scaled(FreeImage_Rescale(working.get(), kScreenWidth, kScreenHeight, FILTER_LANCZOS3));
  if (!scaled) return std::nullopt;

  observer.SetStatusLine("Color Quantize");
  FreeImageBitmap screen(FreeImage_ColorQuantize(scaled.get(), FIQ_WUQUANT));
  scaled.reset();
  if (!screen) return std::nullopt;

  observer.SetStatusLine("Generate Thumb");
  FreeImageBitmap small(FreeImage_Rescale(working.get(), kThumbWidth, kThumbHeight, FILTER_LANCZOS3));
  if (!small) return std::nullopt;
  ConvertedPicture converted;
  converted.thumbnail.reset(FreeImage_ConvertTo16Bits555(small.get()));
  small.reset();
  if (!converted.thumbnail) return std::nullopt;

  observer.SetStatusLine("Output to Album");
  EncodePictureRecord(screen.get(), converted.record);
  return converted;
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
    std::uint8_t* out = destination + kStripRowBytes * r;
    for (int column = 0; column < kThumbWidth; ++column) {
      const auto p = static_cast<std::uint16_t>(line[2 * column] | (line[2 * column + 1] << 8));
      // FreeImage's 5-5-5 has blue low; the album has red low.
      const auto gba = static_cast<std::uint16_t>(((p & 0x1F) << 10) | ((p >> 10) & 0x1F) | (p & 0x3E0));
      WriteLittleEndian16(out + 2 * column, gba);
    }
  }
}

}  // namespace album

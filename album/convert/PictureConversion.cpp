#include "album/convert/PictureConversion.h"

#include <algorithm>
#include <cstring>

#include "album/base/ByteOrder.h"
#include "album/colour/ColourManagement.h"
#include "album/convert/ScreenColours.h"
#include "album/decode/PictureDecode.h"
#include "album/rescale/Rescale.h"

namespace album {

namespace {

// The picture upright in 24 bits, as the rescales read it.
struct UprightPicture {
  FreeImageBitmap converted;  // held only when the source was not a standard 24-bit bitmap
  RescaleSource source;
};

std::optional<UprightPicture> Upright(FIBITMAP* source, ConversionObserver& observer, bool colourManaged) {
  observer.SetStatusLine("Converting to 24 bits");
  UprightPicture upright;
  const auto profile = colourManaged ? EmbeddedProfile(source) : std::span<const std::uint8_t>{};
  // A standard 24-bit bitmap would only be copied unchanged: it is read where it is, unless
  // its colours are to change.
  if (FreeImage_GetImageType(source) != FIT_BITMAP || FreeImage_GetBPP(source) != 24) {
    // A picture past the decoders' cap (one that reached here some other way) is never
    // widened to 24 bits: a 1-bit one would grow 24 times.
    if (std::int64_t{FreeImage_GetWidth(source)} * FreeImage_GetHeight(source) > kMostDecodedPixels)
      return std::nullopt;
    upright.converted.reset(FreeImage_ConvertTo24Bits(source));
    if (!upright.converted) return std::nullopt;
  } else if (!profile.empty()) {
    upright.converted.reset(FreeImage_Clone(source));
    if (!upright.converted) return std::nullopt;
  }
  if (!profile.empty()) {
    observer.SetStatusLine("Colour profile to sRGB");
    if (const std::string note = ConvertToSrgb(upright.converted.get(), profile); !note.empty())
      observer.SetStatusLine(note);
  }
  upright.source.bitmap = upright.converted ? upright.converted.get() : source;
  if (!FreeImage_HasPixels(upright.source.bitmap)) return std::nullopt;

  if (SourceHeight(upright.source) > SourceWidth(upright.source) && observer.AutoRotate()) {
    observer.SetStatusLine("Rotate");
    // A quarter turn counter-clockwise as seen (the top edge becomes the left edge), read
    // turned by the rescale rather than copied.
    upright.source.quarterTurn = true;
  }
  return upright;
}

// A picture centred on a black target of the given size (itself when it has that size).
FreeImageBitmap OnBlack(FreeImageBitmap placed, std::int32_t width, std::int32_t height) {
  if (!placed) return placed;
  const auto placedWidth = static_cast<std::int32_t>(FreeImage_GetWidth(placed.get()));
  const auto placedHeight = static_cast<std::int32_t>(FreeImage_GetHeight(placed.get()));
  if (placedWidth == width && placedHeight == height) return placed;
  FreeImageBitmap target(FreeImage_Allocate(width, height, 24));
  if (!target) return target;
  for (std::int32_t y = 0; y < height; ++y) std::memset(FreeImage_GetScanLine(target.get(), y), 0, 3 * width);
  const std::int32_t left = (width - placedWidth) / 2;
  // Scan lines count from the bottom: the placed picture's lowest line sits this far up.
  const std::int32_t lowest = height - (height - placedHeight) / 2 - placedHeight;
  for (std::int32_t y = 0; y < placedHeight; ++y)
    std::memcpy(FreeImage_GetScanLine(target.get(), lowest + y) + 3 * left, FreeImage_GetScanLine(placed.get(), y),
                3 * static_cast<std::size_t>(placedWidth));
  return target;
}

// The part of the picture the shape keeps, scaled and placed on a width x height target.
FreeImageBitmap ShapedOnScreen(const UprightPicture& upright, PictureShape shape, std::int32_t width,
                               std::int32_t height, unsigned threads) {
  const ShapePlan plan = PlanShape(shape, SourceWidth(upright.source), SourceHeight(upright.source), width, height);
  RescaleSource kept = upright.source;
  kept.top = plan.top, kept.bottom = plan.bottom, kept.left = plan.left, kept.right = plan.right;
  return OnBlack(Rescale(kept, plan.placedWidth, plan.placedHeight, FILTER_LANCZOS3, threads), width, height);
}

// A 24-bit thumbnail in FreeImage's 5-5-5 layout, each channel cut or rounded as the rule says.
FreeImageBitmap ThumbnailColours(FIBITMAP* thumbnail, ColourRule rule) {
  if (rule == ColourRule::Truncate) return FreeImageBitmap(FreeImage_ConvertTo16Bits555(thumbnail));
  const auto width = static_cast<int>(FreeImage_GetWidth(thumbnail));
  const auto height = static_cast<int>(FreeImage_GetHeight(thumbnail));
  FreeImageBitmap result(
      FreeImage_Allocate(width, height, 16, FI16_555_RED_MASK, FI16_555_GREEN_MASK, FI16_555_BLUE_MASK));
  if (!result) return result;
  for (int y = 0; y < height; ++y) {
    const BYTE* in = FreeImage_GetScanLine(thumbnail, y);
    BYTE* out = FreeImage_GetScanLine(result.get(), y);
    for (int x = 0; x < width; ++x, in += 3) {
      const auto pixel = static_cast<std::uint16_t>((RoundChannel(in[FI_RGBA_RED]) << FI16_555_RED_SHIFT) |
                                                    (RoundChannel(in[FI_RGBA_GREEN]) << FI16_555_GREEN_SHIFT) |
                                                    (RoundChannel(in[FI_RGBA_BLUE]) << FI16_555_BLUE_SHIFT));
      WriteLittleEndian16(out + 2 * x, pixel);
    }
  }
  return result;
}

}  // namespace

std::optional<ConvertedPicture> ConvertPictureToRecord(FIBITMAP* source, ConversionObserver& observer,
                                                       unsigned threads) {
  const ConversionSettings settings = observer.Settings();
  auto upright = Upright(source, observer, settings.colourManaged);
  if (!upright) return std::nullopt;

  const std::int32_t width = SourceWidth(upright->source);
  const std::int32_t height = SourceHeight(upright->source);
  if (PlanShape(settings.shape, width, height, kScreenWidth, kScreenHeight).crops()) observer.SetStatusLine("Crop");

  observer.SetStatusLine("Rescale to GBA resolution");
  FreeImageBitmap scaled = ShapedOnScreen(*upright, settings.shape, kScreenWidth, kScreenHeight, threads);
  if (!scaled) return std::nullopt;
  if (settings.brighten) BrightenForUnlitScreen(scaled.get());

  observer.SetStatusLine("Color Quantize");
  FreeImageBitmap screen(FreeImage_ColorQuantize(scaled.get(), FIQ_WUQUANT));
  if (!screen) return std::nullopt;

  observer.SetStatusLine("Generate Thumb");
  FreeImageBitmap small = ShapedOnScreen(*upright, settings.shape, kThumbWidth, kThumbHeight, threads);
  if (!small) return std::nullopt;
  if (settings.brighten) BrightenForUnlitScreen(small.get());
  ConvertedPicture result;
  result.thumbnail = ThumbnailColours(small.get(), settings.colour);
  small.reset();
  if (!result.thumbnail) return std::nullopt;

  observer.SetStatusLine("Output to Album");
  EncodeScreenRecord(scaled.get(), screen.get(), settings, result.record.data());
  return result;
}

FreeImageBitmap MakeScreenPicture(FIBITMAP* source, const ConversionSettings& settings, bool autoRotate,
                                  unsigned threads) {
  FixedChoices choices(autoRotate, settings);
  const auto upright = Upright(source, choices, settings.colourManaged);
  if (!upright) return nullptr;
  return ShapedOnScreen(*upright, settings.shape, kScreenWidth, kScreenHeight, threads);
}

FreeImageBitmap ConvertPicture(FIBITMAP* source, std::ostream& out, ConversionObserver& observer) {
  auto converted = ConvertPictureToRecord(source, observer);
  if (!converted) return nullptr;
  out.write(reinterpret_cast<const char*>(converted->record.data()), kRecordSize);
  return std::move(converted->thumbnail);
}

void PlaceThumbnail(FIBITMAP* thumbnail, std::uint8_t* area, std::int64_t slot) {
  std::uint8_t* destination = area + ThumbnailSlotOffset(slot);
  for (int r = 0; r < kThumbHeight; ++r) {
    const BYTE* line = FreeImage_GetScanLine(thumbnail, kThumbHeight - 1 - r);
    std::uint8_t* out = destination + kStripRowBytes * r;
    for (int column = 0; column < kThumbWidth; ++column) {
      const auto p = static_cast<std::uint16_t>(line[2 * column] | (line[2 * column + 1] << 8));
      WriteLittleEndian16(out + 2 * column, SwapRedAndBlue555(p));
    }
  }
}

}  // namespace album

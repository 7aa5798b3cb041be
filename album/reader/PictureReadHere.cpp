#include "album/reader/PictureReadHere.h"

#include <algorithm>
#include <cstring>

#include <new>

#include "album/codecs/OutsideDecoders.h"
#include "album/colour/ColourManagement.h"
#include "album/picture/PictureExtent.h"
#include "album/picture/PictureFormats.h"

namespace album {

void CopyText(const std::string& text, char (&into)[kReaderTextBytes]) {
  const std::size_t length = std::min(text.size(), kReaderTextBytes - 1);
  std::memcpy(into, text.data(), length);
  into[length] = '\0';
}

// The whole-picture readers, one decoded picture over black where it is fully transparent.
namespace {

bool HasFullyTransparentPixel(FIBITMAP* rgba) {
  const unsigned width = FreeImage_GetWidth(rgba), height = FreeImage_GetHeight(rgba);
  for (unsigned y = 0; y < height; ++y) {
    const BYTE* line = FreeImage_GetScanLine(rgba, static_cast<int>(y));
    for (unsigned x = 0; x < width; ++x)
      if (line[4 * x + FI_RGBA_ALPHA] == 0) return true;
  }
  return false;
}

void AddMessage(std::string& messages, const char* message) {
  if (messages.find(message) != std::string::npos) return;
  if (!messages.empty()) messages += "; ";
  messages += message;
}

// Floating-point light as RGB light, values above 1 kept (FreeImage's conversion to RGBF cuts
// them at 1); transparency is dropped, these pictures are not laid over black.
FreeImageBitmap RgbLight(FIBITMAP* light) {
  const bool grey = FreeImage_GetImageType(light) == FIT_FLOAT;
  const unsigned width = FreeImage_GetWidth(light), height = FreeImage_GetHeight(light);
  FreeImageBitmap rgb(FreeImage_AllocateT(FIT_RGBF, static_cast<int>(width), static_cast<int>(height)));
  if (!rgb) return rgb;
  for (unsigned y = 0; y < height; ++y) {
    const BYTE* from = FreeImage_GetScanLine(light, static_cast<int>(y));
    auto* to = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(rgb.get(), static_cast<int>(y)));
    for (unsigned x = 0; x < width; ++x) {
      if (grey) {
        const float level = reinterpret_cast<const float*>(from)[x];
        to[x] = {level, level, level};
      } else {
        const FIRGBAF& pixel = reinterpret_cast<const FIRGBAF*>(from)[x];
        to[x] = {pixel.red, pixel.green, pixel.blue};
      }
    }
  }
  return rgb;
}

// Pictures of more than 8 bits a channel that the conversion cannot take as they are, brought
// to 8. High-dynamic-range ones (OpenEXR, Radiance, PFM, floating-point TIFF) hold light, not
// screen levels, often far above 1: Drago's logarithmic tone mapping (FreeImage's own, with a
// display gamma of 2.2) keeps both the shadows and the bright parts visible, where scaling the
// smallest to the largest value linearly would leave all but a lamp or the sun near black.
// 16-bit grey keeps its top 8 bits, as 16-bit colour does in the conversion; other integer
// and double pictures are scaled linearly from their smallest to their largest value.
FreeImageBitmap ToEightBits(FreeImageBitmap bitmap) {
  switch (FreeImage_GetImageType(bitmap.get())) {
    case FIT_UINT16: return FreeImageBitmap(FreeImage_ConvertTo8Bits(bitmap.get()));
    case FIT_FLOAT:
    case FIT_RGBAF: {
      const FreeImageBitmap rgb = RgbLight(bitmap.get());
      return FreeImageBitmap(rgb ? FreeImage_TmoDrago03(rgb.get(), 2.2, 0) : nullptr);
    }
    case FIT_RGBF: return FreeImageBitmap(FreeImage_TmoDrago03(bitmap.get(), 2.2, 0));
    case FIT_INT16:
    case FIT_UINT32:
    case FIT_INT32:
    case FIT_DOUBLE: return FreeImageBitmap(FreeImage_ConvertToStandardType(bitmap.get(), TRUE));
    default: return bitmap;
  }
}

// A size the program could not read before decoding, read here from the header where the
// format can stop there: a picture past the rules is refused before its pixels are decoded.
PictureFileStatus HeaderRule(ReadFile& read, const PictureFormat& format, const ReaderOrder& order, ReaderReply& reply,
                             std::string& messages) {
  if (order.sizeKnown || !format.freeImageHeaderOnly) return PictureFileStatus::Read;
  const auto fif = static_cast<FREE_IMAGE_FORMAT>(format.id);
  const FreeImageBitmap header(LoadFrom(read, fif, order.loadFlags | FIF_LOAD_NOPIXELS));
  std::rewind(read.file);
  read.shortRead = false;
  messages.clear();
  if (!header) return PictureFileStatus::Read;  // the full decode tells what is wrong
  reply.width = static_cast<std::int32_t>(FreeImage_GetWidth(header.get()));
  reply.height = static_cast<std::int32_t>(FreeImage_GetHeight(header.get()));
  return SizeRule(order, FreeImage_GetWidth(header.get()), FreeImage_GetHeight(header.get()));
}

}  // namespace

// The viewer's background is black: where a picture is fully transparent, whatever colour
// the file keeps there (often plain white) is not part of the picture, so the picture is laid
// over black. One that is nowhere fully transparent (a photo fading out) is taken with the
// colours it stores, as before.
FreeImageBitmap LayOverBlack(FreeImageBitmap bitmap) {
  if (!FreeImage_IsTransparent(bitmap.get())) return bitmap;
  FIBITMAP* rgba = bitmap.get();
  FreeImageBitmap converted;
  if (FreeImage_GetImageType(rgba) != FIT_BITMAP || FreeImage_GetBPP(rgba) != 32) {
    converted.reset(FreeImage_ConvertTo32Bits(rgba));
    if (!converted) return bitmap;
    rgba = converted.get();
  }
  if (!HasFullyTransparentPixel(rgba)) return bitmap;
  RGBQUAD black{};
  FreeImageBitmap laid(FreeImage_Composite(rgba, FALSE, &black, nullptr));
  if (!laid) return bitmap;
  // The colour profile stays with the pixels, for colour management.
  if (const auto profile = EmbeddedProfile(bitmap.get()); !profile.empty())
    FreeImage_CreateICCProfile(laid.get(), const_cast<std::uint8_t*>(profile.data()),
                               static_cast<long>(profile.size()));
  return laid;
}

namespace {

// Formats whose readers ask for exactly the bytes the header promised: a short read means the
// file was cut. (Readers that fill a buffer ahead, as JPEG's and compressed TGA's do, read
// short at every end; so do the text forms of PNM, reading a number to its end.)
bool ReadsExactly(const PictureFormat& format, std::FILE* file) {
  std::uint8_t start[3] = {};
  std::rewind(file);
  const bool started = std::fread(start, 1, sizeof start, file) == sizeof start;
  switch (format.shortRead) {
    case ShortRead::DamageWhenBinary: return started && start[0] == 'P' && start[1] >= '4' && start[1] <= '6';
    case ShortRead::DamageUnlessRunLength: return started && start[2] >= 1 && start[2] <= 3;  // types 1 to 3
    case ShortRead::Damage: return true;
    case ShortRead::NotTold: return false;
  }
  return false;
}

// One picture (or its header) from the file: FreeImage's readers, or libheif and libjxl for
// HEIC, AVIF and JPEG XL, whose pictures come upright, 8 bits a channel and already in sRGB
// (their profile applied here, in the reader, with the pixels at hand).
FreeImageBitmap DecodeOne(ReadFile& read, const PictureFormat& format, const ReaderOrder& order, bool headerOnly,
                          ReaderReply& reply, std::string& messages) {
  if (format.decodedBy != DecodedBy::FreeImage) {
    DecodedPicture decoded = DecodeOutsidePicture(read.file, true, std::max(order.threads, 1u));
    if (decoded.status == PictureFileStatus::NotReadableHere) reply.status = PictureFileStatus::NotReadableHere;
    CopyText(decoded.reason, reply.reason);
    messages = decoded.damage;
    CopyText(decoded.notes, reply.notes);
    return std::move(decoded.bitmap);
  }
  const auto fif = static_cast<FREE_IMAGE_FORMAT>(format.id);
  const int flags = order.loadFlags;
  FreeImageBitmap bitmap(LoadFrom(read, fif, headerOnly ? flags | FIF_LOAD_NOPIXELS : flags));
  // FreeImage writes a PNG's profile but does not read it back.
  if (bitmap && fif == FIF_PNG && !headerOnly) KeepPngProfile(read.file, bitmap.get());
  if (bitmap && !headerOnly) return ToEightBits(std::move(bitmap));
  return bitmap;
}

}  // namespace

PictureReadHere ReadPictureHere(std::FILE* file, const ReaderOrder& order, std::string& messages) {
  PictureReadHere read;
  ReaderReply& reply = read.reply;
  ReadFile source{file};
  // An id the table does not know is none of its formats: unreadable.
  const PictureFormat* format = FindPictureFormat(order.format);
  if (!format) return read;
  const bool picture = order.mode == static_cast<std::int32_t>(ReaderMode::Picture);
  const bool header = !picture && format->freeImageHeaderOnly;
  std::uint64_t needed = 0;
  const PictureExtent extent = picture ? CheckPictureExtent(format->id, file, needed) : PictureExtent::Whole;
  if (extent == PictureExtent::EndsEarly) source.padTo = needed;
  if (extent == PictureExtent::NoPixels) AddMessage(messages, "the file ends before its pixels begin");
  FreeImageBitmap& bitmap = read.bitmap;
  try {
    if (extent != PictureExtent::NoPixels) {
      const PictureFileStatus rule =
          picture ? HeaderRule(source, *format, order, reply, messages) : PictureFileStatus::Read;
      reply.status = rule;
      if (rule == PictureFileStatus::Read) bitmap = DecodeOne(source, *format, order, header, reply, messages);
    }
  } catch (const std::bad_alloc&) {
    reply.status = PictureFileStatus::TooLargeToDecode;
    reply.outOfMemory = 1;
  }
  if (reply.status == PictureFileStatus::NotReadableHere || reply.status == PictureFileStatus::TooLargeToDecode ||
      reply.status == PictureFileStatus::TooLarge) {
    bitmap.reset();  // said as it is
  } else if (!bitmap) {
    reply.status = PictureFileStatus::Unreadable;
  } else {
    reply.status = PictureFileStatus::Read;
    reply.width = static_cast<std::int32_t>(FreeImage_GetWidth(bitmap.get()));
    reply.height = static_cast<std::int32_t>(FreeImage_GetHeight(bitmap.get()));
    reply.decodedBpp = static_cast<std::int32_t>(FreeImage_GetBPP(bitmap.get()));
    reply.endedEarly = (source.shortRead && ReadsExactly(*format, file)) || extent == PictureExtent::EndsEarly ? 1 : 0;
    if (extent == PictureExtent::Garbled)
      AddMessage(messages, "pixel values that are not numbers, or above the largest value");
    // The size the decode gave, held to the rules before the pixels are handed back.
    if (picture) reply.status = SizeRule(order, FreeImage_GetWidth(bitmap.get()), FreeImage_GetHeight(bitmap.get()));
    if (reply.status != PictureFileStatus::Read) bitmap.reset();
  }
  return read;
}

}  // namespace album

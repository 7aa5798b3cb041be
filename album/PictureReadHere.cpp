#include "PictureReadHere.h"

#include <algorithm>
#include <cstring>

#include "ColourManagement.h"
#include "ModernDecode.h"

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

// Formats whose readers ask for exactly the bytes the header promised: a short read means the
// file was cut. (Readers that fill a buffer ahead, as JPEG's and compressed TGA's do, read
// short at every end; so do the text forms of PNM, reading a number to its end.)
bool ReadsExactly(std::int32_t format, std::FILE* file) {
  std::uint8_t start[3] = {};
  std::rewind(file);
  const bool started = std::fread(start, 1, sizeof start, file) == sizeof start;
  switch (format) {
    case FIF_PBM:  // the reader of every PNM form
    case FIF_PGM:
    case FIF_PPM:
    case FIF_PBMRAW:
    case FIF_PGMRAW:
    case FIF_PPMRAW: return started && start[0] == 'P' && start[1] >= '4' && start[1] <= '6';
    case FIF_TARGA: return started && start[2] >= 1 && start[2] <= 3;  // not run-length coded
    case FIF_BMP:
    case FIF_SGI:
    case FIF_PSD:
    case FIF_RAS:
    case FIF_DDS:
    case FIF_ICO: return true;
    default: return false;
  }
}

// One picture (or its header) from the file: FreeImage's readers, or libheif and libjxl for
// HEIC, AVIF and JPEG XL, whose pictures come upright, 8 bits a channel and already in sRGB
// (their profile applied here, in the reader, with the pixels at hand).
FreeImageBitmap DecodeOne(ReadFile& read, std::int32_t format, int flags, bool headerOnly, ReaderReply& reply,
                          std::string& messages) {
  if (IsModernFormat(format)) {
    DecodedPicture decoded = DecodeModernPicture(read.file, format, true, static_cast<unsigned>(std::max(flags, 1)));
    if (decoded.status == PictureFileStatus::NotReadableHere) reply.answer = ReaderAnswer::NotReadableHere;
    messages = decoded.messages;
    CopyText(decoded.notes, reply.notes);
    return std::move(decoded.bitmap);
  }
  const auto fif = static_cast<FREE_IMAGE_FORMAT>(format);
  FreeImageBitmap bitmap(LoadFrom(read, fif, headerOnly ? flags | FIF_LOAD_NOPIXELS : flags));
  // FreeImage writes a PNG's profile but does not read it back.
  if (bitmap && fif == FIF_PNG && !headerOnly) KeepPngProfile(read.file, bitmap.get());
  return bitmap;
}

}  // namespace album

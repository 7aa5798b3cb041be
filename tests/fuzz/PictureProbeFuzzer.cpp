// Arbitrary bytes as a file added to the list. The first byte picks the file's extension,
// which decides the format when the content names none. HEIC, AVIF and JPEG XL pictures the
// probe accepts are decoded too: their decoders are ours to call.
#include <array>

#include "FuzzSupport.h"
#include "album/FreeImageBitmap.h"
#include "album/ModernDecode.h"
#include "album/ViewerImage.h"
#include "picturelist/PictureProbe.h"

namespace {
constexpr std::array<const char*, 16> kExtensions = {".gba", ".jpg", ".png", ".bmp", ".tga", ".tif", ".gif", ".pcx",
                                                     ".ppm", ".ico", ".psd", ".dds", ".hdr", ".webp", ".xpm", ""};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const album::FreeImageLibrary freeImage;
  if (size == 0) return 0;
  const std::string name = std::string("input") + kExtensions[data[0] % kExtensions.size()];
  const auto file = fuzz::WriteInput(data + 1, size - 1, name);
  const picturelist::ExaminedPicture examined = picturelist::ExaminePath(file.string(), fuzz::FuzzViewer());
  if (examined.verdict != picturelist::ProbeVerdict::Rejected) {
    fuzz::Require(examined.entry.pictureCount >= 0);
    if (examined.entry.format != album::kAlbumFormat)
      fuzz::Require(examined.entry.width > 0 && examined.entry.height > 0 && examined.entry.pictureCount == 1);
  }
  if (examined.verdict == picturelist::ProbeVerdict::Accepted && album::IsModernFormat(examined.entry.format)) {
    const album::DecodedPicture decoded = album::DecodePicture(file.string(), examined.entry.format, false);
    if (decoded.ok())
      fuzz::Require(decoded.bitmap && static_cast<std::int32_t>(FreeImage_GetWidth(decoded.bitmap.get())) == decoded.width &&
                    static_cast<std::int32_t>(FreeImage_GetHeight(decoded.bitmap.get())) == decoded.height);
  }
  std::error_code ec;
  std::filesystem::remove(file, ec);
  return 0;
}

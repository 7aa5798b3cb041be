/*
 * Makes pictures in memory, writes them to files and compares them, so that tests know beforehand
 * what every pixel should be. Bitmaps travel in owning handles, while plain FIBITMAP pointers are
 * only borrowed for the call. For turned JPEG files, a block scene is first turned into its stored
 * form and then saved with an orientation tag patched into the bytes. A failed save throws, so a
 * test stops there instead of reading a file that is not there.
 */
#include "tests/support/TestPictures.h"

#include <lcms2.h>

#include <algorithm>
#include <stdexcept>

#include "album/base/LibraryHandle.h"
#include "support/FileBytes.h"
#include "tools/ModernEncode.h"
#include "tools/SamplePictures.h"

namespace testing_support {

namespace fs = std::filesystem;

namespace {
// FreeImage for the whole test program.
const album::FreeImageLibrary freeImage;
}  // namespace

std::string SavePicture(const fs::path& file, int width, int height, std::uint32_t seed, FREE_IMAGE_FORMAT format) {
  const album::FreeImageBitmap bitmap = tools::MakeSamplePicture(width, height, seed);
  // The save flags mean something different to each format, so the JPEG quality goes only to JPEG.
  if (!bitmap || !FreeImage_Save(format, bitmap.get(), file.c_str(), format == FIF_JPEG ? JPEG_QUALITYGOOD : 0))
    throw std::runtime_error("cannot save " + file.string());
  return file.string();
}

void SaveOneColourPicture(const fs::path& file, int width, int height, std::uint32_t rgb) {
  const album::FreeImageBitmap bitmap = MakeBitmap(width, height, [rgb](int, int) { return rgb; });
  // An extension FreeImage does not know gives FIF_UNKNOWN; the save then fails and the throw
  // names the file.
  if (!FreeImage_Save(FreeImage_GetFIFFromFilename(file.c_str()), bitmap.get(), file.c_str(), 0))
    throw std::runtime_error("cannot save " + file.string());
}

album::FreeImageBitmap MakeBitmap(int width, int height, const std::function<std::uint32_t(int, int)>& fill) {
  album::FreeImageBitmap bitmap(FreeImage_Allocate(width, height, 24));
  for (int y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap.get(), height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = fill(x, y);
      line[3 * x + FI_RGBA_RED] = static_cast<BYTE>(rgb >> 16);
      line[3 * x + FI_RGBA_GREEN] = static_cast<BYTE>(rgb >> 8);
      line[3 * x + FI_RGBA_BLUE] = static_cast<BYTE>(rgb);
    }
  }
  return bitmap;
}

album::FreeImageBitmap LoadPicture(const fs::path& file) {
  // The type comes from the file's leading bytes, not its name. A file that cannot be read gives
  // an empty handle rather than an exception, so callers check it.
  return album::FreeImageBitmap(FreeImage_Load(FreeImage_GetFileType(file.c_str(), 0), file.c_str(), 0));
}

album::FreeImageBitmap MakeBlockScene(int blocksWide, int blocksHigh) {
  return MakeBitmap(8 * blocksWide, 8 * blocksHigh, [blocksWide](int x, int y) {
    // Blocks count from the top left, row by row: with 4 blocks across, x = 17, y = 9 lies in
    // block 1 * 4 + 2 = 6, coloured (242, 94, 202). The odd multipliers keep colours distinct for
    // 256 blocks; block 256 looks like block 0 again.
    const auto block = static_cast<std::uint32_t>((y / 8) * blocksWide + x / 8);
    // Far-apart colours, so every block tells where it came from.
    return ((block * 37u + 20u) % 256u) << 16 | ((block * 91u + 60u) % 256u) << 8 | ((block * 53u + 140u) % 256u);
  });
}

album::FreeImageBitmap StoreForOrientation(FIBITMAP* upright, int orientation) {
  // 3: shown turned half; 6: shown turned a quarter clockwise; 8: a quarter counter-clockwise.
  // FreeImage_Rotate turns counter-clockwise for positive angles.
  const double angle = orientation == 3 ? 180.0 : orientation == 6 ? 90.0 : orientation == 8 ? -90.0 : 0.0;
  // Orientations other than 3, 6 and 8 get a plain copy, so the result is always separate from
  // upright. Quarter turns swap width and height.
  return album::FreeImageBitmap(angle == 0.0 ? FreeImage_Clone(upright) : FreeImage_Rotate(upright, angle, nullptr));
}

void SaveJpegWithOrientation(const fs::path& file, FIBITMAP* stored, int orientation, int flags) {
  if (!FreeImage_Save(FIF_JPEG, stored, file.c_str(), flags)) throw std::runtime_error("cannot save " + file.string());
  Bytes bytes = ReadFileBytes(file);
  if (orientation != 0) {
    // APP1 "Exif": a big-endian TIFF header and one IFD holding only the orientation (SHORT).
    const Bytes app1 = {0xFF, 0xE1, 0x00, 34,   'E', 'x', 'i', 'f', 0,    0,
                        'M',  'M',  0x00, 0x2A, 0,   0,   0,   8,   0x00, 0x01,
                        0x01, 0x12, 0x00, 3,    0,   0,   0,   1,   0,    static_cast<std::uint8_t>(orientation),
                        0,    0,    0,    0,    0,   0};
    // Goes in right after the two-byte start marker, where readers look for Exif. The length 34
    // counts itself and what follows, but not the FF E1 before it: 2 + 6 for the name + 8 for the
    // TIFF header + 18 for the directory.
    bytes.insert(bytes.begin() + 2, app1.begin(), app1.end());
  }
  WriteFileBytes(file, bytes);
}

void SaveHeifOfUnknownCoding(const fs::path& file, bool avif) {
  const album::FreeImageBitmap photo = tools::MakeSamplePicture(64, 48, 3);
  tools::ModernEncoding encoding;
  encoding.format = avif ? tools::ModernFormat::Avif : tools::ModernFormat::Heic;
  const std::vector<std::uint8_t> encoded = tools::EncodeModern(photo.get(), encoding);
  Bytes bytes(encoded.begin(), encoded.end());
  // The first mention of the coding is the picture item's type in its 'infe' box.
  const std::string coding = avif ? "av01" : "hvc1";
  const auto at = std::search(bytes.begin(), bytes.end(), coding.begin(), coding.end());
  if (at == bytes.end()) throw std::runtime_error("no " + coding + " item in the encoded file");
  // Four letters replace four, so no box size or offset in the file changes.
  std::copy_n("zzz1", 4, at);
  WriteFileBytes(file, bytes);
}

bool SamePixels(FIBITMAP* a, FIBITMAP* b) {
  if (FreeImage_GetWidth(a) != FreeImage_GetWidth(b) || FreeImage_GetHeight(a) != FreeImage_GetHeight(b) ||
      FreeImage_GetBPP(a) != FreeImage_GetBPP(b))
    return false;
  // Compares only the bytes that hold pixels, since rows are padded to four bytes: 5 pixels of 24
  // bits use 15 of 16. Palettes are not compared.
  const unsigned rowBytes = FreeImage_GetLine(a);
  for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
    if (!std::equal(FreeImage_GetScanLine(a, static_cast<int>(y)),
                    FreeImage_GetScanLine(a, static_cast<int>(y)) + rowBytes,
                    FreeImage_GetScanLine(b, static_cast<int>(y))))
      return false;
  return true;
}

// The sRGB picture's pixels as they are in the profile's colour space.
album::FreeImageBitmap FromSrgb(FIBITMAP* srgbPicture, const std::vector<std::uint8_t>& profile) {
  album::FreeImageBitmap converted(FreeImage_Clone(srgbPicture));
  using Profile = album::LibraryHandle<void, cmsCloseProfile>;
  const Profile srgb(cmsCreate_sRGBProfile());
  const Profile target(cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())));
  const album::LibraryHandle<void, cmsDeleteTransform> transform(
      cmsCreateTransform(srgb.get(), TYPE_BGR_8, target.get(), TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC, 0));
  if (!transform) throw std::runtime_error("no transform to the profile");
  for (unsigned y = 0; y < FreeImage_GetHeight(converted.get()); ++y) {
    BYTE* line = FreeImage_GetScanLine(converted.get(), static_cast<int>(y));
    // Converts each row in place, which works because both sides use the same three-byte layout.
    // Going row by row steps over the padding between rows, and the caller's picture stays as it
    // was because this is a clone.
    cmsDoTransform(transform.get(), line, line, FreeImage_GetWidth(converted.get()));
  }
  return converted;
}

}  // namespace testing_support

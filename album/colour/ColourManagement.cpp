/*
 * Builds ICC profiles, finds the ones pictures carry and converts pixels to sRGB through lcms. A
 * profile travels as plain bytes: from a PNG's chunks into the bitmap, from there as a span, and
 * into the conversion. For a PNG, KeepPngProfile has to run before EmbeddedProfile can find
 * anything FreeImage did not load itself. Failures come back as empty results or, from the
 * conversion, as a line of text.
 */
#include "album/colour/ColourManagement.h"

#include <lcms2.h>
#include <zlib.h>

#include <array>
#include <cstdlib>

#include "album/base/LibraryHandle.h"

namespace album {

namespace {

using Profile = LibraryHandle<void, cmsCloseProfile>;
using Transform = LibraryHandle<void, cmsDeleteTransform>;
using Curve = LibraryHandle<cmsToneCurve, cmsFreeToneCurve>;

// lcms reports a damaged profile through its error handler besides returning null: the
// handler stays quiet, the null is what counts.
void IgnoreLcmsError(cmsContext, cmsUInt32Number, const char*) {}

// The sRGB curve as lcms's parametric type 4.
Curve SrgbCurve() {
  // In order g, a, b, c, d: from d up the result is (a * x + b) ^ g, below it c * x. Both pieces
  // give about 0.00313 at x = 0.04045, so the curve has no step.
  const cmsFloat64Number parameters[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  return Curve(cmsBuildParametricToneCurve(nullptr, 4, parameters));
}

// True when converting from the profile to sRGB moves no colour of a coarse grid by more than
// one level: such a profile is sRGB (under whatever name) and the picture stays byte for byte.
bool ActsAsSrgb(void* transform) {
  // Five levels per channel give 5 * 5 * 5 = 125 colours, 375 bytes, with both ends of the range
  // included.
  constexpr std::array<std::uint8_t, 5> levels{0, 64, 128, 192, 255};
  std::array<std::uint8_t, 3 * 125> in{}, out{};
  std::size_t i = 0;
  for (auto r : levels)
    for (auto g : levels)
      for (auto b : levels) in[i++] = r, in[i++] = g, in[i++] = b;
  cmsDoTransform(transform, in.data(), out.data(), 125);
  for (std::size_t k = 0; k < in.size(); ++k)
    if (std::abs(int{in[k]} - int{out[k]}) > 1) return false;
  return true;
}

}  // namespace

std::vector<std::uint8_t> MakeRgbProfile(const RgbPrimaries& p, ToneCurve curve) {
  const cmsCIExyY white{p.whiteX, p.whiteY, 1.0};
  const cmsCIExyYTRIPLE primaries{{p.redX, p.redY, 1.0}, {p.greenX, p.greenY, 1.0}, {p.blueX, p.blueY, 1.0}};
  Curve tone = curve == ToneCurve::Srgb ? SrgbCurve() : Curve(cmsBuildGamma(nullptr, 563.0 / 256.0));
  if (!tone) return {};
  cmsToneCurve* curves[3] = {tone.get(), tone.get(), tone.get()};
  const Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsUInt32Number size = 0;
  // The first call, without a buffer, only reports the size; the second fills the bytes.
  if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size)) return {};
  std::vector<std::uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size)) return {};
  return bytes;
}

std::string ConvertToSrgb(FIBITMAP* bitmap, std::span<const std::uint8_t> profileBytes) {
  if (profileBytes.empty()) return {};
  // A static, so the handler is installed once, at the first conversion that has a profile.
  static const bool quiet = (cmsSetLogErrorHandler(IgnoreLcmsError), true);
  (void)quiet;
  const unsigned bpp = FreeImage_GetBPP(bitmap);
  if (FreeImage_GetImageType(bitmap) != FIT_BITMAP || (bpp != 24 && bpp != 32))
    return "colour profile ignored: the picture is not in RGB";
  const Profile source(cmsOpenProfileFromMem(profileBytes.data(), static_cast<cmsUInt32Number>(profileBytes.size())));
  if (!source) return "colour profile ignored: it is damaged";
  if (cmsGetColorSpace(source.get()) != cmsSigRgbData) return "colour profile ignored: it is not an RGB profile";
  const Profile srgb(cmsCreate_sRGBProfile());
  // FreeImage keeps pixels as blue, green, red (and alpha) in memory.
  const cmsUInt32Number format = bpp == 32 ? TYPE_BGRA_8 : TYPE_BGR_8;
  // This trial transform takes plain RGB triples to match the test grid, whatever the bitmap's
  // layout. It runs first so that an sRGB profile leaves the pixels untouched.
  const Transform check(cmsCreateTransform(source.get(), TYPE_RGB_8, srgb.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0));
  if (!check) return "colour profile ignored: it cannot be used";
  if (ActsAsSrgb(check.get())) return {};
  const Transform transform(cmsCreateTransform(source.get(), format, srgb.get(), format, INTENT_PERCEPTUAL, 0));
  if (!transform) return "colour profile ignored: it cannot be used";
  const unsigned width = FreeImage_GetWidth(bitmap), height = FreeImage_GetHeight(bitmap);
  // Row by row, because FreeImage pads scan lines to four bytes: 5 pixels of 24 bits use 15 of 16.
  // Input and output share one format, so converting in place works, and alpha bytes stay as they
  // were.
  for (unsigned y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
    cmsDoTransform(transform.get(), line, line, width);
  }
  return {};
}

namespace {

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// The inflated iCCP chunk, if the PNG has one before its pixels.
std::vector<std::uint8_t> ReadPngProfile(std::FILE* png) {
  // 16 MiB. It bounds the length of every chunk passed, which also keeps the cast to long below in
  // range.
  constexpr std::uint32_t kLargestProfile = 16u << 20;
  // Skips the PNG signature. Each chunk after it is a length, a type, the data and a four-byte
  // checksum.
  if (std::fseek(png, 8, SEEK_SET) != 0) return {};
  std::uint8_t head[8];
  while (std::fread(head, 1, 8, png) == 8) {
    const std::uint32_t length = BigEndian32(head);
    const std::string type(reinterpret_cast<const char*>(head + 4), 4);
    if (type == "IDAT" || type == "IEND" || length > kLargestProfile) return {};
    if (type != "iCCP") {
      // The 4 steps over the checksum: a chunk with 4 bytes of data is skipped by 8.
      if (std::fseek(png, static_cast<long>(length) + 4, SEEK_CUR) != 0) return {};
      continue;
    }
    std::vector<std::uint8_t> chunk(length);
    if (std::fread(chunk.data(), 1, length, png) != length) return {};
    // A name of up to 79 bytes ending in a zero, the compression method, the deflated profile.
    std::size_t start = 0;
    while (start < chunk.size() && chunk[start] != 0) ++start;
    // Steps over the zero and the method byte: with a 4-letter name the deflated data starts at 6.
    // Without a zero, start lands past the end and the chunk is refused.
    start += 2;
    if (start >= chunk.size()) return {};
    std::vector<std::uint8_t> profile(std::max<std::size_t>(4 * (chunk.size() - start), 4096));
    for (;;) {
      uLongf size = profile.size();
      const int status = uncompress(profile.data(), &size, chunk.data() + start, chunk.size() - start);
      if (status == Z_OK) {
        profile.resize(size);
        return profile;
      }
      // Only a buffer that was too small is worth another try, from the beginning and four times
      // larger: 4096, then 16384. Growth stops once the buffer has reached the limit.
      if (status != Z_BUF_ERROR || profile.size() >= kLargestProfile) return {};
      profile.resize(profile.size() * 4);
    }
  }
  return {};
}

}  // namespace

void KeepPngProfile(std::FILE* png, FIBITMAP* bitmap) {
  // A profile already with the bitmap wins over the file's. Otherwise the search moves the file
  // position, so a caller reading on must seek first.
  if (!EmbeddedProfile(bitmap).empty()) return;
  std::vector<std::uint8_t> profile = ReadPngProfile(png);
  if (!profile.empty()) FreeImage_CreateICCProfile(bitmap, profile.data(), static_cast<long>(profile.size()));
}

// The span points into the bitmap's own profile, so it must not outlive the bitmap.
std::span<const std::uint8_t> EmbeddedProfile(FIBITMAP* bitmap) {
  const FIICCPROFILE* icc = FreeImage_GetICCProfile(bitmap);
  if (!icc || !icc->data || icc->size == 0) return {};
  return {static_cast<const std::uint8_t*>(icc->data), static_cast<std::size_t>(icc->size)};
}

}  // namespace album

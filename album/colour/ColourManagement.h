// ICC colour management: pictures that say they are in another colour space (Adobe RGB from
// cameras, Display P3 from phones) are brought to sRGB, the colours the screen record assumes.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace album {

// Chromaticities (x, y) of an RGB colour space's primaries and white point.
struct RgbPrimaries {
  double redX, redY, greenX, greenY, blueX, blueY, whiteX, whiteY;
};

inline constexpr RgbPrimaries kAdobeRgbPrimaries{0.64, 0.33, 0.21, 0.71, 0.15, 0.06, 0.3127, 0.3290};
inline constexpr RgbPrimaries kDisplayP3Primaries{0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290};

// How a colour space's values become light.
enum class ToneCurve {
  Srgb,     // the sRGB curve (Display P3 uses it too)
  Gamma22,  // a pure power of 2.2 (Adobe RGB: 563/256)
};

// An ICC profile (its bytes) for an RGB space with these primaries and tone curve.
[[nodiscard]] std::vector<std::uint8_t> MakeRgbProfile(const RgbPrimaries& primaries, ToneCurve curve);

// Converts the pixels of a 24- or 32-bit bitmap, in place, from the colour space the profile
// describes to sRGB (perceptual intent, which matrix profiles take as relative colorimetric).
// A profile that is sRGB already leaves the pixels as they are. Returns an empty string when
// the pixels are in sRGB now; otherwise why the profile was ignored (damaged, not an RGB
// profile, ...), with the pixels untouched.
[[nodiscard]] std::string ConvertToSrgb(FIBITMAP* bitmap, std::span<const std::uint8_t> profile);

// The profile FreeImage keeps with a bitmap (empty when it has none).
std::span<const std::uint8_t> EmbeddedProfile(FIBITMAP* bitmap);

// FreeImage writes a PNG's profile (its iCCP chunk) but does not read it back: reads it from
// the file's chunks and keeps it with the bitmap, when the bitmap has none.
void KeepPngProfile(std::FILE* png, FIBITMAP* bitmap);

}  // namespace album

// How a picture becomes a screen record. The default is the classic pipeline, byte for byte;
// every other choice trades that for a picture closer to the original.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace album {

enum class PictureShape {
  Classic,  // crop what is taller than 3:2 around the middle, stretch what is wider
  Fill,     // crop either way to 3:2 around the middle: nothing is stretched
  Fit,      // the whole picture, black borders where its shape is not 3:2
};

enum class ColourRule {
  Truncate,  // each palette channel keeps its top five bits
  Nearest,   // palette entries rounded to the nearest 15-bit colour, pixels mapped again to them
};

inline constexpr int kDefaultDitherPercent = 75;  // full strength speckles dark areas

struct ConversionSettings {
  PictureShape shape = PictureShape::Classic;
  ColourRule colour = ColourRule::Truncate;
  int ditherPercent = 0;  // error diffusion against the final palette, 0 (off) to 100
  bool brighten = false;  // lifts shadows for the original handheld's unlit screen
  // Pictures that carry a colour profile other than sRGB are brought to sRGB first (on by
  // default: shown as if sRGB, Adobe RGB and Display P3 photos look washed out). Pictures
  // without a profile or with an sRGB one keep their bytes either way. HEIC, AVIF and JPEG XL
  // always are; this is for the classic formats.
  bool colourManaged = true;

  // These settings with the best picture: fill, nearest colours, dithered at the default
  // strength, colour managed. Brightening stays as it is: it is a matter of the screen, not of the picture.
  ConversionSettings WithBestPicture() const;
  // The best picture, not brightened.
  static ConversionSettings Best() { return ConversionSettings{}.WithBestPicture(); }
  // True for the default pipeline: the classic conversion, with colour management.
  bool IsClassic() const { return *this == ConversionSettings{}; }
  bool operator==(const ConversionSettings&) const = default;
};

// Words used by the command line and the saved window state.
std::string_view ShapeName(PictureShape shape);
std::string_view ColourName(ColourRule colour);
[[nodiscard]] std::optional<PictureShape> ParseShape(std::string_view name);
[[nodiscard]] std::optional<ColourRule> ParseColour(std::string_view name);
// "classic, truncate" or "fill, nearest, dither 75 %, brighten": a line for a person.
std::string DescribeSettings(const ConversionSettings& settings);

}  // namespace album

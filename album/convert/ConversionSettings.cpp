/*
 * Translates conversion choices to and from their words and builds the best-picture preset. One
 * table per enum serves both directions, so a name that is written can be parsed back; a new enum
 * value needs its row here, or its name comes out empty.
 */
#include "album/convert/ConversionSettings.h"

#include <array>
#include <utility>

namespace album {

namespace {

constexpr std::array<std::pair<PictureShape, std::string_view>, 3> kShapes = {
    {{PictureShape::Classic, "classic"}, {PictureShape::Fill, "fill"}, {PictureShape::Fit, "fit"}}};
constexpr std::array<std::pair<ColourRule, std::string_view>, 2> kColours = {
    {{ColourRule::Truncate, "truncate"}, {ColourRule::Nearest, "nearest"}}};

template <typename Table, typename Value>
std::string_view NameIn(const Table& table, Value value) {
  for (const auto& [v, name] : table)
    if (v == value) return name;
  return {};
}

template <typename Value, typename Table>
std::optional<Value> ValueIn(const Table& table, std::string_view name) {
  for (const auto& [v, n] : table)
    if (n == name) return v;
  return std::nullopt;
}

}  // namespace

ConversionSettings ConversionSettings::WithBestPicture() const {
  // Filled by position in the order the fields are declared, so a field added or moved in the
  // struct must be matched here.
  return {PictureShape::Fill, ColourRule::Nearest, kDefaultDitherPercent, brighten, true};
}

std::string_view ShapeName(PictureShape shape) { return NameIn(kShapes, shape); }
std::string_view ColourName(ColourRule colour) { return NameIn(kColours, colour); }
std::optional<PictureShape> ParseShape(std::string_view name) { return ValueIn<PictureShape>(kShapes, name); }
std::optional<ColourRule> ParseColour(std::string_view name) { return ValueIn<ColourRule>(kColours, name); }

// The defaults give "classic, truncate"; the best picture gives "fill, nearest, dither 75 %".
// Colour management is mentioned only when off, as on is the default.
std::string DescribeSettings(const ConversionSettings& settings) {
  std::string text(ShapeName(settings.shape));
  text += ", ";
  text += ColourName(settings.colour);
  if (settings.ditherPercent > 0) text += ", dither " + std::to_string(settings.ditherPercent) + " %";
  if (settings.brighten) text += ", brighten";
  if (!settings.colourManaged) text += ", not colour managed";
  return text;
}

}  // namespace album

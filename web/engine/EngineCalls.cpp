// What the page asks of the engine besides a build (which is the command line's own `build`):
// probing an added file, the handheld's preview of a picture, the capacity of each cartridge, the
// order a picked folder's files are added in.
// Called from engine-worker.js; each answer is JSON in memory the caller frees.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "album/build/BuildProgress.h"
#include "album/convert/ConversionSettings.h"
#include "album/convert/PictureConversion.h"
#include "album/decode/PictureDecode.h"
#include "album/format/AlbumLayout.h"
#include "album/format/AlbumPictures.h"
#include "album/format/ViewerImage.h"
#include "picturelist/NaturalOrder.h"
#include "picturelist/PictureList.h"
#include "picturelist/PictureProbe.h"

namespace {

using Json = nlohmann::json;

// The viewer every album is headed by, read once from the site's viewer.bin.
const album::ViewerImage* Viewer() {
  static const album::FreeImageLibrary library;
  static const album::ViewerLoadResult loaded = album::ReadViewerImage("/engine/viewer.bin");
  return loaded.ok() ? &loaded.image : nullptr;
}

// Questions are answered as the options say: the page asks the person before.
class OptionPrompter : public album::Prompter {
 public:
  explicit OptionPrompter(bool allowLarge) : allowLarge_(allowLarge) {}
  bool AskYesNo(album::QuestionId id, std::string_view, std::string_view) override {
    return id == album::QuestionId::LargePicture && allowLarge_;
  }
  void Warn(std::string_view, std::string_view) override {}

 private:
  bool allowLarge_;
};

char* Answer(const Json& json) {
  const std::string text = json.dump();
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

album::ConversionSettings SettingsOf(const Json& options) {
  album::ConversionSettings settings;
  if (options.value("best", false)) settings = album::ConversionSettings::Best();
  if (const auto shape = album::ParseShape(options.value("shape", std::string()))) settings.shape = *shape;
  if (const auto colour = album::ParseColour(options.value("colour", std::string()))) settings.colour = *colour;
  if (options.contains("dither")) settings.ditherPercent = std::clamp(options.value("dither", 0), 0, 100);
  if (options.contains("brighten")) settings.brighten = options.value("brighten", false);
  if (options.contains("colourManaged")) settings.colourManaged = options.value("colourManaged", false);
  return settings;
}

// A 16-bit 5-5-5 or 24-bit bitmap (bottom row first) as RGBA, top row first.
void CopyRgba(FIBITMAP* bitmap, std::uint8_t* rgba) {
  const unsigned width = FreeImage_GetWidth(bitmap), height = FreeImage_GetHeight(bitmap);
  album::FreeImageBitmap rgb(FreeImage_ConvertTo24Bits(bitmap));
  for (unsigned y = 0; y < height; ++y) {
    const BYTE* line = FreeImage_GetScanLine(rgb.get(), static_cast<int>(height - 1 - y));
    for (unsigned x = 0; x < width; ++x, rgba += 4) {
      rgba[0] = line[3 * x + FI_RGBA_RED];
      rgba[1] = line[3 * x + FI_RGBA_GREEN];
      rgba[2] = line[3 * x + FI_RGBA_BLUE];
      rgba[3] = 255;
    }
  }
}

}  // namespace

extern "C" {

// The list's entry for the file at path, or why it is not added.
EMSCRIPTEN_KEEPALIVE char* zelvik_probe(const char* path, int allowLarge) {
  const album::ViewerImage* viewer = Viewer();
  if (!viewer) return Answer({{"added", false}, {"reason", "the viewer could not be read"}});
  OptionPrompter prompter(allowLarge != 0);
  picturelist::PlainPictureRows rows;
  picturelist::PictureListEvents events;
  picturelist::PictureList list(rows, *viewer, prompter, events);
  list.SetCartridgeSize(album::kDefaultCartridgeSizeIndex);  // room for the one file
  const picturelist::AddReport added = list.AddPaths({{path, picturelist::DroppedKind::File}});
  if (rows.Count() != 1 || added.paths.empty()) {
    const picturelist::PathOutcome& outcome = added.paths.empty() ? picturelist::PathOutcome{} : added.paths.front();
    std::string reason = outcome.detail.empty() ? picturelist::DescribeOutcome(outcome.outcome) : outcome.detail;
    if (outcome.outcome == picturelist::AddOutcome::DeclinedTooLarge) reason += " (allow large pictures takes it)";
    return Answer({{"added", false}, {"reason", reason}});
  }
  const picturelist::PictureEntry& entry = rows.EntryAt(0);
  return Answer({{"added", true},
                 {"kind", entry.IsAlbum() ? "album" : "picture"},
                 {"typeText", picturelist::TypeText(entry.format)},
                 {"format", entry.format},
                 {"pictures", entry.pictureCount},
                 {"width", entry.width},
                 {"height", entry.height}});
}

// The handheld's screen (240x160) and the sheet's thumbnail (58x37) of the picture at path,
// made with the options (JSON), as RGBA into screen and thumb; JSON says how it went.
EMSCRIPTEN_KEEPALIVE char* zelvik_preview(const char* path, int format, const char* optionsText, std::uint8_t* screen,
                                          std::uint8_t* thumb) {
  const Json options = Json::parse(optionsText, nullptr, false);
  const bool allowLarge = options.is_object() && options.value("allowLarge", false);
  const bool rotate = !options.is_object() || options.value("rotate", true);
  const album::ConversionSettings settings = options.is_object() ? SettingsOf(options) : album::ConversionSettings{};
  if (!Viewer()) return Answer({{"failed", true}, {"reason", "the viewer could not be read"}});
  if (format == album::kAlbumFormat) return Answer({{"failed", true}, {"reason", "an album has no picture preview"}});
  album::DecodedPicture decoded = album::DecodePicture(path, format, allowLarge);
  if (!decoded.bitmap) return Answer({{"failed", true}, {"reason", album::DescribeDecodeFailure(decoded)}});
  album::FixedChoices choices(rotate, settings);
  const auto converted = album::ConvertPictureToRecord(decoded.bitmap.get(), choices);
  if (!converted) return Answer({{"failed", true}, {"reason", "the picture could not be converted"}});
  const album::FreeImageBitmap shown = album::RecordToBitmap(converted->record.data());
  if (!shown) return Answer({{"failed", true}, {"reason", "no memory for the preview"}});
  CopyRgba(shown.get(), screen);
  CopyRgba(converted->thumbnail.get(), thumb);
  return Answer({{"failed", false},
                 {"width", FreeImage_GetWidth(shown.get())},
                 {"height", FreeImage_GetHeight(shown.get())},
                 {"thumbWidth", FreeImage_GetWidth(converted->thumbnail.get())},
                 {"thumbHeight", FreeImage_GetHeight(converted->thumbnail.get())}});
}

// How many pictures each cartridge size holds with this viewer.
EMSCRIPTEN_KEEPALIVE char* zelvik_capacity() {
  const album::ViewerImage* viewer = Viewer();
  Json sizes = Json::array();
  for (int index = 0; index < album::kCartridgeSizeCount && viewer; ++index)
    sizes.push_back({{"mb", album::CartridgeSizeBytes(index) >> 20},
                     {"pictures", album::ComputeCapacity(index, static_cast<std::int32_t>(viewer->paddedSize))}});
  return Answer({{"sizes", sizes}});
}

// The files of a folder the page was given, by their paths relative to it (a JSON array), in
// the order the folder's walk adds them: {"order": [positions]}, without the paths it passes over.
EMSCRIPTEN_KEEPALIVE char* zelvik_walk_order(const char* pathsText) {
  const Json paths = Json::parse(pathsText, nullptr, false);
  std::vector<std::string> names;
  if (paths.is_array())
    for (const Json& path : paths) names.push_back(path.is_string() ? path.get<std::string>() : std::string());
  return Answer({{"order", picturelist::WalkOrder(names)}});
}

}  // extern "C"

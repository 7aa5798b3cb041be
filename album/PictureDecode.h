// Reading picture files: the one way the build, the preview and probing open and decode a
// picture. Only regular files are opened; the size is read from the header before any
// pixels; JPEGs come upright by their Exif orientation; pictures with fully transparent parts
// are laid over black; what the decoder says about a damaged file is kept.
#pragma once

#include <cstdint>
#include <string>

#include "FreeImageBitmap.h"

namespace album {

// A picture wider or higher than this is taken only when the person allowed it.
inline constexpr std::int32_t kLargePictureSide = 8192;

inline bool IsLargePicture(std::int32_t width, std::int32_t height) {
  return width > kLargePictureSide || height > kLargePictureSide;
}

enum class PictureFileStatus {
  Read,            // the header (or for DecodePicture the whole picture) was read
  NotARegularFile, // missing, a folder, a pipe or a device: never opened for reading
  NotAPicture,     // no format FreeImage reads claims it, by content or by name
  Unreadable,      // a picture format, but its header (or pixels) could not be read
  TooLarge,        // wider or higher than kLargePictureSide and not allowed
  NotReadableHere, // a format known by its header that this machine's decoders cannot read
};

struct PictureHeader {
  PictureFileStatus status = PictureFileStatus::NotARegularFile;
  std::int32_t format = -1;  // FREE_IMAGE_FORMAT
  std::int32_t width = 0;    // as seen: after the Exif orientation
  std::int32_t height = 0;
  std::int32_t bpp = 0;      // as the full decode will give it
  std::string reason;        // NotReadableHere: "HEIC: cannot be read on this machine (...)"
};

// What a file is and how large, without decoding pixels. The format comes from the content,
// else from the name. For the few formats FreeImage cannot read headers of alone, this
// decodes the picture.
[[nodiscard]] PictureHeader ReadPictureHeader(const std::string& path);

struct DecodedPicture {
  PictureFileStatus status = PictureFileStatus::NotARegularFile;
  FreeImageBitmap bitmap;    // upright; laid over black (then 24 bits) where it is transparent
  std::int32_t width = 0;    // of the decoded, upright picture
  std::int32_t height = 0;
  std::int32_t bpp = 0;      // as decoded, before being laid over black
  std::string messages;      // what the decoder said; on success the file is damaged
  std::string notes;         // what was left aside without harm (an unusable colour profile)

  bool ok() const { return status == PictureFileStatus::Read; }
  bool damaged() const { return ok() && !messages.empty(); }
};

// Decodes the picture at path in the given format. The header is checked first: a picture
// over kLargePictureSide is refused without decoding unless allowLarge. threads: how many
// threads a decoder that can share out one picture may use.
[[nodiscard]] DecodedPicture DecodePicture(const std::string& path, std::int32_t format, bool allowLarge,
                                           unsigned threads = 1);

// Why a picture gave no bitmap, for a person ("the picture is too large ...").
std::string DescribeDecodeFailure(const DecodedPicture& decoded);
// "damaged: <what the decoder said>, taken as far as it decodes".
std::string DescribeDamage(const DecodedPicture& decoded);

}  // namespace album

// What a picture file is and how large, as its header says, and the limits a picture's size is
// held to before its pixels are decoded.
#pragma once

#include <cstdint>
#include <string>

namespace album {

// A picture wider or higher than this is taken only when the person allowed it.
inline constexpr std::int32_t kLargePictureSide = 8192;

// Allowed or not, no picture of more pixels than this is decoded or converted: 2^29, so a
// 32768 x 16384 panorama still decodes.
inline constexpr std::int64_t kMostDecodedPixels = std::int64_t{1} << 29;

inline bool IsLargePicture(std::int32_t width, std::int32_t height) {
  return width > kLargePictureSide || height > kLargePictureSide;
}

enum class PictureFileStatus {
  Read,              // the header (or for DecodePicture the whole picture) was read
  NotARegularFile,   // missing, a folder, a pipe or a device: never opened for reading
  NotAPicture,       // no format FreeImage reads claims it, by content or by name
  Unreadable,        // a picture format, but its header (or pixels) could not be read
  TooLarge,          // wider or higher than kLargePictureSide and not allowed
  ReaderFailed,      // the format's reader crashed, ran out of time or gave nonsense
  TooLargeToDecode,  // the reader needed more memory than a picture of its size may take
  OutOfResources,    // this process lacks memory, descriptors or processes: no picture can be read
  NotReadableHere,   // a format known by its header that this machine's decoders cannot read
  ReaderMissing,     // the picture reader program is not where the programs look for it
};

struct PictureHeader {
  PictureFileStatus status = PictureFileStatus::NotARegularFile;
  std::string problem;       // ReaderFailed, OutOfResources: what went wrong
  std::int32_t format = -1;  // an id of the table of formats (PictureFormats.h)
  std::int32_t width = 0;    // as seen: after the Exif orientation
  std::int32_t height = 0;
  std::int32_t bpp = 0;  // as the full decode will give it
  // NotReadableHere: "HEIC: cannot be read on this machine (...)"; Unreadable HEIC or AVIF:
  // what is damaged.
  std::string reason;
};

}  // namespace album

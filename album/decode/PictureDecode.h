// Reading picture files: the one way the build, the preview, the row thumbnails and probing
// open and decode a picture. Only regular files are opened; the size is read from the header
// before any pixels; the pixels are decoded in the picture reader process (PictureReader.h),
// under limits that follow that size; JPEGs come upright by their Exif orientation; pictures
// with fully transparent parts are laid over black; what the decoder says about a damaged
// file is kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "FreeImageBitmap.h"
#include "PictureReader.h"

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
  std::int32_t format = -1;  // FREE_IMAGE_FORMAT
  std::int32_t width = 0;    // as seen: after the Exif orientation
  std::int32_t height = 0;
  std::int32_t bpp = 0;  // as the full decode will give it
  // NotReadableHere: "HEIC: cannot be read on this machine (...)"; Unreadable HEIC or AVIF:
  // what is damaged.
  std::string reason;
};

// What a file is and how large, without decoding pixels. The format comes from the content,
// else from the name. For GIF, DDS, IFF, WBMP and SGI our own code reads the size the header
// claims; for the few other formats FreeImage cannot read headers of alone, the picture
// reader decodes the picture.
[[nodiscard]] PictureHeader ReadPictureHeader(const std::filesystem::path& path);

struct DecodedPicture {
  PictureFileStatus status = PictureFileStatus::NotARegularFile;
  // Where the bitmap's pixels live (the reader's memory file, mapped): the bitmap does not own
  // them, so it is used while this picture lives; FreeImage_Clone makes one to keep.
  MappedPixels pixels;
  FreeImageBitmap bitmap;  // upright; laid over black (then 24 bits) where it is transparent;
                           // smaller than width x height when a reduced decode was asked for
  std::int32_t width = 0;  // of the upright picture as the file holds it
  std::int32_t height = 0;
  std::int32_t bpp = 0;     // as decoded, before being laid over black
  std::string messages;     // what the decoder said; on success the file is damaged
  bool endedEarly = false;  // the file ends before its header says: damaged
  // What the decoder's libraries said of a file that reads well; what was left aside without
  // harm (an unusable colour profile).
  std::string notes;
  std::string problem;  // ReaderFailed, OutOfResources: what went wrong

  bool ok() const { return status == PictureFileStatus::Read; }
  bool damaged() const { return ok() && (!messages.empty() || endedEarly); }
};

struct DecodeOptions {
  // 0: the whole picture. Otherwise the bitmap is wanted only this large (its longer side at
  // least this many pixels): a JPEG is then decoded at 1/2, 1/4 or 1/8 of its size by the
  // decoder's own scaling, much faster. Only for looking at; an album is always made from the
  // whole picture.
  std::int32_t reducedTo = 0;
  // How many threads a decoder that can share out one picture (HEIC, AVIF, JPEG XL) may use:
  // more than one only where a picture is converted alone.
  unsigned threads = 1;
};

// Decodes the picture at path in the given format. The header is checked first: a picture
// over kLargePictureSide is refused without decoding unless allowLarge.
[[nodiscard]] DecodedPicture DecodePicture(const std::filesystem::path& path, std::int32_t format, bool allowLarge,
                                           DecodeOptions options = {});

// Why a picture gave no bitmap, for a person ("the picture is too large ...").
std::string DescribeDecodeFailure(const DecodedPicture& decoded);
// "damaged: <what the decoder said>, taken as far as it decodes".
std::string DescribeDamage(const DecodedPicture& decoded);

}  // namespace album

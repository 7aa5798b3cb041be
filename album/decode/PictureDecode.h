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

#include "album/picture/DecodedPicture.h"
#include "album/picture/PictureHeader.h"

namespace album {

// What a file is and how large, without decoding pixels. The format comes from the content,
// else from the name. For GIF, DDS, IFF, WBMP and SGI our own code reads the size the header
// claims; for the few other formats FreeImage cannot read headers of alone, the picture
// reader decodes the picture.
[[nodiscard]] PictureHeader ReadPictureHeader(const std::filesystem::path& path);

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

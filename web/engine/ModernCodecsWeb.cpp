// The web engine is built without libheif and libjxl: HEIC, AVIF and JPEG XL files are still
// recognised by their signatures, and named as formats this edition cannot read, as the native
// programs name a format their decoders lack.
#include <array>
#include <cstring>
#include <string_view>

#include "album/codecs/OutsideDecoders.h"
#include "album/codecs/heif/HeifDecode.h"
#include "album/codecs/jxl/JxlDecode.h"
#include "album/picture/PictureFormats.h"

namespace album {

namespace {

constexpr const char* kNotBuiltIn = "its decoder is not built into the web edition";

std::string_view Brand(std::span<const std::uint8_t> start, std::size_t at) {
  return {reinterpret_cast<const char*>(start.data()) + at, 4};
}

PictureHeader NotReadable(std::int32_t format) {
  PictureHeader header;
  header.format = format;
  header.status = PictureFileStatus::NotReadableHere;
  header.reason = CannotReadHere(format, kNotBuiltIn);
  return header;
}

DecodedPicture NotDecodable(std::int32_t format) {
  DecodedPicture decoded;
  decoded.status = PictureFileStatus::NotReadableHere;
  decoded.messages = CannotReadHere(format, kNotBuiltIn);
  return decoded;
}

}  // namespace

// An ISO media file ("ftyp" box) whose brands are HEIF's.
std::optional<std::int32_t> HeifFormatOf(std::span<const std::uint8_t> start) {
  if (start.size() < 16 || Brand(start, 4) != "ftyp") return std::nullopt;
  std::size_t boxSize = (std::size_t{start[0]} << 24) | (start[1] << 16) | (start[2] << 8) | start[3];
  boxSize = std::min(boxSize, start.size());
  bool heif = false, av1 = false;
  for (std::size_t at = 8; at + 4 <= boxSize; at += at == 8 ? 8 : 4) {
    const auto brand = Brand(start, at);
    av1 = av1 || brand == "avif" || brand == "avis";
    heif = heif || av1 || brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" || brand == "hevc" ||
           brand == "hevx" || brand == "mif1" || brand == "msf1";
  }
  if (!heif) return std::nullopt;
  return av1 ? kAvifFormat : kHeicFormat;
}

PictureHeader ReadHeifHeader(std::FILE*, std::int32_t format) { return NotReadable(format); }

DecodedPicture DecodeHeif(std::FILE*, std::int32_t format, bool, unsigned) { return NotDecodable(format); }

// A bare code stream (FF 0A) or the container's signature box.
bool IsJxlStart(std::span<const std::uint8_t> start) {
  static constexpr std::array<std::uint8_t, 12> kContainer = {0,   0,   0,    0x0c, 'J',  'X',
                                                              'L', ' ', 0x0d, 0x0a, 0x87, 0x0a};
  if (start.size() >= 2 && start[0] == 0xff && start[1] == 0x0a) return true;
  return start.size() >= kContainer.size() && std::memcmp(start.data(), kContainer.data(), kContainer.size()) == 0;
}

PictureHeader ReadJxlHeader(std::FILE*) { return NotReadable(kJxlFormat); }

DecodedPicture DecodeJxl(std::FILE*, bool, unsigned) { return NotDecodable(kJxlFormat); }

}  // namespace album

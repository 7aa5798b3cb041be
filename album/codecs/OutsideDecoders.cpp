/*
 * Chooses between the libheif and libjxl decoders by the first bytes of an open file, and holds
 * helpers for turning decoded samples into finished pictures. Header reading and decoding each
 * look at the start afresh, then hand the rewound file to the decoder named by the format's table
 * entry. Decoded rows become a FreeImage bitmap in BitmapFromRows, and BringToSrgb then converts
 * that bitmap by the picture's profile.
 */
#include "album/codecs/OutsideDecoders.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "album/codecs/heif/HeifDecode.h"
#include "album/codecs/jxl/JxlDecode.h"
#include "album/colour/ColourManagement.h"
#include "album/picture/PictureFormats.h"

namespace album {

namespace {

// Enough of the start for the signatures and a HEIF 'ftyp' box with its compatible brands.
constexpr std::size_t kStartBytes = 256;

// The format whose signature the file's start bears, among those these decoders tell.
const PictureFormat* FormatOfStart(std::FILE* file) {
  std::array<std::uint8_t, kStartBytes> start{};
  std::rewind(file);
  const std::size_t got = std::fread(start.data(), 1, start.size(), file);
  std::rewind(file);  // whoever reads next starts at the start
  // A file shorter than the buffer gives a shorter span, so the signature checks do not take the
  // zero filling for file content.
  const std::span<const std::uint8_t> bytes(start.data(), got);
  for (const PictureFormat& format : PictureFormats()) {
    switch (format.signature) {
      case SignatureCheck::FreeImage: break;
      case SignatureCheck::HeifBrands:
        if (HeifFormatOf(bytes) == format.id) return &format;
        break;
      case SignatureCheck::JxlSignature:
        if (IsJxlStart(bytes)) return &format;
        break;
    }
  }
  return nullptr;
}

}  // namespace

void StartOutsideDecoders() { StartLibheif(); }

std::optional<PictureHeader> ReadOutsideHeader(std::FILE* file) {
  const PictureFormat* format = FormatOfStart(file);
  if (!format) return std::nullopt;
  // FormatOfStart returns only entries matched by HEIF brands or the JPEG XL signature, so
  // whatever is not libjxl's goes to libheif.
  PictureHeader header =
      format->decodedBy == DecodedBy::Libjxl ? ReadJxlHeader(file) : ReadHeifHeader(file, format->id);
  // A HEIF may name its primary picture without giving it a size.
  if (header.status == PictureFileStatus::Read && (header.width <= 0 || header.height <= 0)) {
    // Only a header that claims success is turned into damage; one already marked as failed keeps
    // its own status and reason.
    header.status = PictureFileStatus::Unreadable;
    header.damage = "damaged: the picture has no size";
  }
  return header;
}

DecodedPicture DecodeOutsidePicture(std::FILE* file, bool allowLarge, unsigned threads) {
  // The file may have changed since it was added: what it holds now decides.
  const PictureFormat* format = FormatOfStart(file);
  if (!format) {
    DecodedPicture decoded;
    decoded.status = PictureFileStatus::NotAPicture;
    return decoded;
  }
  return format->decodedBy == DecodedBy::Libjxl ? DecodeJxl(file, allowLarge, threads)
                                                : DecodeHeif(file, format->id, allowLarge, threads);
}

std::string CannotReadHere(std::int32_t format, const std::string& reason) {
  const PictureFormat* known = FindPictureFormat(format);
  const char* name = known ? known->name : nullptr;
  return std::string(name ? name : "picture") + ": cannot be read on this machine (" + reason + ")";
}

FreeImageBitmap BitmapFromRows(const std::uint8_t* pixels, std::size_t stride, std::int32_t width, std::int32_t height,
                               bool alpha, bool sixteenBits, std::uint32_t maxValue) {
  const int channels = alpha ? 4 : 3;
  FreeImageBitmap bitmap(FreeImage_Allocate(width, height, 8 * channels));
  if (!bitmap) return bitmap;
  // Adding half the divisor rounds to nearest: with maxValue 1023, a sample of 512 gives (130560 +
  // 511) / 1023 = 128, where plain division gives 127. Even 65535 * 255 + 32767 fits in 32 bits.
  const std::uint32_t half = maxValue / 2;
  for (std::int32_t row = 0; row < height; ++row) {
    // Each row is found by the stride, so padding after a row's last sample is skipped.
    const std::uint8_t* in = pixels + stride * static_cast<std::size_t>(row);
    // FreeImage's scan lines count from the bottom.
    BYTE* out = FreeImage_GetScanLine(bitmap.get(), height - 1 - row);
    for (std::int32_t x = 0; x < width; ++x, out += channels) {
      std::array<std::uint32_t, 4> sample{0, 0, 0, 255};
      for (int c = 0; c < channels; ++c) {
        if (!sixteenBits) {
          sample[c] = in[c];
        } else {
          std::uint16_t value;
          std::memcpy(&value, in + 2 * c, 2);
          // A sample above maxValue is clamped first; otherwise the result could pass 255 and wrap
          // in the cast to BYTE. maxValue must not be 0 on this path.
          sample[c] = (std::min<std::uint32_t>(value, maxValue) * 255 + half) / maxValue;
        }
      }
      in += channels * (sixteenBits ? 2 : 1);
      out[FI_RGBA_RED] = static_cast<BYTE>(sample[0]);
      out[FI_RGBA_GREEN] = static_cast<BYTE>(sample[1]);
      out[FI_RGBA_BLUE] = static_cast<BYTE>(sample[2]);
      if (alpha) out[FI_RGBA_ALPHA] = static_cast<BYTE>(sample[3]);
    }
  }
  return bitmap;
}

void BringToSrgb(DecodedPicture& decoded, std::span<const std::uint8_t> profile) {
  std::string note = ConvertToSrgb(decoded.bitmap.get(), profile);
  if (!note.empty()) decoded.notes = std::move(note);
}

std::optional<std::string> ReadWholeFile(std::FILE* file) {
  std::string contents;
  std::rewind(file);
  std::array<char, 65536> chunk{};
  while (const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file)) contents.append(chunk.data(), got);
  // fread returns 0 both at the end and on an error; the error flag, cleared by the rewind above,
  // tells them apart, and a partial read is dropped.
  if (std::ferror(file)) return std::nullopt;
  return contents;
}

}  // namespace album

/*
 * Turns a bitmap into the bytes of a HEIC, AVIF or JPEG XL file in memory. EncodeModern picks the
 * libheif or the libjxl path by the format asked for; both take their pixels from TopDownRgb, and
 * SaveModern puts the result on disk. Failure travels as an empty vector, with a message when the
 * caller gave a string for it, so neither path may return half a file. Encoders, contexts and
 * images sit in LibraryHandle types, which lets the early returns go without clean-up code.
 */
#include "tools/ModernEncode.h"

#include <jxl/encode.h>
#include <libheif/heif.h>

#include <algorithm>
#include <fstream>

#include "album/base/LibraryHandle.h"

namespace tools {

namespace {

using HeifContext = album::LibraryHandle<heif_context, heif_context_free>;
using HeifImage = album::LibraryHandle<heif_image, heif_image_release>;
using HeifEncoder = album::LibraryHandle<heif_encoder, heif_encoder_release>;
using HeifEncodingOptions = album::LibraryHandle<heif_encoding_options, heif_encoding_options_free>;
using JxlEncoderHandle = album::LibraryHandle<JxlEncoder, JxlEncoderDestroy>;

bool HasAlpha(FIBITMAP* bitmap) { return FreeImage_GetBPP(bitmap) == 32; }

// The bitmap's pixels top row first as R, G, B (and A) bytes.
std::vector<std::uint8_t> TopDownRgb(FIBITMAP* bitmap) {
  const unsigned width = FreeImage_GetWidth(bitmap), height = FreeImage_GetHeight(bitmap);
  const unsigned channels = HasAlpha(bitmap) ? 4 : 3;
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * channels);
  std::uint8_t* out = pixels.data();
  for (unsigned row = 0; row < height; ++row) {
    // FreeImage keeps the bottom row first, so output row 0 is scan line height - 1. Asking for
    // each row's address also steps over the padding: five 24-bit pixels are 15 bytes but take 16.
    const BYTE* in = FreeImage_GetScanLine(bitmap, static_cast<int>(height - 1 - row));
    for (unsigned x = 0; x < width; ++x, in += channels) {
      *out++ = in[FI_RGBA_RED];
      *out++ = in[FI_RGBA_GREEN];
      *out++ = in[FI_RGBA_BLUE];
      if (channels == 4) *out++ = in[FI_RGBA_ALPHA];
    }
  }
  return pixels;
}

bool Failed(const heif_error& error, std::string* message) {
  if (error.code == heif_error_Ok) return false;
  if (message) *message = error.message ? error.message : "libheif error";
  return true;
}

HeifImage HeifImageOf(FIBITMAP* bitmap, const ModernEncoding& encoding, std::string* error) {
  const int width = static_cast<int>(FreeImage_GetWidth(bitmap)),
            height = static_cast<int>(FreeImage_GetHeight(bitmap));
  const bool alpha = HasAlpha(bitmap), deep = encoding.bitDepth > 8;
  const int channels = alpha ? 4 : 3;
  // Above 8 bits a sample takes two bytes, low byte first; the loop below must write the layout
  // chosen here.
  const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                  : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  heif_image* raw = nullptr;
  if (Failed(heif_image_create(width, height, heif_colorspace_RGB, chroma, &raw), error)) return nullptr;
  HeifImage image(raw);
  if (Failed(heif_image_add_plane(image.get(), heif_channel_interleaved, width, height, encoding.bitDepth), error))
    return nullptr;
  int stride = 0;
  // The stride is in bytes and may be larger than a row of pixels, hence the copy row by row.
  std::uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
  const std::vector<std::uint8_t> pixels = TopDownRgb(bitmap);
  const int maxValue = (1 << encoding.bitDepth) - 1;
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* in = pixels.data() + std::size_t(row) * width * channels;
    std::uint8_t* out = plane + std::size_t(row) * stride;
    if (!deep) {
      std::copy(in, in + std::size_t(width) * channels, out);
      continue;
    }
    for (int i = 0; i < width * channels; ++i) {
      // Scales 0..255 to 0..maxValue, the 127 rounding to the nearest. At 10 bits maxValue is
      // 1023: 128 gives (130944 + 127) / 255 = 514, and 255 gives 1023.
      const auto value = static_cast<std::uint16_t>((in[i] * maxValue + 127) / 255);
      out[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
      out[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
    }
  }
  // The profile only labels the pixels; nothing here converts them to it.
  if (!encoding.iccProfile.empty() &&
      Failed(
          heif_image_set_raw_color_profile(image.get(), "prof", encoding.iccProfile.data(), encoding.iccProfile.size()),
          error))
    return nullptr;
  return image;
}

// libheif hands over the finished file through this callback. It appends, so the file may arrive
// in several pieces; `userdata` must be the vector given to heif_context_write.
heif_error WriteToVector(heif_context*, const void* data, std::size_t size, void* userdata) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(userdata);
  bytes->insert(bytes->end(), static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

std::vector<std::uint8_t> EncodeHeif(FIBITMAP* bitmap, const ModernEncoding& encoding, std::string* error) {
  HeifContext context(heif_context_alloc());
  heif_encoder* rawEncoder = nullptr;
  const heif_compression_format coding =
      encoding.format == ModernFormat::Avif ? heif_compression_AV1 : heif_compression_HEVC;
  if (Failed(heif_context_get_encoder_for_format(context.get(), coding, &rawEncoder), error)) return {};
  HeifEncoder encoder(rawEncoder);
  heif_encoder_set_lossy_quality(encoder.get(), encoding.quality);
  // 4:2:0, as phones write them (and the only chroma libaom takes deeper than 8 bits here).
  heif_encoder_set_parameter_string(encoder.get(), "chroma", "420");
  // HEVC has a single fast step, so speeds 1 and 9 both give ultrafast; AV1 takes the number
  // itself, with 12 cut to 9.
  if (encoding.speed > 0) {
    if (coding == heif_compression_HEVC)
      heif_encoder_set_parameter(encoder.get(), "preset", "ultrafast");
    else
      heif_encoder_set_parameter_integer(encoder.get(), "speed", std::min(encoding.speed, 9));
  }
  HeifEncodingOptions options(heif_encoding_options_alloc());
  // A picture whose size the coding pads is cropped by a 'clap' box, not wrapped in a grid:
  // the file holds one coded picture a picture.
  options->macOS_compatibility_workaround = 0;
  if (encoding.secondPicture) {
    // Stored first, yet not the primary picture: the reader must follow the primary mark.
    const auto second = HeifImageOf(encoding.secondPicture, encoding, error);
    if (!second ||
        Failed(heif_context_encode_image(context.get(), second.get(), encoder.get(), options.get(), nullptr), error))
      return {};
  }
  const auto image = HeifImageOf(bitmap, encoding, error);
  if (!image) return {};
  // Set only now, since the options are shared: the second picture is already encoded and keeps
  // the default orientation. The cast works because heif_orientation uses the Exif numbers 1..8.
  options->image_orientation = static_cast<heif_orientation>(encoding.orientation);
  heif_image_handle* handle = nullptr;
  if (Failed(heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(), &handle), error))
    return {};
  // libheif makes the first picture encoded the primary one, which would be the second picture
  // when there is one. Releasing the handle afterwards leaves the picture in the context.
  heif_context_set_primary_image(context.get(), handle);
  heif_image_handle_release(handle);
  std::vector<std::uint8_t> bytes;
  heif_writer writer{1, WriteToVector};
  if (Failed(heif_context_write(context.get(), &writer, &bytes), error)) return {};
  return bytes;
}

std::vector<std::uint8_t> EncodeJxl(FIBITMAP* bitmap, const ModernEncoding& encoding, std::string* error) {
  const auto fail = [error](const char* what) {
    if (error) *error = what;
    return std::vector<std::uint8_t>{};
  };
  const JxlEncoderHandle encoder(JxlEncoderCreate(nullptr));
  const bool alpha = HasAlpha(bitmap);
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = FreeImage_GetWidth(bitmap);
  info.ysize = FreeImage_GetHeight(bitmap);
  info.bits_per_sample = 8;
  info.num_color_channels = 3;
  info.alpha_bits = alpha ? 8 : 0;
  info.num_extra_channels = alpha ? 1 : 0;
  info.orientation = static_cast<JxlOrientation>(encoding.orientation);
  // Lossless coding needs the original colour space kept; with JXL_FALSE the encoder may use its
  // own, which suits lossy coding. The test must stay the same as the one before
  // JxlEncoderSetFrameLossless.
  info.uses_original_profile = encoding.quality >= 100 ? JXL_TRUE : JXL_FALSE;
  if (JxlEncoderSetBasicInfo(encoder.get(), &info) != JXL_ENC_SUCCESS) return fail("basic info refused");
  if (!encoding.iccProfile.empty()) {
    if (JxlEncoderSetICCProfile(encoder.get(), encoding.iccProfile.data(), encoding.iccProfile.size()) !=
        JXL_ENC_SUCCESS)
      return fail("ICC profile refused");
  } else {
    JxlColorEncoding srgb{};
    JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
    JxlEncoderSetColorEncoding(encoder.get(), &srgb);
  }
  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
  if (encoding.quality >= 100) {
    JxlEncoderSetFrameLossless(settings, JXL_TRUE);
  } else {
    // Roughly the command-line encoder's mapping of a JPEG-like quality to a distance.
    const float distance = encoding.quality >= 30 ? 0.1f + static_cast<float>(100 - encoding.quality) * 0.09f : 6.4f;
    // Quality 90 gives distance 0.1 + 10 * 0.09 = 1.0 and quality 30 gives 6.4. Lower qualities
    // stay at 6.4, so the two branches meet without a jump.
    JxlEncoderSetFrameDistance(settings, distance);
  }
  if (encoding.speed > 0) JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, 3);
  const std::vector<std::uint8_t> pixels = TopDownRgb(bitmap);
  const JxlPixelFormat format{alpha ? 4u : 3u, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  if (JxlEncoderAddImageFrame(settings, &format, pixels.data(), pixels.size()) != JXL_ENC_SUCCESS)
    return fail("frame refused");
  // Says that no frame follows, which the encoder has to know to mark the last frame and end the
  // file.
  JxlEncoderCloseInput(encoder.get());
  std::vector<std::uint8_t> bytes(65536);
  std::uint8_t* next = bytes.data();
  std::size_t available = bytes.size();
  for (;;) {
    const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder.get(), &next, &available);
    if (status == JXL_ENC_SUCCESS) break;
    if (status != JXL_ENC_NEED_MORE_OUTPUT) return fail("encoding failed");
    // resize may move the buffer, so the position is kept as an offset and `next` rebuilt from it.
    // With all 65536 bytes used, the buffer grows to 131072 and 65536 are free.
    const std::size_t used = next - bytes.data();
    bytes.resize(bytes.size() * 2);
    next = bytes.data() + used;
    available = bytes.size() - used;
  }
  bytes.resize(next - bytes.data());
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> EncodeModern(FIBITMAP* bitmap, const ModernEncoding& encoding, std::string* error) {
  return encoding.format == ModernFormat::Jxl ? EncodeJxl(bitmap, encoding, error)
                                              : EncodeHeif(bitmap, encoding, error);
}

bool SaveModern(const std::filesystem::path& file, FIBITMAP* bitmap, const ModernEncoding& encoding) {
  const std::vector<std::uint8_t> bytes = EncodeModern(bitmap, encoding);
  // Checked before the file is opened, so a failed encoding does not truncate a file already
  // there.
  if (bytes.empty()) return false;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // An open that failed leaves the stream in error, so it ends as false here too; the flush brings
  // out write errors still held back by the buffer.
  return static_cast<bool>(out.flush());
}

}  // namespace tools

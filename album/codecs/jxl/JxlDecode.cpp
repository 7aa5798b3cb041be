/*
 * Recognises JPEG XL data, reads its size and alpha, and decodes its first frame by answering
 * libjxl's events in a loop. The header path feeds the decoder a growing piece of the file and
 * stops at the basic info; the full path hands over the whole file at once. There the basic info
 * fixes the pixel format, which the colour profile query and the output buffer then both use.
 * Results start out as Unreadable, so an early return reports failure unless a later status was
 * set.
 */
#include "album/codecs/jxl/JxlDecode.h"

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

#include <string>
#include <utility>
#include <vector>

#include "album/base/LibraryHandle.h"
#include "album/codecs/OutsideDecoders.h"
#include "album/picture/PictureFormats.h"

namespace album {

namespace {

using Decoder = LibraryHandle<JxlDecoder, JxlDecoderDestroy>;
using Runner = LibraryHandle<void, JxlThreadParallelRunnerDestroy>;

// Orientations 5 to 8 turn the picture a quarter: its width and height trade places.
std::pair<std::int32_t, std::int32_t> UprightSize(const JxlBasicInfo& info) {
  const auto width = static_cast<std::int32_t>(info.xsize), height = static_cast<std::int32_t>(info.ysize);
  if (info.orientation >= JXL_ORIENT_TRANSPOSE) return {height, width};
  return {width, height};
}

// The basic header sits at the start: the first bytes are usually enough, the file is read on
// only when they are not (a large box ahead of the codestream).
constexpr std::size_t kHeaderBytes = 4096;

}  // namespace

bool IsJxlStart(std::span<const std::uint8_t> start) {
  // A start too short to judge gets a third answer from libjxl and counts as no match, like a
  // wrong signature.
  const JxlSignature signature = JxlSignatureCheck(start.data(), start.size());
  return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
}

PictureHeader ReadJxlHeader(std::FILE* file) {
  PictureHeader header;
  header.format = kJxlFormat;
  header.status = PictureFileStatus::Unreadable;
  const Decoder decoder(JxlDecoderCreate(nullptr));
  if (!decoder || JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS) return header;
  std::rewind(file);
  std::vector<std::uint8_t> bytes;
  for (;;) {
    const std::size_t had = bytes.size();
    // Reads 4096 bytes first, then doubles the total: 4096, 8192, 16384. The resize after the read
    // cuts the vector back to what really arrived.
    bytes.resize(had + std::max(kHeaderBytes, had));
    const std::size_t got = std::fread(bytes.data() + had, 1, bytes.size() - had, file);
    bytes.resize(had + got);
    // The vector may have moved while growing, so the decoder starts over from byte 0 each round.
    // The reset also drops the event subscription, which is why it is made again.
    JxlDecoderReset(decoder.get());
    JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO);
    JxlDecoderSetInput(decoder.get(), bytes.data(), bytes.size());
    // A file of exactly 4096 bytes fills the first read without reaching end of file; the next
    // read then gets 0 bytes, which also marks the end.
    const bool whole = got == 0 || std::feof(file);
    if (whole) JxlDecoderCloseInput(decoder.get());
    const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
    if (status == JXL_DEC_BASIC_INFO) break;
    // Wanting more input after the whole file was given means there is no complete header. This
    // test also ends the loop for a cut-off file.
    if (status != JXL_DEC_NEED_MORE_INPUT || whole) return header;
  }
  JxlBasicInfo info{};
  if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS) return header;
  std::tie(header.width, header.height) = UprightSize(info);
  header.bpp = info.alpha_bits > 0 ? 32 : 24;
  header.status = PictureFileStatus::Read;
  return header;
}

DecodedPicture DecodeJxl(std::FILE* file, bool allowLarge, unsigned threads) {
  DecodedPicture decoded;
  decoded.status = PictureFileStatus::Unreadable;
  const auto contents = ReadWholeFile(file);
  const Decoder decoder(JxlDecoderCreate(nullptr));
  if (!contents || !decoder) return decoded;
  Runner runner;
  // With one thread, or when the runner cannot be made, no runner is set and libjxl decodes on the
  // calling thread.
  if (threads > 1) {
    runner.reset(JxlThreadParallelRunnerCreate(nullptr, threads));
    if (runner) JxlDecoderSetParallelRunner(decoder.get(), JxlThreadParallelRunner, runner.get());
  }
  JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE);
  JxlDecoderSetInput(decoder.get(), reinterpret_cast<const std::uint8_t*>(contents->data()), contents->size());
  JxlDecoderCloseInput(decoder.get());

  JxlBasicInfo info{};
  // Channels and sample type are placeholders until the basic info arrives. The last 0 asks for
  // rows without padding, which the stride further down relies on.
  JxlPixelFormat pixelFormat{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  std::vector<std::uint8_t> pixels, profile;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
    if (status == JXL_DEC_BASIC_INFO) {
      if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS) break;
      std::tie(decoded.width, decoded.height) = UprightSize(info);
      decoded.bpp = info.alpha_bits > 0 ? 32 : 24;
      // Checked before the pixel buffer is allocated; the caller still gets the size and depth
      // along with TooLarge.
      if (!allowLarge && IsLargePicture(decoded.width, decoded.height)) {
        decoded.status = PictureFileStatus::TooLarge;
        return decoded;
      }
      pixelFormat.num_channels = info.alpha_bits > 0 ? 4 : 3;
      // A 10-bit picture, for example, comes out as 16-bit samples, which libjxl scales to the
      // full range; hence the maximum of 65535 below.
      pixelFormat.data_type = info.bits_per_sample > 8 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8;
    } else if (status == JXL_DEC_COLOR_ENCODING) {
      // Where the decoder chooses the colours (the usual lossy coding), it gives sRGB itself.
      if (!info.uses_original_profile) JxlDecoderSetPreferredColorProfile(decoder.get(), &kJxlSrgb);
      // Asked only after the preferred profile is set, so that the answer describes the pixels the
      // decoder will deliver, not the colours stored in the file.
      std::size_t size = 0;
      if (JxlDecoderGetICCProfileSize(decoder.get(), &pixelFormat, JXL_COLOR_PROFILE_TARGET_DATA, &size) ==
              JXL_DEC_SUCCESS &&
          size > 0) {
        profile.resize(size);
        if (JxlDecoderGetColorAsICCProfile(decoder.get(), &pixelFormat, JXL_COLOR_PROFILE_TARGET_DATA, profile.data(),
                                           size) != JXL_DEC_SUCCESS)
          profile.clear();
      }
    } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
      std::size_t size = 0;
      if (JxlDecoderImageOutBufferSize(decoder.get(), &pixelFormat, &size) != JXL_DEC_SUCCESS) break;
      // The decoder writes through this pointer until the full image event, so the vector must not
      // be resized in between.
      pixels.resize(size);
      if (JxlDecoderSetImageOutBuffer(decoder.get(), &pixelFormat, pixels.data(), size) != JXL_DEC_SUCCESS) break;
    } else if (status == JXL_DEC_FULL_IMAGE) {
      // The first frame is the picture (of an animation, its first frame).
      const bool deep = pixelFormat.data_type == JXL_TYPE_UINT16;
      // Bytes per row: 100 pixels with alpha in 16 bits take 100 * 4 * 2 = 800.
      const std::size_t stride = static_cast<std::size_t>(decoded.width) * pixelFormat.num_channels * (deep ? 2 : 1);
      decoded.bitmap = BitmapFromRows(pixels.data(), stride, decoded.width, decoded.height,
                                      pixelFormat.num_channels == 4, deep, deep ? 65535 : 255);
      // Running out of memory is thrown, not reported as a damaged file.
      if (!decoded.bitmap) throw std::bad_alloc();
      decoded.status = PictureFileStatus::Read;
      BringToSrgb(decoded, profile);
      return decoded;
    } else if (status == JXL_DEC_NEED_MORE_INPUT) {
      decoded.damage = "damaged: the file ends before the picture does";
      return decoded;
    } else {
      break;  // JXL_DEC_ERROR, or the end without a picture
    }
  }
  decoded.damage = "damaged: the JPEG XL decoder could not read it";
  return decoded;
}

}  // namespace album

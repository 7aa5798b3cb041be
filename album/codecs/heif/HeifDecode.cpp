/*
 * Recognises HEIF and AVIF files by their brands and reads their primary picture through libheif,
 * either as a header or as a finished sRGB bitmap. Both ways begin in OpenHeif, which parses the
 * boxes over the caller's open file and keeps the context, the picture handle and any error
 * together. The header stops at what the handle says; decoding goes on to pixels, which pass
 * through BitmapFromRows and then BringToSrgb with the profile from ProfileOf. Failures are sorted
 * into codings this machine cannot read and damaged files. The caller's file must stay open while
 * an OpenedHeif lives.
 */
#include "album/codecs/heif/HeifDecode.h"

#include <libheif/heif.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "album/base/LibraryHandle.h"
#include "album/codecs/OutsideDecoders.h"
#include "album/colour/ColourManagement.h"
#include "album/picture/PictureFormats.h"

namespace album {

namespace {

using Context = LibraryHandle<heif_context, heif_context_free>;
using Handle = LibraryHandle<heif_image_handle, heif_image_handle_release>;
using Image = LibraryHandle<heif_image, heif_image_release>;
using DecodingOptions = LibraryHandle<heif_decoding_options, heif_decoding_options_free>;
using Nclx = LibraryHandle<heif_color_profile_nclx, heif_nclx_color_profile_free>;

// libheif reads through our open file: the regular-file checks made when opening it hold.
struct OpenFile {
  // Borrowed from the caller; nothing here closes it.
  std::FILE* file;
  std::int64_t size;
};

std::int64_t Position(void* data) { return ::ftello(static_cast<OpenFile*>(data)->file); }
// All or nothing: a short read counts as a failure, which libheif expects as a value other than 0.
int Read(void* out, std::size_t size, void* data) {
  return std::fread(out, 1, size, static_cast<OpenFile*>(data)->file) == size ? 0 : 1;
}
int Seek(std::int64_t position, void* data) { return ::fseeko(static_cast<OpenFile*>(data)->file, position, SEEK_SET); }
// The file is taken as complete at the size measured on opening, so there is no waiting. With a
// size of 1000, a target of 1000 is reached and 1001 lies beyond the end.
heif_reader_grow_status WaitForSize(std::int64_t target, void* data) {
  return target <= static_cast<OpenFile*>(data)->size ? heif_reader_grow_status_size_reached
                                                      : heif_reader_grow_status_size_beyond_eof;
}
constexpr heif_reader kFileReader{1, Position, Read, Seek, WaitForSize};

heif_compression_format CodingOf(std::int32_t format) {
  return format == kAvifFormat ? heif_compression_AV1 : heif_compression_HEVC;
}
const char* CodingName(std::int32_t format) { return format == kAvifFormat ? "AV1" : "HEVC"; }

// libheif leaves out items of a coding it does not know: the primary mark then points at
// nothing it kept.
bool PrimaryLeftOut(const heif_error& error) {
  // The subcode alone does not say which reference is broken, so the message is searched for the
  // name of the primary item box, "pitm".
  return error.subcode == heif_suberror_Nonexisting_item_referenced && error.message &&
         std::string_view(error.message).find("pitm") != std::string_view::npos;
}

bool IsUnsupported(const heif_error& error) {
  return error.code == heif_error_Unsupported_feature || error.code == heif_error_Unsupported_filetype ||
         error.code == heif_error_Plugin_loading_error || PrimaryLeftOut(error);
}

std::string Reason(const heif_error& error) {
  if (PrimaryLeftOut(error)) return "its picture is in a coding this machine's libheif does not know";
  return error.message ? error.message : "libheif gave no reason";
}

// What an error of libheif makes of the picture, and the reason shown: a coding or feature this
// machine's libheif lacks, or damage. The message is the error's own, kept where it outlives it.
// A libheif error as the header or picture says it: a coding this machine cannot decode (the
// reason) or a damaged file (the damage).
template <typename Said>
void SetFailure(Said& said, const heif_error& error, const std::string& message, std::int32_t format) {
  // Works on a PictureHeader or a DecodedPicture alike. The unsupported branch reads error.message
  // again through Reason, so the context that owns the text must still be alive.
  if (IsUnsupported(error)) {
    said.status = PictureFileStatus::NotReadableHere;
    said.reason = CannotReadHere(format, Reason(error));
  } else {
    said.status = PictureFileStatus::Unreadable;
    said.damage = "damaged: " + message;
  }
}

std::string NoDecoder(std::int32_t format) {
  return CannotReadHere(format, std::string("this machine's libheif has no ") + CodingName(format) + " decoder");
}

// The file's boxes, parsed, with its primary picture's handle; the error when they cannot be.
struct OpenedHeif {
  // Read from until the context goes: kept where moving this does not move it.
  std::unique_ptr<OpenFile> file;
  // Members are destroyed in reverse order: the handle goes before its context, and the context
  // before the OpenFile it reads through. Keep them declared in this order.
  Context context;
  Handle primary;
  heif_error error{heif_error_Ok, heif_suberror_Unspecified, ""};
  std::string message;
};

OpenedHeif OpenHeif(std::FILE* file) {
  StartLibheif();
  OpenedHeif opened;
  // libheif is given this object's address as its user data, so it lives on the heap, where
  // returning or moving the OpenedHeif leaves the address unchanged.
  opened.file = std::make_unique<OpenFile>(OpenFile{file, 0});
  std::fseek(file, 0, SEEK_END);
  opened.file->size = ::ftello(file);
  std::rewind(file);
  opened.context.reset(heif_context_alloc());
  opened.error = heif_context_read_from_reader(opened.context.get(), &kFileReader, opened.file.get(), nullptr);
  if (opened.error.code == heif_error_Ok) {
    // Stays null if libheif fails, which leaves primary empty; callers check the error before
    // using it.
    heif_image_handle* handle = nullptr;
    opened.error = heif_context_get_primary_image_handle(opened.context.get(), &handle);
    opened.primary.reset(handle);
  }
  // The message lives in the context: keep a copy.
  if (opened.error.code != heif_error_Ok) opened.message = opened.error.message ? opened.error.message : "";
  return opened;
}

// The colour space a picture says it is in, as an ICC profile: its own, or one made from the
// primaries of its nclx colour box when they are not sRGB's.
std::vector<std::uint8_t> ProfileOf(const heif_image_handle* handle) {
  // An empty result means there is no profile to apply: none was given, it could not be read, or
  // the primaries are sRGB's or unspecified.
  switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
      std::vector<std::uint8_t> bytes(heif_image_handle_get_raw_color_profile_size(handle));
      if (bytes.empty() || heif_image_handle_get_raw_color_profile(handle, bytes.data()).code != heif_error_Ok)
        return {};
      return bytes;
    }
    case heif_color_profile_type_nclx: {
      heif_color_profile_nclx* raw = nullptr;
      if (heif_image_handle_get_nclx_color_profile(handle, &raw).code != heif_error_Ok) return {};
      // Owned before the primaries are looked at, so the early return below frees it too.
      const Nclx nclx(raw);
      // 1 is sRGB's primaries, 2 leaves them unspecified.
      if (nclx->color_primaries == heif_color_primaries_ITU_R_BT_709_5 ||
          nclx->color_primaries == heif_color_primaries_unspecified)
        return {};
      const RgbPrimaries primaries{nclx->color_primary_red_x,   nclx->color_primary_red_y,  nclx->color_primary_green_x,
                                   nclx->color_primary_green_y, nclx->color_primary_blue_x, nclx->color_primary_blue_y,
                                   nclx->color_primary_white_x, nclx->color_primary_white_y};
      return MakeRgbProfile(primaries, ToneCurve::Srgb);
    }
    default: return {};
  }
}

}  // namespace

void StartLibheif() {
  // Reached from StartOutsideDecoders and again from every OpenHeif, possibly on several threads;
  // the flag makes the later calls do nothing.
  static std::once_flag started;
  std::call_once(started, [] { heif_init(nullptr); });
}

std::optional<std::int32_t> HeifFormatOf(std::span<const std::uint8_t> start) {
  // Twelve bytes are the least that hold the box size, the 'ftyp' mark and the main brand, four
  // bytes each.
  if (start.size() < 12 || heif_check_filetype(start.data(), static_cast<int>(start.size())) == heif_filetype_no)
    return std::nullopt;
  const heif_brand2 brand = heif_read_main_brand(start.data(), static_cast<int>(start.size()));
  if (brand == heif_fourcc_to_brand("avif") || brand == heif_fourcc_to_brand("avis")) return kAvifFormat;
  if (brand == heif_fourcc_to_brand("mif1") || brand == heif_fourcc_to_brand("msf1")) {
    // A plain HEIF brand: the compatible brands tell the coding.
    heif_brand2* brands = nullptr;
    int count = 0;
    bool av1 = false;
    if (heif_list_compatible_brands(start.data(), static_cast<int>(start.size()), &brands, &count).code ==
        heif_error_Ok) {
      // One AVIF brand anywhere in the list is enough: "mif1" with "avif" among its compatible
      // brands is AVIF, while "mif1" without one falls to HEIC.
      for (int i = 0; i < count; ++i)
        av1 = av1 || brands[i] == heif_fourcc_to_brand("avif") || brands[i] == heif_fourcc_to_brand("avis");
      heif_free_list_of_compatible_brands(brands);
    }
    return av1 ? kAvifFormat : kHeicFormat;
  }
  // Other main brands that libheif did not rule out are taken as HEIC.
  return kHeicFormat;
}

PictureHeader ReadHeifHeader(std::FILE* file, std::int32_t format) {
  PictureHeader header;
  header.format = format;
  const OpenedHeif heif = OpenHeif(file);
  if (heif.error.code != heif_error_Ok) {
    SetFailure(header, heif.error, heif.message, format);
    return header;
  }
  header.width = heif_image_handle_get_width(heif.primary.get());
  header.height = heif_image_handle_get_height(heif.primary.get());
  // The depth of the bitmap that decoding would give, not of the samples in the file.
  header.bpp = heif_image_handle_has_alpha_channel(heif.primary.get()) ? 32 : 24;
  header.status = PictureFileStatus::Read;
  // Checked after the size is filled in, so a picture without a decoder here still reports its
  // width and height.
  if (!heif_have_decoder_for_format(CodingOf(format))) {
    header.status = PictureFileStatus::NotReadableHere;
    header.reason = NoDecoder(format);
  }
  return header;
}

DecodedPicture DecodeHeif(std::FILE* file, std::int32_t format, bool allowLarge, unsigned threads) {
  DecodedPicture decoded;
  const OpenedHeif heif = OpenHeif(file);
  if (heif.error.code != heif_error_Ok) {
    SetFailure(decoded, heif.error, heif.message, format);
    return decoded;
  }
  const heif_image_handle* primary = heif.primary.get();
  decoded.width = heif_image_handle_get_width(primary);
  decoded.height = heif_image_handle_get_height(primary);
  const bool alpha = heif_image_handle_has_alpha_channel(primary) != 0;
  decoded.bpp = alpha ? 32 : 24;
  // Judged by the size the handle gives, before any pixels are decoded or memory is taken for
  // them.
  if (!allowLarge && IsLargePicture(decoded.width, decoded.height)) {
    decoded.status = PictureFileStatus::TooLarge;
    return decoded;
  }
  if (!heif_have_decoder_for_format(CodingOf(format))) {
    decoded.status = PictureFileStatus::NotReadableHere;
    decoded.reason = NoDecoder(format);
    return decoded;
  }

  heif_context_set_max_decoding_threads(heif.context.get(), static_cast<int>(std::max(1u, threads)));
  // More than 8 bits need two bytes a sample: a 10-bit picture is asked for as RRGGBB, an 8-bit
  // one as RGB. The same flag tells BitmapFromRows how to step through the rows, so the two must
  // agree.
  const bool deep = heif_image_handle_get_luma_bits_per_pixel(primary) > 8;
  const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                  : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  const DecodingOptions options(heif_decoding_options_alloc());
  heif_image* raw = nullptr;
  const heif_error error = heif_decode_image(primary, &raw, heif_colorspace_RGB, chroma, options.get());
  // Owned at once, so that each return below releases the image.
  const Image image(raw);
  if (error.code != heif_error_Ok || !image) {
    SetFailure(decoded, error, error.message ? error.message : "", format);
    return decoded;
  }
  int stride = 0;
  const std::uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  // The bits that carry value, not the storage width: 10 for a 10-bit picture held in 16-bit
  // samples.
  const int bits = heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved);
  // The decoded image's own size replaces the handle's, since the rows are walked by it.
  decoded.width = heif_image_get_width(image.get(), heif_channel_interleaved);
  decoded.height = heif_image_get_height(image.get(), heif_channel_interleaved);
  // Keeping bits between 1 and 16 makes the shift below valid and its maximum neither 0 nor above
  // 65535; 10 bits give 1023.
  if (!pixels || bits < 1 || bits > 16 || decoded.width <= 0 || decoded.height <= 0) {
    decoded.status = PictureFileStatus::Unreadable;
    decoded.damage = "damaged: the decoder gave no pixels";
    return decoded;
  }
  decoded.bitmap = BitmapFromRows(pixels, static_cast<std::size_t>(stride), decoded.width, decoded.height, alpha, deep,
                                  (1u << bits) - 1);
  // Thrown rather than recorded as damage, because a lack of memory is not the picture's fault.
  if (!decoded.bitmap) throw std::bad_alloc();
  decoded.status = PictureFileStatus::Read;
  // The profile comes from the handle, which is still valid because heif lives to the end of this
  // function.
  BringToSrgb(decoded, ProfileOf(primary));
  return decoded;
}

}  // namespace album

// Arbitrary bytes as a picture file, decoded as a build decodes it: the header, then the pixels
// in the reader process (FreeImage's readers, libheif and libjxl), then the conversion to a
// record, colour managed and not. The first byte picks the file's extension, which decides the
// format when the content names none. A reader that crashes or
// spins in the reader process is an outcome here, not a finding; a fault of ours in this
// process (the reader's answer taken in, the pixels converted) is.
#include "album/base/FreeImageBitmap.h"
#include "album/build/BuildProgress.h"
#include "album/convert/PictureConversion.h"
#include "album/decode/PictureDecode.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
// Larger pictures decode, but are not converted: the conversion's cost grows with the size,
// and its code is the same.
constexpr std::int64_t kConvertedPixels = 1 << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const album::FreeImageLibrary freeImage;
  const auto file = fuzz::WritePictureInput(data, size);
  if (file.empty()) return 0;
  const album::PictureHeader header = album::ReadPictureHeader(file.string());
  if (header.status == album::PictureFileStatus::Read) {
    fuzz::Require(header.width > 0 && header.height > 0);
    const album::DecodedPicture decoded = album::DecodePicture(file.string(), header.format, false);
    fuzz::Require(decoded.ok() == static_cast<bool>(decoded.bitmap));
    if (decoded.ok()) {
      fuzz::Require(!album::IsLargePicture(decoded.width, decoded.height));
      fuzz::Require(decoded.width > 0 && decoded.height > 0);
      // Laid over black changes the depth, never the size.
      fuzz::Require(FreeImage_GetWidth(decoded.bitmap.get()) == static_cast<unsigned>(decoded.width) &&
                    FreeImage_GetHeight(decoded.bitmap.get()) == static_cast<unsigned>(decoded.height));
      if (std::int64_t{decoded.width} * decoded.height <= kConvertedPixels) {
        for (const bool autoRotate : {true, false}) {
          album::ConversionSettings settings;
          // The profile the picture carries, if any, goes through colour management.
          settings.colourManaged = autoRotate;
          album::FixedChoices choices(autoRotate, settings);
          (void)album::ConvertPictureToRecord(decoded.bitmap.get(), choices);
        }
      }
    }
  }
  std::error_code ec;
  std::filesystem::remove(file, ec);
  return 0;
}

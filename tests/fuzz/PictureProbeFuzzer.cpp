// Arbitrary bytes as a file added to the list: headers only, HEIC, AVIF and JPEG XL by their
// boxes and basic header in this process. The first byte picks the file's extension, which
// decides the format when the content names none.
#include "album/base/FreeImageBitmap.h"
#include "album/format/ViewerImage.h"
#include "picturelist/PictureProbe.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const album::FreeImageLibrary freeImage;
  const auto file = fuzz::WritePictureInput(data, size);
  if (file.empty()) return 0;
  const picturelist::ExaminedPicture examined = picturelist::ExaminePath(file.string(), fuzz::FuzzViewer());
  if (examined.status != album::PictureFileStatus::NotAPicture) {
    fuzz::Require(examined.entry.pictureCount >= 0);
    if (examined.entry.format != picturelist::kAlbumFormat)
      fuzz::Require(examined.entry.width > 0 && examined.entry.height > 0 && examined.entry.pictureCount == 1);
  }
  std::error_code ec;
  std::filesystem::remove(file, ec);
  return 0;
}

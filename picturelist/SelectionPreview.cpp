/*
 * Turns a row's file into a bitmap for the preview and fits it to an area. Albums are drawn from
 * their stored thumbnails, anything else is decoded, and both ways write what they found back into
 * the entry. PreparePreviewBitmap comes first; its result can then be scaled by ScalePreview
 * without reading the file again.
 */
#include "picturelist/SelectionPreview.h"

#include <FreeImage.h>

#include <vector>

#include "album/base/ByteOrder.h"
#include "album/base/EveryCore.h"
#include "album/build/BuildProgress.h"
#include "album/decode/PictureDecode.h"
#include "album/files/RegularFile.h"
#include "album/format/AlbumLayout.h"
#include "album/format/AlbumReader.h"
#include "album/rescale/Rescale.h"

namespace picturelist {

namespace {

album::FreeImageBitmap AlbumSheet(PictureEntry& entry, const album::ViewerImage& viewer) {
  const auto file = album::OpenRegularStream(entry.path);
  if (!file) return nullptr;
  std::istream& in = *file;
  const auto info = album::ReadAlbumInfo(in, viewer);
  if (!info) return nullptr;
  // Set before the sheet is allocated, so the entry can be refreshed even when null comes back.
  entry.pictureCount = info->pictureCount;
  entry.bpp = 8;

  std::vector<std::uint8_t> strips(4 * album::kStripSize, 0);
  in.seekg(info->thumbnailsOffset());
  in.read(reinterpret_cast<char*>(strips.data()),
          static_cast<std::streamsize>(strips.size()));  // short read: rest stays 0

  album::FreeImageBitmap sheet(FreeImage_Allocate(kAlbumSheetWidth, kAlbumSheetHeight, 16, 0, 0, 0));
  if (!sheet) return nullptr;
  for (int y = 0; y < kAlbumSheetHeight; ++y) {
    // The sheet's top row is the first strip's top row; FreeImage keeps the bottom row first.
    auto* line = reinterpret_cast<std::uint16_t*>(FreeImage_GetScanLine(sheet.get(), kAlbumSheetHeight - 1 - y));
    // The strips lie back to back, so y simply runs on: with 37 rows each, y = 37 is the second
    // strip's first row.
    const std::uint8_t* source = strips.data() + album::kStripRowBytes * y;
    for (int x = 0; x < album::kThumbsPerStrip * album::kThumbWidth; ++x) {
      const std::uint16_t p = album::ReadLittleEndian16(source + 2 * x);
      // With zero masks FreeImage takes 16-bit pixels as 555 with blue in the low bits, so 0x001F,
      // red in the album, must become 0x7C00.
      line[x] = album::SwapRedAndBlue555(p);
    }
  }
  return album::FreeImageBitmap(FreeImage_ConvertTo32Bits(sheet.get()));
}

album::FreeImageBitmap PictureImage(PictureEntry& entry, std::int32_t reducedTo) {
  // Upright and laid over black, as the album will show it.
  const album::DecodedPicture picture =
      album::DecodePicture(entry.path, entry.format, entry.allowLarge, {.reducedTo = reducedTo});
  // On failure the entry keeps the size and depth it had.
  if (!picture.ok()) return nullptr;
  entry.width = picture.width;
  entry.height = picture.height;
  entry.bpp = picture.bpp;
  return album::FreeImageBitmap(FreeImage_ConvertTo32Bits(picture.bitmap.get()));
}

}  // namespace

album::FreeImageBitmap PreparePreviewBitmap(PictureEntry& entry, const album::ViewerImage& viewer,
                                            std::int32_t reducedTo) {
  album::FreeImageBitmap bitmap = entry.IsAlbum() ? AlbumSheet(entry, viewer) : PictureImage(entry, reducedTo);
  if (bitmap) FreeImage_FlipVertical(bitmap.get());
  return bitmap;
}

ScaledPreview ScalePreview(FIBITMAP* prepared, std::int32_t areaWidth, std::int32_t areaHeight) {
  ScaledPreview preview;
  preview.placement =
      ComputePreviewPlacement(static_cast<std::int32_t>(FreeImage_GetWidth(prepared)),
                              static_cast<std::int32_t>(FreeImage_GetHeight(prepared)), areaWidth, areaHeight);
  // Whole-number division can leave a side at 0: 1000 x 2 in a 100 x 100 area gives height 2 * 100
  // / 1000 = 0. The placement is still returned, without a bitmap.
  if (preview.placement.width > 0 && preview.placement.height > 0)
    preview.bitmap =
        album::Rescale({prepared}, preview.placement.width, preview.placement.height, FILTER_BOX, album::EveryCore());
  return preview;
}

}  // namespace picturelist

#include "PictureProbe.h"

#include <FreeImage.h>

#include <filesystem>

#include "album/AlbumReader.h"
#include "album/FreeImageBitmap.h"
#include "album/TextFormat.h"

namespace picturelist {

bool ProbePictureEntry(PictureEntry& entry, const album::ViewerImage& viewer, album::Prompter& prompter) {
  entry.format = album::kAlbumFormat;
  // Only files hold pictures or albums; opening a pipe or a device could block forever.
  if (std::error_code ec; !std::filesystem::is_regular_file(entry.path, ec)) return false;
  const char* path = entry.path.c_str();
  FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path, 0);
  if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(path);

  if (format != FIF_UNKNOWN && FreeImage_FIFSupportsReading(format)) {
    const album::FreeImageBitmap bitmap = album::LoadBitmap(format, path);
    if (!bitmap) return false;  // a picture that does not decode is never taken for an album
    entry.format = format;
    entry.pictureCount = 1;
    entry.width = static_cast<std::int32_t>(FreeImage_GetWidth(bitmap.get()));
    entry.height = static_cast<std::int32_t>(FreeImage_GetHeight(bitmap.get()));
    entry.bpp = static_cast<std::int32_t>(FreeImage_GetBPP(bitmap.get()));
    if (entry.width > kLargePictureSide || entry.height > kLargePictureSide) {
      return prompter.AskYesNo("Large Picture",
                               album::FormatText("Picture %s\nis very Large (%ld x %ld %ld bpp)\nLoad It Anyway ?", path,
                                                 static_cast<long>(entry.width), static_cast<long>(entry.height),
                                                 static_cast<long>(entry.bpp)));
    }
    return true;
  }

  const auto info = album::ReadAlbumInfo(entry.path, viewer);
  if (!info) {
    entry.pictureCount = 0;
    return false;
  }
  entry.pictureCount = info->pictureCount;
  return true;
}

}  // namespace picturelist

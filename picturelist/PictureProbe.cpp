#include "PictureProbe.h"

#include <FreeImage.h>
#include <unistd.h>

#include <filesystem>

#include "album/AlbumReader.h"
#include "album/FreeImageBitmap.h"
#include "album/TextFormat.h"

namespace picturelist {

namespace {

ProbeVerdict ExaminePictureEntry(PictureEntry& entry, const album::ViewerImage& viewer) {
  entry.format = album::kAlbumFormat;
  // Only files hold pictures or albums; opening a pipe or a device could block forever.
  if (std::error_code ec; !std::filesystem::is_regular_file(entry.path, ec)) return ProbeVerdict::Unreadable;
  const char* path = entry.path.c_str();
  if (::access(path, R_OK) != 0) return ProbeVerdict::Unreadable;
  FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path, 0);
  if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(path);

  if (format != FIF_UNKNOWN && FreeImage_FIFSupportsReading(format)) {
    const album::FreeImageBitmap bitmap = album::LoadBitmap(format, path);
    // A picture that does not decode is never taken for an album.
    if (!bitmap) return ProbeVerdict::Unreadable;
    entry.format = format;
    entry.pictureCount = 1;
    entry.width = static_cast<std::int32_t>(FreeImage_GetWidth(bitmap.get()));
    entry.height = static_cast<std::int32_t>(FreeImage_GetHeight(bitmap.get()));
    entry.bpp = static_cast<std::int32_t>(FreeImage_GetBPP(bitmap.get()));
    const bool large = entry.width > kLargePictureSide || entry.height > kLargePictureSide;
    return large ? ProbeVerdict::LargePicture : ProbeVerdict::Accepted;
  }

  const auto info = album::ReadAlbumInfo(entry.path, viewer);
  entry.pictureCount = info ? info->pictureCount : 0;
  return info ? ProbeVerdict::Accepted : ProbeVerdict::Rejected;
}

}  // namespace

ExaminedPicture ExaminePath(const std::string& path, const album::ViewerImage& viewer) {
  ExaminedPicture examined;
  examined.entry.path = path;
  examined.verdict = ExaminePictureEntry(examined.entry, viewer);
  return examined;
}

bool DecideProbe(const PictureEntry& entry, ProbeVerdict verdict, album::Prompter& prompter) {
  if (verdict != ProbeVerdict::LargePicture) return verdict == ProbeVerdict::Accepted;
  return prompter.AskYesNo(album::QuestionId::LargePicture, "Large Picture",
                           album::FormatText("Picture %s\nis very Large (%ld x %ld %ld bpp)\nLoad It Anyway ?",
                                             entry.path.c_str(), static_cast<long>(entry.width),
                                             static_cast<long>(entry.height), static_cast<long>(entry.bpp)));
}

bool ProbePictureEntry(PictureEntry& entry, const album::ViewerImage& viewer, album::Prompter& prompter) {
  const ProbeVerdict verdict = ExaminePictureEntry(entry, viewer);
  return DecideProbe(entry, verdict, prompter);
}

}  // namespace picturelist

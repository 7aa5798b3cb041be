#include "picturelist/PictureProbe.h"

#include "album/base/SystemErrors.h"
#include "album/base/TextFormat.h"
#include "album/format/AlbumInspect.h"
#include "album/format/AlbumReader.h"

namespace picturelist {

namespace {

album::PictureFileStatus ExaminePictureEntry(PictureEntry& entry, const album::ViewerImage& viewer,
                                             std::string* reason) {
  entry.format = kAlbumFormat;
  // The size comes from the header: a picture is not decoded before the large-picture question.
  const album::PictureHeader header = album::ReadPictureHeader(entry.path);
  if (header.status == album::PictureFileStatus::Read) {
    entry.format = header.format;
    entry.pictureCount = 1;
    entry.width = header.width;
    entry.height = header.height;
    entry.bpp = header.bpp;
    return header.status;
  }
  // A picture format is never taken for an album.
  if (header.status != album::PictureFileStatus::NotAPicture) {
    if (reason && header.status == album::PictureFileStatus::NotReadableHere) *reason = header.reason;
    // What ran out is named as the build names it, where opening the file tells.
    if (reason && header.status == album::PictureFileStatus::OutOfResources)
      *reason = album::ExhaustedOpening(entry.path, header.reason);
    return header.status;
  }
  const auto info = album::ReadAlbumInfo(entry.path, viewer);
  entry.pictureCount = info ? info->pictureCount : 0;
  if (info) return album::PictureFileStatus::Read;
  // An album that stops before its count's last picture is no album to copy, and is told as
  // what it is.
  if (const auto inspected = album::InspectAlbum(entry.path); inspected && inspected->cutShort() && reason)
    *reason =
        album::FormatText("a damaged album, cut short: it holds %lld of the %lld bytes its %ld pictures need",
                          static_cast<long long>(inspected->fileSize), static_cast<long long>(inspected->albumEnd()),
                          static_cast<long>(inspected->pictureCount));
  return album::PictureFileStatus::NotAPicture;
}

}  // namespace

ExaminedPicture ExaminePath(const std::filesystem::path& path, const album::ViewerImage& viewer) {
  ExaminedPicture examined;
  examined.entry.path = path;
  examined.status = ExaminePictureEntry(examined.entry, viewer, &examined.reason);
  return examined;
}

bool DecideProbe(PictureEntry& entry, album::PictureFileStatus status, album::Prompter& prompter) {
  if (status != album::PictureFileStatus::Read) return false;
  if (!album::IsLargePicture(entry.width, entry.height)) return true;
  entry.allowLarge = prompter.AskYesNo(
      album::QuestionId::LargePicture, "Large Picture",
      album::FormatText("Picture %s\nis very Large (%ld x %ld %ld bpp)\nLoad It Anyway ?", entry.path.c_str(),
                        static_cast<long>(entry.width), static_cast<long>(entry.height), static_cast<long>(entry.bpp)));
  return entry.allowLarge;
}

bool ProbePictureEntry(PictureEntry& entry, const album::ViewerImage& viewer, album::Prompter& prompter) {
  const album::PictureFileStatus status = ExaminePictureEntry(entry, viewer, nullptr);
  return DecideProbe(entry, status, prompter);
}

}  // namespace picturelist

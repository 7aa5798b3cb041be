#include "PictureProbe.h"

#include "album/base/TextFormat.h"
#include "album/format/AlbumInspect.h"
#include "album/format/AlbumReader.h"

namespace picturelist {

namespace {

ProbeVerdict ExaminePictureEntry(PictureEntry& entry, const album::ViewerImage& viewer, std::string* reason) {
  entry.format = kAlbumFormat;
  // The size comes from the header: a picture is not decoded before the large-picture question.
  const album::PictureHeader header = album::ReadPictureHeader(entry.path);
  switch (header.status) {
    case album::PictureFileStatus::NotARegularFile:
    case album::PictureFileStatus::Unreadable:  // a picture format is never taken for an album
    case album::PictureFileStatus::OutOfResources:
    case album::PictureFileStatus::ReaderMissing: return ProbeVerdict::Unreadable;
    case album::PictureFileStatus::ReaderFailed: return ProbeVerdict::ReaderFailed;
    case album::PictureFileStatus::TooLargeToDecode: return ProbeVerdict::TooLargeToDecode;
    case album::PictureFileStatus::TooLarge: return ProbeVerdict::Rejected;
    case album::PictureFileStatus::NotReadableHere:
      if (reason) *reason = header.reason;
      return ProbeVerdict::NotReadableHere;
    case album::PictureFileStatus::Read:
      entry.format = header.format;
      entry.pictureCount = 1;
      entry.width = header.width;
      entry.height = header.height;
      entry.bpp = header.bpp;
      return album::IsLargePicture(entry.width, entry.height) ? ProbeVerdict::LargePicture : ProbeVerdict::Accepted;
    case album::PictureFileStatus::NotAPicture: break;
  }
  const auto info = album::ReadAlbumInfo(entry.path, viewer);
  entry.pictureCount = info ? info->pictureCount : 0;
  if (info) return ProbeVerdict::Accepted;
  // An album that stops before its count's last picture is no album to copy, and is told as
  // what it is.
  if (const auto inspected = album::InspectAlbum(entry.path); inspected && inspected->cutShort() && reason)
    *reason =
        album::FormatText("a damaged album, cut short: it holds %lld of the %lld bytes its %ld pictures need",
                          static_cast<long long>(inspected->fileSize), static_cast<long long>(inspected->albumEnd()),
                          static_cast<long>(inspected->pictureCount));
  return ProbeVerdict::Rejected;
}

}  // namespace

ExaminedPicture ExaminePath(const std::filesystem::path& path, const album::ViewerImage& viewer) {
  ExaminedPicture examined;
  examined.entry.path = path;
  examined.verdict = ExaminePictureEntry(examined.entry, viewer, &examined.reason);
  return examined;
}

bool DecideProbe(PictureEntry& entry, ProbeVerdict verdict, album::Prompter& prompter) {
  if (verdict != ProbeVerdict::LargePicture) return verdict == ProbeVerdict::Accepted;
  entry.allowLarge = prompter.AskYesNo(
      album::QuestionId::LargePicture, "Large Picture",
      album::FormatText("Picture %s\nis very Large (%ld x %ld %ld bpp)\nLoad It Anyway ?", entry.path.c_str(),
                        static_cast<long>(entry.width), static_cast<long>(entry.height), static_cast<long>(entry.bpp)));
  return entry.allowLarge;
}

bool ProbePictureEntry(PictureEntry& entry, const album::ViewerImage& viewer, album::Prompter& prompter) {
  const ProbeVerdict verdict = ExaminePictureEntry(entry, viewer, nullptr);
  return DecideProbe(entry, verdict, prompter);
}

}  // namespace picturelist

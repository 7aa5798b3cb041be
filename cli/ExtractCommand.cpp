#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>

#include "album/base/LibraryHandle.h"
#include "album/base/TextFormat.h"
#include "album/files/FileReplace.h"
#include "album/format/AlbumInspect.h"
#include "album/format/AlbumLayout.h"
#include "album/format/AlbumPictures.h"
#include "album/format/AlbumReader.h"
#include "album/format/Captions.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/InterruptCleanup.h"

namespace cli {

namespace {

// Writes the bitmap as a PNG named name in the folder, through a temporary file that takes the
// name only once it is whole: a write that fails (a full disk, a file-size limit) leaves
// nothing behind to block the next extract. What is already there under the name is never
// written through: without force it stays (the picture fails), with force the entry itself,
// a link included, is replaced.
bool SavePng(FIBITMAP* bitmap, const std::filesystem::path& folder, const std::string& name, bool force) {
  const std::filesystem::path path = folder / name;
  const std::string shown = album::ShownName(path.string());
  const album::LibraryHandle<FIMEMORY, FreeImage_CloseMemory> memory(FreeImage_OpenMemory());
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!bitmap || !memory || !FreeImage_SaveToMemory(FIF_PNG, bitmap, memory.get(), 0) ||
      !FreeImage_AcquireMemory(memory.get(), &data, &size)) {
    PrintError("could not make " + shown);
    return false;
  }
  album::ReplaceOptions options;
  options.followLinks = false;
  options.replaceExisting = force;
  album::ReplacementFile file;
  std::error_code ec = file.Open(path, options);
  if (!ec) {
    file.stream().write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ec = file.Commit();
  }
  if (!ec) return true;
  PrintError("could not write " + shown + ": " +
             (ec == std::errc::file_exists ? std::string("it exists (--force replaces it)") : ec.message()));
  return false;
}

// The file's modification time to the date a picture was taken, read as local time as cameras
// write it. A time that cannot be set is told and costs nothing else.
void SetTimeTaken(const std::filesystem::path& path, const album::CaptionDate& date) {
  std::tm local{};
  local.tm_year = date.year - 1900;
  local.tm_mon = date.month - 1;
  local.tm_mday = date.day;
  local.tm_hour = date.hour;
  local.tm_min = date.minute;
  local.tm_sec = date.second;
  local.tm_isdst = -1;
  const std::time_t when = std::mktime(&local);
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  if (when == static_cast<std::time_t>(-1) || ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    PrintError("could not set the time of " + album::ShownName(path.string()) + ": " + std::strerror(errno));
}

}  // namespace

int RunExtract(const Options& options) {
  if (options.operands.size() != 2) return UsageError("extract takes an album and a folder");
  const std::string& file = options.operands[0];
  if (ToldUnreadable(file)) return kExitFailure;
  const album::FreeImageLibrary freeImage;
  // Found through the viewer it carries: no viewer.bin is needed.
  auto contents = album::AlbumContentReader::Open(file);
  if (!contents) {
    const auto inspected = album::InspectAlbum(file);
    if (inspected && inspected->cutShort())
      PrintError(album::ShownName(file) + ": the album is cut short (" + std::to_string(inspected->fileSize) +
                 " bytes of " + std::to_string(inspected->albumEnd()) + "); nothing was extracted");
    else
      PrintError(album::ShownName(file) + ": not an album (no viewer with an album after it)");
    return kExitFailure;
  }
  const std::filesystem::path folderPath = options.operands[1];
  std::error_code ec;
  std::filesystem::create_directories(folderPath, ec);
  if (!ec && !std::filesystem::is_directory(folderPath, ec) && !ec)
    ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) {
    PrintError("could not create " + album::ShownName(folderPath.string()) + ": " + ec.message());
    return kExitFailure;
  }
  RemoveTemporaryFileOnInterrupt();

  const std::int32_t count = contents->info().pictureCount;
  // With captions, a picture is named as its file was, and takes the date it was taken.
  const auto captions = album::ReadAlbumCaptions(file, contents->info().magicOffset, count);
  std::vector<std::string> names;
  std::set<std::string> taken{"thumbnails"};
  for (std::int32_t i = 0; i < count; ++i) {
    std::string stem = captions ? album::SafeFileStem(captions->pictures[static_cast<std::size_t>(i)].name) : "";
    if (stem.empty() || !taken.insert(stem).second)
      stem = (stem.empty() ? "picture" : stem) + album::FormatText("-%04ld", static_cast<long>(i + 1));
    names.push_back(stem + ".png");
  }
  if (count > 0) names.push_back("thumbnails.png");
  // Refused before anything is written, so a refusal leaves the folder as it was.
  if (!options.force) {
    for (const std::string& name : names) {
      struct stat status {};
      if (::lstat((folderPath / name).c_str(), &status) == 0) {
        PrintError(album::ShownName((folderPath / name).string()) + " exists (--force replaces it)");
        return kExitFailure;
      }
    }
  }

  std::vector<std::uint8_t> record(album::kRecordSize);
  for (std::int32_t i = 0; i < count; ++i) {
    if (!contents->ReadRecord(i, record.data())) {
      PrintError(album::ShownName(file) + ": could not read picture " + std::to_string(i + 1));
      return kExitFailure;
    }
    const album::FreeImageBitmap picture = album::RecordToBitmap(record.data());
    if (!SavePng(picture.get(), folderPath, names[static_cast<std::size_t>(i)], options.force)) return kExitFailure;
    if (captions && captions->pictures[static_cast<std::size_t>(i)].date)
      SetTimeTaken(folderPath / names[static_cast<std::size_t>(i)],
                   *captions->pictures[static_cast<std::size_t>(i)].date);
  }
  if (count > 0) {
    const album::FreeImageBitmap sheet = album::ThumbnailsToBitmap(*contents);
    if (!SavePng(sheet.get(), folderPath, names.back(), options.force)) return kExitFailure;
  }
  if (options.verbosity != Verbosity::Quiet)
    PrintError(CountOf(count, "picture", "pictures") + " written to " + album::ShownName(folderPath.string()));
  return kExitOk;
}

}  // namespace cli

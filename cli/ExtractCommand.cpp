#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "CommandLine.h"
#include "Commands.h"
#include "album/AlbumInspect.h"
#include "album/AlbumLayout.h"
#include "album/AlbumPictures.h"
#include "album/AlbumReader.h"
#include "album/TextFormat.h"

namespace cli {

namespace {

struct FolderHandle {
  int fd = -1;
  ~FolderHandle() {
    if (fd >= 0) ::close(fd);
  }
};

struct MemoryCloser {
  void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};

bool WriteAll(int fd, const BYTE* data, DWORD size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<DWORD>(written);
  }
  return true;
}

// Writes the bitmap as a PNG named name in the folder. The file is created anew and no link
// is followed, so a link planted in the folder cannot send the picture anywhere else; with
// force an existing entry of that name (a link included) is removed first, never written
// through.
bool SavePng(FIBITMAP* bitmap, const FolderHandle& folder, const std::filesystem::path& shownFolder,
             const std::string& name, bool force) {
  const std::string shown = (shownFolder / name).string();
  const std::unique_ptr<FIMEMORY, MemoryCloser> memory(FreeImage_OpenMemory());
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!bitmap || !memory || !FreeImage_SaveToMemory(FIF_PNG, bitmap, memory.get(), 0) ||
      !FreeImage_AcquireMemory(memory.get(), &data, &size)) {
    PrintError("could not make " + shown);
    return false;
  }
  if (force && ::unlinkat(folder.fd, name.c_str(), 0) != 0 && errno != ENOENT) {
    PrintError("could not replace " + shown + ": " + std::strerror(errno));
    return false;
  }
  const int fd = ::openat(folder.fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    PrintError("could not write " + shown + ": " +
               (errno == EEXIST ? std::string("it exists (--force replaces it)") : std::strerror(errno)));
    return false;
  }
  const bool written = WriteAll(fd, data, size);
  const bool closed = ::close(fd) == 0;
  if (written && closed) return true;
  PrintError("could not write " + shown + ": " + std::strerror(errno));
  ::unlinkat(folder.fd, name.c_str(), 0);
  return false;
}

}  // namespace

int RunExtract(const Options& options) {
  if (options.operands.size() != 2) return UsageError("extract takes an album and a folder");
  const std::string& file = options.operands[0];
  if (const std::string why = WhyUnreadable(file); !why.empty()) {
    PrintError(file + ": " + why);
    return kExitFailure;
  }
  const album::FreeImageLibrary freeImage;
  // Found through the viewer it carries: no viewer.bin is needed.
  auto contents = album::AlbumContentReader::Open(file);
  if (!contents) {
    const auto inspected = album::InspectAlbum(file);
    if (inspected && inspected->cutShort())
      PrintError(file + ": the album is cut short (" + std::to_string(inspected->fileSize) + " bytes of " +
                 std::to_string(inspected->albumEnd()) + "); nothing was extracted");
    else
      PrintError(file + ": not an album for " + album::kViewerFileName);
    return kExitFailure;
  }
  const std::filesystem::path folderPath = options.operands[1];
  std::error_code ec;
  std::filesystem::create_directories(folderPath, ec);
  FolderHandle folder;
  if (!ec) folder.fd = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (ec || folder.fd < 0) {
    PrintError("could not create " + folderPath.string() + ": " + (ec ? ec.message() : std::strerror(errno)));
    return kExitFailure;
  }

  const std::int32_t count = contents->info().pictureCount;
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < count; ++i) names.push_back(album::FormatText("picture-%04ld.png", static_cast<long>(i + 1)));
  if (count > 0) names.push_back("thumbnails.png");
  // Refused before anything is written, so a refusal leaves the folder as it was.
  if (!options.force) {
    for (const std::string& name : names) {
      struct stat status {};
      if (::fstatat(folder.fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        PrintError((folderPath / name).string() + " exists (--force replaces it)");
        return kExitFailure;
      }
    }
  }

  std::vector<std::uint8_t> record(album::kRecordSize);
  for (std::int32_t i = 0; i < count; ++i) {
    if (!contents->ReadRecord(i, record.data())) {
      PrintError(file + ": could not read picture " + std::to_string(i + 1));
      return kExitFailure;
    }
    const album::FreeImageBitmap picture = album::RecordToBitmap(record.data());
    if (!SavePng(picture.get(), folder, folderPath, names[static_cast<std::size_t>(i)], options.force)) return kExitFailure;
  }
  if (count > 0) {
    const album::FreeImageBitmap sheet = album::ThumbnailsToBitmap(*contents);
    if (!SavePng(sheet.get(), folder, folderPath, names.back(), options.force)) return kExitFailure;
  }
  if (options.verbosity != Verbosity::Quiet)
    std::printf("%ld pictures written to %s\n", static_cast<long>(count), folderPath.c_str());
  return kExitOk;
}

}  // namespace cli

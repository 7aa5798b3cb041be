/*
 * Loads the viewer file into a zero-padded buffer and reports how that went. Type and size are
 * checked before memory is set aside, so each early return leaves the image empty.
 */
#include "album/format/ViewerImage.h"

#include <sys/stat.h>

#include <fstream>

namespace album {

ViewerLoadResult ReadViewerImage(const std::filesystem::path& file) {
  ViewerLoadResult result;
  struct stat status {};
  // A missing file and a directory both keep the default status, NotOpened.
  if (::stat(file.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return result;
  if (!S_ISREG(status.st_mode)) {
    result.status = ViewerLoadStatus::NotRegular;
    return result;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return result;
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  if (end < 0) return result;
  const auto size = static_cast<std::uint64_t>(end);
  in.seekg(0, std::ios::beg);
  if (size > kMaxViewerSize) {
    result.status = ViewerLoadStatus::TooLarge;
    return result;
  }

  ViewerImage& image = result.image;
  image.rawSize = static_cast<std::uint32_t>(size);  // fits: no larger than a cartridge
  image.paddedSize = PaddedViewerSize(image.rawSize);
  // The file is read over zeros, so the padding needs no step of its own: 513 bytes get a buffer
  // of 1024.
  image.bytes.assign(image.paddedSize, 0);
  in.read(reinterpret_cast<char*>(image.bytes.data()), image.rawSize);
  const auto got = static_cast<std::uint64_t>(in.gcount());
  result.status = got == image.rawSize ? ViewerLoadStatus::Loaded : ViewerLoadStatus::ReadShort;
  return result;
}

}  // namespace album

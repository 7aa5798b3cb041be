#include "album/decode/PictureDecode.h"
#include "album/decode/PictureReader.h"

#include <FreeImage.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "album/base/LibraryHandle.h"
#include "album/base/SystemErrors.h"
#include "album/base/TextFormat.h"
#include "album/codecs/OutsideDecoders.h"
#include "album/files/FileIO.h"
#include "album/files/RegularFile.h"
#include "album/picture/PictureFormats.h"

namespace album {

namespace {

using File = LibraryHandle<std::FILE, std::fclose>;

// Opens the path for reading only if it is a regular file. The name is looked at first, so
// that no device is opened at all; the descriptor is checked again (RegularFile.h).
File OpenPictureFile(const std::filesystem::path& path, PictureFileStatus& status, std::string& reason) {
  status = PictureFileStatus::NotARegularFile;
  if (std::error_code ec; !std::filesystem::is_regular_file(path, ec)) return nullptr;
  const RegularFileOpening opening = OpenRegularFile(path);
  if (opening.notRegular) return nullptr;
  if (opening.fd < 0) {
    status = IsExhaustion(opening.error) ? PictureFileStatus::OutOfResources : PictureFileStatus::Unreadable;
    reason = "opening the picture: " + std::generic_category().message(opening.error);
    return nullptr;
  }
  std::FILE* file = ::fdopen(opening.fd, "rb");
  if (!file) {
    status = PictureFileStatus::OutOfResources;
    reason = "opening the picture: out of memory";
    ::close(opening.fd);
    return nullptr;
  }
  status = PictureFileStatus::Read;
  return File(file);
}

std::uintmax_t FileBytes(std::FILE* file) {
  struct stat info {};
  return ::fstat(::fileno(file), &info) == 0 ? static_cast<std::uintmax_t>(info.st_size) : 0;
}

struct HeaderSize {
  std::int32_t width = 0, height = 0, bpp = 0;
};

// The size without pixels, read here by our own code where the table of formats names it.
// Empty when the header cannot be read here: unreadable, or a format whose header the reader
// process reads (FreeImage's header-only reading where the format has one). Every such header
// is read there because a header's reader is a decoder's code too, with its faults, and it runs
// there confined, its time limited and its words kept as notes (libtiff's on tags it does not know).
std::optional<HeaderSize> ReadHeaderSize(std::FILE* file, const PictureFormat& format) {
  std::rewind(file);
  if (format.header != HeaderReader::Ours && format.header != HeaderReader::OursWhenPlain) return std::nullopt;
  const auto size = format.ownHeader(file);
  if (!size) return std::nullopt;
  return HeaderSize{size->width, size->height, size->bpp};
}

}  // namespace

PictureHeader ReadPictureHeader(const std::filesystem::path& path) {
  PictureHeader header;
  const File file = OpenPictureFile(path, header.status, header.reason);
  if (!file) return header;
  if (auto outside = ReadOutsideHeader(file.get())) return *outside;

  // Telling the format reads a few bytes and never hangs: every cut of a file, the XBM whose
  // reader spins included, is told at once (PictureDecodeTest shows it).
  ReadFile read{file.get()};
  FreeImageIO io = ReadFileIO();
  FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromHandle(&io, &read, 0);
  if (fif == FIF_UNKNOWN) fif = FreeImage_GetFIFFromFilename(path.c_str());
  const PictureFormat* format = FindPictureFormat(fif);
  if (!format || !ReadsHere(*format)) {
    header.status = PictureFileStatus::NotAPicture;
    return header;
  }
  header.format = fif;

  if (const auto size = ReadHeaderSize(file.get(), *format)) {
    header.width = size->width;
    header.height = size->height;
    header.bpp = size->bpp;
    return header;
  }
  // Only our own reading knows the header of such a format: what it cannot read is damaged.
  if (format->header == HeaderReader::Ours) {
    header.status = PictureFileStatus::Unreadable;
    return header;
  }
  // The reader process reads the header (FreeImage's header-only reading), or where the
  // format has none decodes the picture, under its limits.
  ReaderRequest request;
  request.mode = ReaderMode::Header;
  request.format = fif;
  request.loadFlags = format->loadFlags;
  request.limits = LimitsFor(0, FileBytes(file.get()));
  const ReaderResult result = RunPictureReader(::fileno(file.get()), request);
  header.status = result.status;
  header.reason = result.reason;
  header.width = result.width;
  header.height = result.height;
  header.bpp = result.bpp;
  return header;
}

DecodedPicture DecodePicture(const std::filesystem::path& path, std::int32_t format, bool allowLarge,
                             DecodeOptions options) {
  DecodedPicture decoded;
  const File file = OpenPictureFile(path, decoded.status, decoded.reason);
  if (!file) return decoded;
  const PictureFormat* known = FindPictureFormat(format);
  if (!known || !ReadsHere(*known)) {
    decoded.status = PictureFileStatus::NotAPicture;
    return decoded;
  }
  const bool outside = known->decodedBy != DecodedBy::FreeImage;

  // The file may have changed since it was added: ask its header again before decoding. The
  // size it claims also sets the reader's limits.
  std::optional<HeaderSize> size;
  if (outside) {
    const auto header = ReadOutsideHeader(file.get());
    if (!header) {
      decoded.status = PictureFileStatus::NotAPicture;
      return decoded;
    }
    if (header->status != PictureFileStatus::Read) {
      decoded.status = header->status;
      decoded.reason = header->reason;
      decoded.damage = header->damage;
      return decoded;
    }
    format = header->format;  // what the file holds now decides: HEIC or AVIF
    size = HeaderSize{header->width, header->height, header->bpp};
  } else {
    size = ReadHeaderSize(file.get(), *known);
  }
  if (size && !allowLarge && IsLargePicture(size->width, size->height)) {
    decoded.status = PictureFileStatus::TooLarge;
    decoded.width = size->width;
    decoded.height = size->height;
    decoded.bpp = size->bpp;
    return decoded;
  }

  // Allowed or not, no picture of more pixels than this is decoded: a GIF claiming 65535 x 65535
  // would have its reader allocate and fill 4 GB for a minute, and the conversion after it more.
  if (size && std::int64_t{size->width} * size->height > kMostDecodedPixels) {
    decoded.status = PictureFileStatus::TooLargeToDecode;
    decoded.width = size->width;
    decoded.height = size->height;
    return decoded;
  }

  ReaderRequest request;
  request.mode = ReaderMode::Picture;
  request.format = format;
  request.loadFlags = known->loadFlags;
  if (known->reducedDecode) request.loadFlags |= std::clamp(options.reducedTo, 0, 0xFFFF) << 16;
  // libheif and libjxl decode at full size only (no cheap reduced decode); they may share out
  // one picture between threads.
  if (outside) request.threads = std::clamp(options.threads, 1u, 64u);
  request.limits = LimitsFor(size ? std::int64_t{size->width} * size->height : 0, FileBytes(file.get()));
  // A size the header did not tell is held to the same rules by the reader, before it keeps a
  // pixel, and here again before a pixel is mapped.
  request.mostPixels = kMostDecodedPixels;
  request.largeSide = kLargePictureSide;
  request.allowLarge = allowLarge;
  request.sizeKnown = size.has_value();
  ReaderResult result = RunPictureReader(::fileno(file.get()), request);
  decoded.status = result.status;
  decoded.reason = std::move(result.reason);
  decoded.damage = std::move(result.damage);
  decoded.notes = std::move(result.notes);
  decoded.endedEarly = result.endedEarly;
  decoded.width = result.width;
  decoded.height = result.height;
  decoded.bpp = result.bpp;
  if (!decoded.ok()) return decoded;
  if (known->reducedDecode && options.reducedTo > 0 && size) {
    // The picture's own size, not the reduced bitmap's.
    decoded.width = size->width;
    decoded.height = size->height;
  }
  if (!allowLarge && IsLargePicture(decoded.width, decoded.height)) {
    decoded.status = PictureFileStatus::TooLarge;  // larger than its header said
    return decoded;
  }
  decoded.pixels = std::move(result.pixels);
  decoded.bitmap = std::move(result.bitmap);
  return decoded;
}

std::string DescribeDecodeFailure(const DecodedPicture& decoded) {
  switch (decoded.status) {
    case PictureFileStatus::Read: return {};
    case PictureFileStatus::NotARegularFile: return "it is not a regular file";
    case PictureFileStatus::NotAPicture: return "it is no longer a picture";
    case PictureFileStatus::TooLarge:
      return FormatText("the picture is very large (%ld x %ld) and was not allowed", static_cast<long>(decoded.width),
                        static_cast<long>(decoded.height));
    case PictureFileStatus::Unreadable:
      return decoded.damage.empty() ? "the picture could not be loaded"
                                    : "the picture could not be loaded (" + decoded.damage + ")";
    case PictureFileStatus::ReaderFailed: return "could not be read: the reader failed (" + decoded.reason + ")";
    case PictureFileStatus::TooLargeToDecode: return "too large to decode";
    case PictureFileStatus::NotReadableHere: return decoded.reason;
    case PictureFileStatus::OutOfResources: return "not enough resources to read it (" + decoded.reason + ")";
    case PictureFileStatus::ReaderMissing: return "it cannot be read: " + decoded.reason;
  }
  return {};
}

std::string DescribeDamage(const DecodedPicture& decoded) {
  std::string what = decoded.damage;
  if (decoded.endedEarly) what = what.empty() ? "the file ends early" : "the file ends early; " + what;
  return "damaged: " + what + ", taken as far as it decodes";
}

}  // namespace album

#include "PictureDecode.h"

#include <FreeImage.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "ColourManagement.h"
#include "JpegHeader.h"
#include "ModernDecode.h"
#include "TextFormat.h"

namespace album {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens the path for reading only if it is a regular file. The pipe or device check comes
// before and after opening: opening without O_NONBLOCK would wait for a pipe's writer.
File OpenRegularFile(const std::string& path, PictureFileStatus& status) {
  status = PictureFileStatus::NotARegularFile;
  if (std::error_code ec; !std::filesystem::is_regular_file(path, ec)) return nullptr;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    status = PictureFileStatus::Unreadable;
    return nullptr;
  }
  struct stat info {};
  std::FILE* file = nullptr;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) file = ::fdopen(fd, "rb");
  if (!file) {
    ::close(fd);
    return nullptr;
  }
  status = PictureFileStatus::Read;
  return File(file);
}

unsigned ReadProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  return static_cast<unsigned>(std::fread(buffer, size, count, static_cast<std::FILE*>(handle)));
}
unsigned WriteProc(void*, unsigned, unsigned, fi_handle) { return 0; }
int SeekProc(fi_handle handle, long offset, int origin) {
  return std::fseek(static_cast<std::FILE*>(handle), offset, origin);
}
long TellProc(fi_handle handle) { return std::ftell(static_cast<std::FILE*>(handle)); }

FreeImageIO FileIO() { return FreeImageIO{ReadProc, WriteProc, SeekProc, TellProc}; }

FIBITMAP* LoadFrom(std::FILE* file, FREE_IMAGE_FORMAT format, int flags) {
  std::rewind(file);
  FreeImageIO io = FileIO();
  return FreeImage_LoadFromHandle(format, &io, file, flags);
}

// FreeImage has one message handler for the whole process while pictures decode on several
// threads: each thread collects into the sink of the decode it runs.
thread_local std::string* messageSink = nullptr;

void CollectMessage(FREE_IMAGE_FORMAT, const char* message) {
  if (!messageSink || !message || messageSink->find(message) != std::string::npos) return;
  if (!messageSink->empty()) *messageSink += "; ";
  *messageSink += message;
}

class MessageCapture {
 public:
  explicit MessageCapture(std::string& sink) : previous_(messageSink) {
    static std::once_flag installed;
    std::call_once(installed, [] { FreeImage_SetOutputMessage(CollectMessage); });
    messageSink = &sink;
  }
  ~MessageCapture() { messageSink = previous_; }
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

 private:
  std::string* previous_;
};

struct HeaderSize {
  std::int32_t width = 0, height = 0, bpp = 0;
};

// The size without pixels, where the format allows it. Empty when the header cannot be read
// alone: unreadable, or a format whose reader always decodes everything.
std::optional<HeaderSize> ReadHeaderSize(std::FILE* file, FREE_IMAGE_FORMAT format, bool& formatReadsHeaders) {
  formatReadsHeaders = true;
  std::rewind(file);
  if (format == FIF_JPEG) {
    const auto jpeg = ReadJpegHeader(file);
    if (!jpeg) return std::nullopt;
    // The decoder gives grey as 8 bits and converts CMYK to RGB.
    return HeaderSize{jpeg->UprightWidth(), jpeg->UprightHeight(), jpeg->components == 1 ? 8 : 24};
  }
  if (!FreeImage_FIFSupportsNoPixels(format)) {
    formatReadsHeaders = false;
    return std::nullopt;
  }
  const FreeImageBitmap header(LoadFrom(file, format, FIF_LOAD_NOPIXELS));
  if (!header) return std::nullopt;
  return HeaderSize{static_cast<std::int32_t>(FreeImage_GetWidth(header.get())),
                    static_cast<std::int32_t>(FreeImage_GetHeight(header.get())),
                    static_cast<std::int32_t>(FreeImage_GetBPP(header.get()))};
}

bool HasFullyTransparentPixel(FIBITMAP* rgba) {
  const unsigned width = FreeImage_GetWidth(rgba), height = FreeImage_GetHeight(rgba);
  for (unsigned y = 0; y < height; ++y) {
    const BYTE* line = FreeImage_GetScanLine(rgba, static_cast<int>(y));
    for (unsigned x = 0; x < width; ++x)
      if (line[4 * x + FI_RGBA_ALPHA] == 0) return true;
  }
  return false;
}

// The viewer's background is black: where a picture is fully transparent, whatever colour
// the file keeps there (often plain white) is not part of the picture, so the picture is laid
// over black. One that is nowhere fully transparent (a photo fading out) is taken with the
// colours it stores, as before.
FreeImageBitmap LayOverBlack(FreeImageBitmap bitmap) {
  if (!FreeImage_IsTransparent(bitmap.get())) return bitmap;
  FIBITMAP* rgba = bitmap.get();
  FreeImageBitmap converted;
  if (FreeImage_GetImageType(rgba) != FIT_BITMAP || FreeImage_GetBPP(rgba) != 32) {
    converted.reset(FreeImage_ConvertTo32Bits(rgba));
    if (!converted) return bitmap;
    rgba = converted.get();
  }
  if (!HasFullyTransparentPixel(rgba)) return bitmap;
  RGBQUAD black{};
  FreeImageBitmap laid(FreeImage_Composite(rgba, FALSE, &black, nullptr));
  if (!laid) return bitmap;
  // The colour profile stays with the pixels, for colour management.
  if (const FIICCPROFILE* icc = FreeImage_GetICCProfile(bitmap.get()); icc && icc->size > 0)
    FreeImage_CreateICCProfile(laid.get(), icc->data, icc->size);
  return laid;
}

}  // namespace

PictureHeader ReadPictureHeader(const std::string& path) {
  PictureHeader header;
  const File file = OpenRegularFile(path, header.status);
  if (!file) return header;
  if (auto modern = ReadModernHeader(file.get())) return *modern;

  FreeImageIO io = FileIO();
  FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&io, file.get(), 0);
  if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(path.c_str());
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) {
    header.status = PictureFileStatus::NotAPicture;
    return header;
  }
  header.format = format;

  bool formatReadsHeaders = true;
  if (const auto size = ReadHeaderSize(file.get(), format, formatReadsHeaders)) {
    header.width = size->width;
    header.height = size->height;
    header.bpp = size->bpp;
    return header;
  }
  if (formatReadsHeaders) {
    header.status = PictureFileStatus::Unreadable;
    return header;
  }
  // No header-only reading in this format: the size is known after decoding only.
  const FreeImageBitmap bitmap(LoadFrom(file.get(), format, 0));
  if (!bitmap) {
    header.status = PictureFileStatus::Unreadable;
    return header;
  }
  header.width = static_cast<std::int32_t>(FreeImage_GetWidth(bitmap.get()));
  header.height = static_cast<std::int32_t>(FreeImage_GetHeight(bitmap.get()));
  header.bpp = static_cast<std::int32_t>(FreeImage_GetBPP(bitmap.get()));
  return header;
}

DecodedPicture DecodePicture(const std::string& path, std::int32_t format, bool allowLarge, unsigned threads) {
  DecodedPicture decoded;
  const File file = OpenRegularFile(path, decoded.status);
  if (!file) return decoded;
  if (IsModernFormat(format)) {
    decoded = DecodeModernPicture(file.get(), format, allowLarge, threads);
    if (decoded.ok()) decoded.bitmap = LayOverBlack(std::move(decoded.bitmap));
    return decoded;
  }
  const auto fif = static_cast<FREE_IMAGE_FORMAT>(format);
  if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) {
    decoded.status = PictureFileStatus::NotAPicture;
    return decoded;
  }

  if (!allowLarge) {
    // The file may have changed since it was added: ask its header again before decoding.
    bool formatReadsHeaders = true;
    const auto size = ReadHeaderSize(file.get(), fif, formatReadsHeaders);
    if (size && IsLargePicture(size->width, size->height)) {
      decoded.status = PictureFileStatus::TooLarge;
      decoded.width = size->width;
      decoded.height = size->height;
      decoded.bpp = size->bpp;
      return decoded;
    }
  }

  FreeImageBitmap bitmap;
  {
    const MessageCapture capture(decoded.messages);
    bitmap.reset(LoadFrom(file.get(), fif, fif == FIF_JPEG ? JPEG_EXIFROTATE : 0));
  }
  if (bitmap && fif == FIF_PNG) KeepPngProfile(file.get(), bitmap.get());
  if (!bitmap) {
    decoded.status = PictureFileStatus::Unreadable;
    return decoded;
  }
  decoded.width = static_cast<std::int32_t>(FreeImage_GetWidth(bitmap.get()));
  decoded.height = static_cast<std::int32_t>(FreeImage_GetHeight(bitmap.get()));
  decoded.bpp = static_cast<std::int32_t>(FreeImage_GetBPP(bitmap.get()));
  if (!allowLarge && IsLargePicture(decoded.width, decoded.height)) {
    decoded.status = PictureFileStatus::TooLarge;  // a format without header-only reading
    return decoded;
  }
  decoded.bitmap = LayOverBlack(std::move(bitmap));
  decoded.status = PictureFileStatus::Read;
  return decoded;
}

std::string DescribeDecodeFailure(const DecodedPicture& decoded) {
  switch (decoded.status) {
    case PictureFileStatus::Read:
      return {};
    case PictureFileStatus::NotARegularFile:
      return "it is not a regular file";
    case PictureFileStatus::NotAPicture:
      return "it is no longer a picture";
    case PictureFileStatus::TooLarge:
      return FormatText("the picture is very large (%ld x %ld) and was not allowed", static_cast<long>(decoded.width),
                        static_cast<long>(decoded.height));
    case PictureFileStatus::Unreadable:
      return decoded.messages.empty() ? "the picture could not be loaded"
                                      : "the picture could not be loaded (" + decoded.messages + ")";
    case PictureFileStatus::NotReadableHere:
      return decoded.messages;
  }
  return {};
}

std::string DescribeDamage(const DecodedPicture& decoded) {
  return "damaged: " + decoded.messages + ", taken as far as it decodes";
}

}  // namespace album

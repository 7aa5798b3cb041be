// The reader process's side of PictureReader.h. It reads one picture and exits; it never
// opens a file by name and writes only into the memory file it was given.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ColourManagement.h"
#include "FileIO.h"
#include "FreeImageBitmap.h"
#include "ModernDecode.h"
#include "PictureReaderChild.h"
#include "PictureReaderReply.h"

namespace album {

namespace {

std::string messages;

void CollectMessage(FREE_IMAGE_FORMAT, const char* message) {
  if (!message || messages.find(message) != std::string::npos) return;
  if (!messages.empty()) messages += "; ";
  messages += message;
}

void CopyText(const std::string& text, char (&into)[kReaderTextBytes]) {
  const std::size_t length = std::min(text.size(), kReaderTextBytes - 1);
  std::memcpy(into, text.data(), length);
  into[length] = '\0';
}

// Sanitizers reserve terabytes of address space: under them the memory limit is left to the
// allocator (max_allocation_size_mb in the options the tests give).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLimitAddressSpace = false;
#else
constexpr bool kLimitAddressSpace = true;
#endif
#else
constexpr bool kLimitAddressSpace = true;
#endif

void Lower(int resource, rlim_t soft, rlim_t hard) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0) return;
  limit.rlim_cur = std::min(limit.rlim_cur, soft);
  limit.rlim_max = std::min(limit.rlim_max, hard);
  limit.rlim_cur = std::min(limit.rlim_cur, limit.rlim_max);
  ::setrlimit(resource, &limit);
}

void SetLimits(std::uint64_t memoryBytes, std::uint32_t cpuSeconds) {
  Lower(RLIMIT_CORE, 0, 0);
  // SIGXCPU at the limit, SIGKILL a second later should a reader catch it.
  Lower(RLIMIT_CPU, cpuSeconds, cpuSeconds + 1);
  if (kLimitAddressSpace) Lower(RLIMIT_AS, memoryBytes, RLIM_INFINITY);
  // The memory file counts as a file: a low limit inherited from the build must give an error
  // to report, not SIGXFSZ.
  ::signal(SIGXFSZ, SIG_IGN);
}

// The whole-picture readers, one decoded picture over black where it is fully transparent.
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
  if (const auto profile = EmbeddedProfile(bitmap.get()); !profile.empty())
    FreeImage_CreateICCProfile(laid.get(), const_cast<std::uint8_t*>(profile.data()), static_cast<long>(profile.size()));
  return laid;
}

// Formats whose readers ask for exactly the bytes the header promised: a short read means the
// file was cut. (Readers that fill a buffer ahead, as JPEG's and compressed TGA's do, read
// short at every end; so do the text forms of PNM, reading a number to its end.)
bool ReadsExactly(FREE_IMAGE_FORMAT format, std::FILE* file) {
  std::uint8_t start[3] = {};
  std::rewind(file);
  const bool started = std::fread(start, 1, sizeof start, file) == sizeof start;
  switch (format) {
    case FIF_PBM:  // the reader of every PNM form
    case FIF_PGM:
    case FIF_PPM:
    case FIF_PBMRAW:
    case FIF_PGMRAW:
    case FIF_PPMRAW:
      return started && start[0] == 'P' && start[1] >= '4' && start[1] <= '6';
    case FIF_TARGA:
      return started && start[2] >= 1 && start[2] <= 3;  // not run-length coded
    case FIF_BMP:
    case FIF_SGI:
    case FIF_PSD:
    case FIF_RAS:
    case FIF_DDS:
    case FIF_ICO:
      return true;
    default:
      return false;
  }
}

// Describes the bitmap in the reply and copies its pixels into the memory file.
ReaderAnswer HandBack(FIBITMAP* bitmap, ReaderReply& reply) {
  reply.imageType = FreeImage_GetImageType(bitmap);
  reply.bpp = static_cast<std::int32_t>(FreeImage_GetBPP(bitmap));
  reply.pitch = static_cast<std::int32_t>(FreeImage_GetPitch(bitmap));
  reply.redMask = FreeImage_GetRedMask(bitmap);
  reply.greenMask = FreeImage_GetGreenMask(bitmap);
  reply.blueMask = FreeImage_GetBlueMask(bitmap);
  if (const RGBQUAD* palette = FreeImage_GetPalette(bitmap)) {
    reply.paletteSize = std::min(256u, FreeImage_GetColorsUsed(bitmap));
    std::memcpy(reply.palette, palette, 4 * reply.paletteSize);
  }
  reply.transparencyCount = std::min(256u, FreeImage_GetTransparencyCount(bitmap));
  if (const BYTE* table = FreeImage_GetTransparencyTable(bitmap))
    std::memcpy(reply.transparency, table, reply.transparencyCount);
  reply.transparent = FreeImage_IsTransparent(bitmap) ? 1 : 0;
  if (const FIICCPROFILE* profile = FreeImage_GetICCProfile(bitmap))
    reply.cmyk = (profile->flags & FIICC_COLOR_IS_CMYK) ? 1 : 0;
  reply.pixelBytes = static_cast<std::uint64_t>(reply.pitch) * FreeImage_GetHeight(bitmap);
  const auto profile = EmbeddedProfile(bitmap);
  reply.profileBytes = profile.size();

  const std::size_t total = kReaderPixelsOffset + reply.pixelBytes + reply.profileBytes;
  if (::ftruncate(kReaderAnswerFd, static_cast<off_t>(total)) != 0) return ReaderAnswer::NoRoom;
  // Populated at once: one call instead of a page fault for every page of the picture.
  void* mapped = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, kReaderAnswerFd, 0);
  if (mapped == MAP_FAILED) return ReaderAnswer::OutOfMemory;
  std::memcpy(static_cast<std::uint8_t*>(mapped) + kReaderPixelsOffset, FreeImage_GetBits(bitmap), reply.pixelBytes);
  if (!profile.empty())
    std::memcpy(static_cast<std::uint8_t*>(mapped) + kReaderPixelsOffset + reply.pixelBytes, profile.data(), profile.size());
  ::munmap(mapped, total);
  return ReaderAnswer::Decoded;
}

// One picture (or its header) from the file: FreeImage's readers, or libheif and libjxl for
// HEIC, AVIF and JPEG XL, whose pictures come upright, 8 bits a channel and already in sRGB
// (their profile applied here, in the reader, with the pixels at hand).
FreeImageBitmap DecodeOne(ReadFile& read, std::int32_t format, int flags, bool headerOnly, ReaderReply& reply) {
  if (IsModernFormat(format)) {
    DecodedPicture decoded = DecodeModernPicture(read.file, format, true, static_cast<unsigned>(std::max(flags, 1)));
    if (decoded.status == PictureFileStatus::NotReadableHere) reply.answer = ReaderAnswer::NotReadableHere;
    messages = decoded.messages;
    CopyText(decoded.notes, reply.notes);
    return std::move(decoded.bitmap);
  }
  const auto fif = static_cast<FREE_IMAGE_FORMAT>(format);
  FreeImageBitmap bitmap(LoadFrom(read, fif, headerOnly ? flags | FIF_LOAD_NOPIXELS : flags));
  // FreeImage writes a PNG's profile but does not read it back.
  if (bitmap && fif == FIF_PNG && !headerOnly) KeepPngProfile(read.file, bitmap.get());
  return bitmap;
}

}  // namespace

int PictureReaderMain(int argc, char** argv, bool (*allocationFailed)()) {
  if (argc != 6) return 2;
  const std::string mode = argv[1];
  const auto format = static_cast<FREE_IMAGE_FORMAT>(std::atoi(argv[2]));
  const int flags = std::atoi(argv[3]);
  SetLimits(std::strtoull(argv[4], nullptr, 10), static_cast<std::uint32_t>(std::strtoul(argv[5], nullptr, 10)));
  if (mode != "header" && mode != "picture") return 2;

  const FreeImageLibrary library;
  FreeImage_SetOutputMessage(CollectMessage);
  std::FILE* file = ::fdopen(kReaderPictureFd, "rb");
  if (!file) return 2;
  ReadFile read{file};

  ReaderReply reply;
  const bool header = mode == "header" && FreeImage_FIFSupportsNoPixels(format);
  FreeImageBitmap bitmap;
  try {
    bitmap = DecodeOne(read, format, flags, header, reply);
  } catch (const std::bad_alloc&) {
    reply.answer = ReaderAnswer::OutOfMemory;
  }
  if (reply.answer == ReaderAnswer::NotReadableHere || reply.answer == ReaderAnswer::OutOfMemory) {
    // said as it is
  } else if (!bitmap) {
    reply.answer = allocationFailed() ? ReaderAnswer::OutOfMemory : ReaderAnswer::Unreadable;
  } else {
    reply.answer = ReaderAnswer::Decoded;
    reply.width = static_cast<std::int32_t>(FreeImage_GetWidth(bitmap.get()));
    reply.height = static_cast<std::int32_t>(FreeImage_GetHeight(bitmap.get()));
    reply.decodedBpp = static_cast<std::int32_t>(FreeImage_GetBPP(bitmap.get()));
    reply.endedEarly = read.shortRead && ReadsExactly(format, file) ? 1 : 0;
  }
  CopyText(messages, reply.damage);
  if (reply.answer == ReaderAnswer::Decoded && mode == "picture") {
    bitmap = LayOverBlack(std::move(bitmap));
    reply.answer = HandBack(bitmap.get(), reply);
  }
  // Without pixels (or without room for them) the answer alone is written: a few kilobytes,
  // below any file-size limit a program runs under.
  if (::pwrite(kReaderAnswerFd, &reply, sizeof reply, 0) != static_cast<ssize_t>(sizeof reply)) return 3;
  std::fflush(stderr);
  return 0;
}

}  // namespace album

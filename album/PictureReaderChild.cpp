// The reader process's side of PictureReader.h. It reads the pictures it is sent one at a
// time; it never opens a file by name and writes only into the memory files it was given.
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "ColourManagement.h"
#include "DescriptorPassing.h"
#include "FileIO.h"
#include "FreeImageBitmap.h"
#include "ModernDecode.h"
#include "PictureExtent.h"
#include "PictureReader.h"
#include "PictureReaderChild.h"
#include "PictureReaderReply.h"
#include "ReaderConfinement.h"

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

// Limits for one picture: CPU time counted from what the process has used so far (SIGXCPU
// ends it at the limit), the address space as a fresh reader would have it. The hard limits
// stay as inherited, so that the next picture may have more.
void SetLimits(std::uint64_t memoryBytes, std::uint32_t cpuSeconds) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_CPU, &limit) == 0) {
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    // To the nearest second: the limit counts whole seconds of the process's time.
    const rlim_t spent = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec +
                                             (used.ru_utime.tv_usec + used.ru_stime.tv_usec + 500000) / 1000000);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, spent + cpuSeconds);
    ::setrlimit(RLIMIT_CPU, &limit);
  }
  if (kLimitAddressSpace && ::getrlimit(RLIMIT_AS, &limit) == 0) {
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, memoryBytes);
    ::setrlimit(RLIMIT_AS, &limit);
  }
}

void SetLastingLimits() {
  rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
  // The memory file counts as a file: a low limit inherited from the build must give an error
  // to report, not SIGXFSZ. The reader writes memory files only, never a file on disk, so the
  // limit (which is for the album) is lifted as far as it may be: wholly where this process
  // may raise the hard limit (root, before its rights go), else up to the hard limit.
  ::signal(SIGXFSZ, SIG_IGN);
  if (rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY}; ::setrlimit(RLIMIT_FSIZE, &unlimited) != 0) {
    rlimit size{};
    if (::getrlimit(RLIMIT_FSIZE, &size) == 0) {
      size.rlim_cur = size.rlim_max;
      ::setrlimit(RLIMIT_FSIZE, &size);
    }
  }
  // Fixed thresholds: the heap a picture leaves behind does not decide where the next one's
  // memory comes from, and freed memory goes back at once.
  ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  ::mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
}

// Memory the heap holds for the program, mapped blocks included.
std::size_t HeapInUse() {
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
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
    FreeImage_CreateICCProfile(laid.get(), const_cast<std::uint8_t*>(profile.data()),
                               static_cast<long>(profile.size()));
  return laid;
}

// Floating-point light as RGB light, values above 1 kept (FreeImage's conversion to RGBF cuts
// them at 1); transparency is dropped, these pictures are not laid over black.
FreeImageBitmap RgbLight(FIBITMAP* light) {
  const bool grey = FreeImage_GetImageType(light) == FIT_FLOAT;
  const unsigned width = FreeImage_GetWidth(light), height = FreeImage_GetHeight(light);
  FreeImageBitmap rgb(FreeImage_AllocateT(FIT_RGBF, static_cast<int>(width), static_cast<int>(height)));
  if (!rgb) return rgb;
  for (unsigned y = 0; y < height; ++y) {
    const BYTE* from = FreeImage_GetScanLine(light, static_cast<int>(y));
    auto* to = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(rgb.get(), static_cast<int>(y)));
    for (unsigned x = 0; x < width; ++x) {
      if (grey) {
        const float level = reinterpret_cast<const float*>(from)[x];
        to[x] = {level, level, level};
      } else {
        const FIRGBAF& pixel = reinterpret_cast<const FIRGBAF*>(from)[x];
        to[x] = {pixel.red, pixel.green, pixel.blue};
      }
    }
  }
  return rgb;
}

// Pictures of more than 8 bits a channel that the conversion cannot take as they are, brought
// to 8. High-dynamic-range ones (OpenEXR, Radiance, PFM, floating-point TIFF) hold light, not
// screen levels, often far above 1: Drago's logarithmic tone mapping (FreeImage's own, with a
// display gamma of 2.2) keeps both the shadows and the bright parts visible, where scaling the
// smallest to the largest value linearly would leave all but a lamp or the sun near black.
// 16-bit grey keeps its top 8 bits, as 16-bit colour does in the conversion; other integer
// and double pictures are scaled linearly from their smallest to their largest value.
FreeImageBitmap ToEightBits(FreeImageBitmap bitmap) {
  switch (FreeImage_GetImageType(bitmap.get())) {
    case FIT_UINT16: return FreeImageBitmap(FreeImage_ConvertTo8Bits(bitmap.get()));
    case FIT_FLOAT:
    case FIT_RGBAF: {
      const FreeImageBitmap rgb = RgbLight(bitmap.get());
      return FreeImageBitmap(rgb ? FreeImage_TmoDrago03(rgb.get(), 2.2, 0) : nullptr);
    }
    case FIT_RGBF: return FreeImageBitmap(FreeImage_TmoDrago03(bitmap.get(), 2.2, 0));
    case FIT_INT16:
    case FIT_UINT32:
    case FIT_INT32:
    case FIT_DOUBLE: return FreeImageBitmap(FreeImage_ConvertToStandardType(bitmap.get(), TRUE));
    default: return bitmap;
  }
}

// Formats whose readers ask for exactly the bytes the header promised: a short read means the
// file was cut. (Readers that fill a buffer ahead, as JPEG's and compressed TGA's do, read
// short at every end; so do the text forms of PNM, reading a number to its end.)
bool ReadsExactly(std::int32_t format, std::FILE* file) {
  std::uint8_t start[3] = {};
  std::rewind(file);
  const bool started = std::fread(start, 1, sizeof start, file) == sizeof start;
  switch (format) {
    case FIF_PBM:  // the reader of every PNM form
    case FIF_PGM:
    case FIF_PPM:
    case FIF_PBMRAW:
    case FIF_PGMRAW:
    case FIF_PPMRAW: return started && start[0] == 'P' && start[1] >= '4' && start[1] <= '6';
    case FIF_TARGA: return started && start[2] >= 1 && start[2] <= 3;  // not run-length coded
    case FIF_BMP:
    case FIF_SGI:
    case FIF_PSD:
    case FIF_RAS:
    case FIF_DDS:
    case FIF_ICO: return true;
    default: return false;
  }
}

// Describes the bitmap in the reply and hands its pixels back: the memory file they were
// decoded into when they lie in one of their own (a descriptor for it in pixelsFd), else a
// copy in the answer's file.
ReaderAnswer HandBack(FIBITMAP* bitmap, int answerFd, const ReaderAllocator& allocator, ReaderReply& reply,
                      int& pixelsFd) {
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

  std::size_t offset = 0;
  if (const int own = allocator.fileOf(FreeImage_GetBits(bitmap), reply.pixelBytes, &offset); own >= 0) {
    pixelsFd = ::fcntl(own, F_DUPFD_CLOEXEC, 0);
    if (pixelsFd >= 0) {
      reply.pixelsInOwnFile = 1;
      reply.pixelsOffset = offset;
      // The profile alone in the answer's file, where the pixels would have been.
      if (profile.empty()) return ReaderAnswer::Decoded;
      const auto written = ::pwrite(answerFd, profile.data(), profile.size(), static_cast<off_t>(kReaderPixelsOffset));
      return written == static_cast<ssize_t>(profile.size()) ? ReaderAnswer::Decoded : ReaderAnswer::NoRoom;
    }
  }
  const std::size_t total = kReaderPixelsOffset + reply.pixelBytes + reply.profileBytes;
  if (::ftruncate(answerFd, static_cast<off_t>(total)) != 0) return ReaderAnswer::NoRoom;
  // Populated at once: one call instead of a page fault for every page of the picture.
  void* mapped = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, answerFd, 0);
  if (mapped == MAP_FAILED) return ReaderAnswer::OutOfMemory;
  std::memcpy(static_cast<std::uint8_t*>(mapped) + kReaderPixelsOffset, FreeImage_GetBits(bitmap), reply.pixelBytes);
  if (!profile.empty())
    std::memcpy(static_cast<std::uint8_t*>(mapped) + kReaderPixelsOffset + reply.pixelBytes, profile.data(),
                profile.size());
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
  if (bitmap && !headerOnly) return ToEightBits(std::move(bitmap));
  return bitmap;
}

// Whether a picture of this size may be kept under the order's rules: Decoded when it may.
ReaderAnswer SizeRule(const ReaderOrder& order, std::uint64_t width, std::uint64_t height) {
  // As the program asks them when it knows the size: the large-picture question first.
  if (!order.allowLarge && order.largeSide > 0 &&
      (width > static_cast<std::uint64_t>(order.largeSide) || height > static_cast<std::uint64_t>(order.largeSide)))
    return ReaderAnswer::NotAllowed;
  if (order.mostPixels > 0 && width * height > order.mostPixels) return ReaderAnswer::TooManyPixels;
  return ReaderAnswer::Decoded;
}

// A size the program could not read before decoding, read here from the header where the
// format can stop there: a picture past the rules is refused before its pixels are decoded.
ReaderAnswer HeaderRule(ReadFile& read, const ReaderOrder& order, ReaderReply& reply) {
  if (order.sizeKnown || IsModernFormat(order.format)) return ReaderAnswer::Decoded;
  const auto fif = static_cast<FREE_IMAGE_FORMAT>(order.format);
  if (!FreeImage_FIFSupportsNoPixels(fif)) return ReaderAnswer::Decoded;
  const FreeImageBitmap header(LoadFrom(read, fif, order.flags | FIF_LOAD_NOPIXELS));
  std::rewind(read.file);
  read.shortRead = false;
  messages.clear();
  if (!header) return ReaderAnswer::Decoded;  // the full decode tells what is wrong
  reply.width = static_cast<std::int32_t>(FreeImage_GetWidth(header.get()));
  reply.height = static_cast<std::int32_t>(FreeImage_GetHeight(header.get()));
  return SizeRule(order, FreeImage_GetWidth(header.get()), FreeImage_GetHeight(header.get()));
}

struct PictureAnswer {
  ReaderReply reply;
  int pixelsFd = -1;  // the memory file holding the pixels, when they have one of their own
};

// Reads one picture from pictureFd (closed here) and writes the answer into answerFd.
PictureAnswer ReadPicture(int pictureFd, int answerFd, const ReaderOrder& order, const ReaderAllocator& allocator) {
  PictureAnswer answer;
  ReaderReply& reply = answer.reply;
  std::FILE* file = ::fdopen(pictureFd, "rb");
  if (!file) {
    ::close(pictureFd);
    return answer;
  }
  ReadFile read{file};
  const std::int32_t format = order.format;
  const bool picture = order.mode == static_cast<std::int32_t>(ReaderMode::Picture);
  const bool header =
      !picture && !IsModernFormat(format) && FreeImage_FIFSupportsNoPixels(static_cast<FREE_IMAGE_FORMAT>(format));
  std::uint64_t needed = 0;
  const PictureExtent extent = picture ? CheckPictureExtent(format, file, needed) : PictureExtent::Whole;
  if (extent == PictureExtent::EndsEarly) read.padTo = needed;
  if (extent == PictureExtent::NoPixels) CollectMessage(FIF_UNKNOWN, "the file ends before its pixels begin");
  FreeImageBitmap bitmap;
  try {
    if (extent != PictureExtent::NoPixels) {
      const ReaderAnswer rule = picture ? HeaderRule(read, order, reply) : ReaderAnswer::Decoded;
      if (rule == ReaderAnswer::Decoded)
        bitmap = DecodeOne(read, order.format, order.flags, header, reply);
      else
        reply.answer = rule;
    }
  } catch (const std::bad_alloc&) {
    reply.answer = ReaderAnswer::OutOfMemory;
  }
  if (reply.answer == ReaderAnswer::NotReadableHere || reply.answer == ReaderAnswer::OutOfMemory ||
      reply.answer == ReaderAnswer::TooManyPixels || reply.answer == ReaderAnswer::NotAllowed) {
    // said as it is
  } else if (!bitmap) {
    reply.answer = allocator.refused() ? ReaderAnswer::OutOfMemory : ReaderAnswer::Unreadable;
  } else {
    reply.answer = ReaderAnswer::Decoded;
    reply.width = static_cast<std::int32_t>(FreeImage_GetWidth(bitmap.get()));
    reply.height = static_cast<std::int32_t>(FreeImage_GetHeight(bitmap.get()));
    reply.decodedBpp = static_cast<std::int32_t>(FreeImage_GetBPP(bitmap.get()));
    reply.endedEarly = (read.shortRead && ReadsExactly(format, file)) || extent == PictureExtent::EndsEarly ? 1 : 0;
    if (extent == PictureExtent::Garbled)
      CollectMessage(FIF_UNKNOWN, "pixel values that are not numbers, or above the largest value");
    // The size the decode gave, held to the rules before the pixels are handed back.
    if (picture) reply.answer = SizeRule(order, FreeImage_GetWidth(bitmap.get()), FreeImage_GetHeight(bitmap.get()));
  }
  std::fclose(file);
  CopyText(messages, reply.damage);
  if (reply.answer == ReaderAnswer::Decoded && picture) {
    bitmap = LayOverBlack(std::move(bitmap));
    reply.answer = HandBack(bitmap.get(), answerFd, allocator, reply, answer.pixelsFd);
  }
  return answer;
}

// One order and its descriptors; false when the socket closed or sent something else.
bool ReceiveOrder(ReaderOrder& order, int (&fds)[kReaderOrderFds]) {
  bool withDescriptors = false;
  const ssize_t got = ReceiveWithDescriptors(kReaderSocketFd, &order, sizeof order, fds, withDescriptors);
  return got == static_cast<ssize_t>(sizeof order) && withDescriptors && order.magic == kReaderMagic;
}

// The answer byte, with the memory file of the pixels when there is one.
bool SendDone(char done, int pixelsFd) {
  const std::span<const int> pixels = pixelsFd >= 0 ? std::span<const int>(&pixelsFd, 1) : std::span<const int>();
  return SendWithDescriptors(kReaderSocketFd, &done, 1, pixels) == 1;
}

}  // namespace

int PictureReaderMain(int argc, char** argv, ReaderAllocator allocator) {
  if (argc != 2 || std::string(argv[1]) != "serve") return 2;
  SetLastingLimits();
  const FreeImageLibrary library;
  FreeImage_SetOutputMessage(CollectMessage);
  // Whatever reads files at first use does so now, while it still may.
  StartModernDecoders();
  bool confined = false;
  const std::size_t heapAtStart = HeapInUse() + allocator.sharedBytes();

  for (;;) {
    ReaderOrder order;
    int fds[kReaderOrderFds] = {-1, -1, -1};
    if (!ReceiveOrder(order, fds)) return 0;
    const auto [pictureFd, answerFd, errorsFd] = fds;
    ::dup2(errorsFd, STDERR_FILENO);
    ::close(errorsFd);
    // Confined once its first order came: a reader that cannot be says why on the error
    // output the program reads.
    if (!confined) {
      if (const std::string why = ConfineReader(); !why.empty()) {
        const std::string said = why + "\n";
        (void)!::write(STDERR_FILENO, said.data(), said.size());
        return kReaderNotConfined;
      }
      confined = true;
    }
    messages.clear();
    allocator.reset();
    // The program may still be reading the last pixels handed back: their file is not written again.
    if (!order.reuseFiles) allocator.dropSpare();
    SetLimits(order.memoryBytes, order.cpuSeconds);

    const PictureAnswer answer = ReadPicture(pictureFd, answerFd, order, allocator);
    ReaderReply reply = answer.reply;

    // A reader that failed may have left memory or state behind: the next picture gets a fresh
    // one, as does any picture after one that did not give back what it took.
    ::malloc_trim(0);
    const bool stays = reply.answer == ReaderAnswer::Decoded && reply.damage[0] == '\0' && !reply.endedEarly &&
                       HeapInUse() + allocator.sharedBytes() <= heapAtStart + 4 * 1024 * 1024;
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    reply.cpuMicroseconds = static_cast<std::uint64_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000000 +
                            static_cast<std::uint64_t>(used.ru_utime.tv_usec + used.ru_stime.tv_usec);
    reply.peakKilobytes = static_cast<std::uint64_t>(used.ru_maxrss);
    // Without pixels (or without room for them) the answer alone is written: a few kilobytes,
    // below any file-size limit a program runs under.
    const bool written = ::pwrite(answerFd, &reply, sizeof reply, 0) == static_cast<ssize_t>(sizeof reply);
    ::close(answerFd);
    if (!written) return errno == EFBIG ? kReaderFileLimit : 3;
    const bool told = SendDone(stays ? kReaderStays : kReaderLeaves, answer.pixelsFd);
    if (answer.pixelsFd >= 0) ::close(answer.pixelsFd);
    if (!told || !stays) return 0;
  }
}

}  // namespace album

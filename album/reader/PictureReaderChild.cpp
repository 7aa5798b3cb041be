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
#include <system_error>

#include "album/base/FreeImageBitmap.h"
#include "album/codecs/OutsideDecoders.h"
#include "album/colour/ColourManagement.h"
#include "album/files/FileIO.h"
#include "album/reader/PictureReadHere.h"
#include "album/reader/PictureReaderChild.h"
#include "album/reader/ReaderConfinement.h"
#include "album/readerlink/DescriptorPassing.h"
#include "album/readerlink/PictureReaderReply.h"

namespace album {

namespace {

std::string messages;

void CollectMessage(FREE_IMAGE_FORMAT, const char* message) {
  if (!message || messages.find(message) != std::string::npos) return;
  if (!messages.empty()) messages += "; ";
  messages += message;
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

// The memory file for the answer could not grow: the file-size limit the program was started
// under is the one a memory file meets.
PictureFileStatus NoRoom(ReaderReply& reply) {
  CopyText("the file-size limit (ulimit -f) leaves no room for the decoded picture: " +
               std::generic_category().message(EFBIG),
           reply.reason);
  return PictureFileStatus::OutOfResources;
}

// Describes the bitmap in the reply and hands its pixels back: the memory file they were
// decoded into when they lie in one of their own (a descriptor for it in pixelsFd), else a
// copy in the answer's file.
PictureFileStatus HandBack(FIBITMAP* bitmap, int answerFd, const ReaderAllocator& allocator, ReaderReply& reply,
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
      if (profile.empty()) return PictureFileStatus::Read;
      const auto written = ::pwrite(answerFd, profile.data(), profile.size(), static_cast<off_t>(kReaderPixelsOffset));
      return written == static_cast<ssize_t>(profile.size()) ? PictureFileStatus::Read : NoRoom(reply);
    }
  }
  const std::size_t total = kReaderPixelsOffset + reply.pixelBytes + reply.profileBytes;
  if (::ftruncate(answerFd, static_cast<off_t>(total)) != 0) return NoRoom(reply);
  // Populated at once: one call instead of a page fault for every page of the picture.
  void* mapped = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, answerFd, 0);
  if (mapped == MAP_FAILED) {
    reply.outOfMemory = 1;
    return PictureFileStatus::TooLargeToDecode;
  }
  std::memcpy(static_cast<std::uint8_t*>(mapped) + kReaderPixelsOffset, FreeImage_GetBits(bitmap), reply.pixelBytes);
  if (!profile.empty())
    std::memcpy(static_cast<std::uint8_t*>(mapped) + kReaderPixelsOffset + reply.pixelBytes, profile.data(),
                profile.size());
  ::munmap(mapped, total);
  return PictureFileStatus::Read;
}

struct PictureAnswer {
  ReaderReply reply;
  int pixelsFd = -1;  // the memory file holding the pixels, when they have one of their own
};

// Reads one picture from pictureFd (closed here) and writes the answer into answerFd.
PictureAnswer ReadPicture(int pictureFd, int answerFd, const ReaderOrder& order, const ReaderAllocator& allocator) {
  PictureAnswer answer;
  std::FILE* file = ::fdopen(pictureFd, "rb");
  if (!file) {
    ::close(pictureFd);
    return answer;
  }
  PictureReadHere read = ReadPictureHere(file, order, messages);
  std::fclose(file);
  ReaderReply& reply = answer.reply = read.reply;
  // A reader that found no picture after its allocator said no ran out of memory.
  if (reply.status == PictureFileStatus::Unreadable && allocator.refused()) {
    reply.status = PictureFileStatus::TooLargeToDecode;
    reply.outOfMemory = 1;
  }
  CopyText(messages, reply.damage);
  if (reply.status == PictureFileStatus::Read && order.mode == static_cast<std::int32_t>(ReaderMode::Picture)) {
    const FreeImageBitmap bitmap = LayOverBlack(std::move(read.bitmap));
    reply.status = HandBack(bitmap.get(), answerFd, allocator, reply, answer.pixelsFd);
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
  StartOutsideDecoders();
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
    // The program may still be reading the last pixels handed back: their file is not written
    // again. Nor may kept files take much of the address space this picture is allowed.
    if (!order.reuseFiles || allocator.spareBytes() > order.memoryBytes / 4) allocator.dropSpare();
    SetLimits(order.memoryBytes, order.cpuSeconds);

    const PictureAnswer answer = ReadPicture(pictureFd, answerFd, order, allocator);
    ReaderReply reply = answer.reply;

    // A reader that failed may have left memory or state behind: the next picture gets a fresh
    // one, as does any picture after one that did not give back what it took.
    ::malloc_trim(0);
    const bool stays = reply.status == PictureFileStatus::Read && reply.damage[0] == '\0' && !reply.endedEarly &&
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

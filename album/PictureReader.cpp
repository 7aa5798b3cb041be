#include "PictureReader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include "PictureReaderReply.h"
#include "album/ProjectInfo.h"

extern char** environ;

namespace album {

namespace fs = std::filesystem;

namespace {

constexpr const char* kReaderFileName = "zelvik-decode";
constexpr std::uint64_t kMegabyte = 1u << 20;
constexpr std::size_t kStderrBytes = 2048;
// ICC profiles of photos are a few kilobytes; one of more than this is no profile to use.
constexpr std::uint64_t kMostProfileBytes = 64 * kMegabyte;

// A descriptor of ours, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

std::string ErrnoText(const char* what, int error) {
  return std::string(what) + ": " + std::generic_category().message(error);
}

ReaderResult NoResources(const char* what, int error) {
  ReaderResult result;
  result.verdict = ReaderVerdict::NoResources;
  result.problem = ErrnoText(what, error);
  return result;
}

ReaderResult Failed(std::string how) {
  ReaderResult result;
  result.verdict = ReaderVerdict::Failed;
  result.problem = std::move(how);
  return result;
}

// A resource this process ran out of, as against a refusal for this one picture.
bool IsResourceError(int error) {
  return error == ENOMEM || error == EMFILE || error == ENFILE || error == EAGAIN || error == ENOSPC;
}

// Waits for the child to end, at most `wall`; kills it when the time is up. The child's CPU
// limit ends a reader that spins; this ends one that sleeps or waits.
int WaitWithWatchdog(pid_t child, std::chrono::milliseconds wall, bool& killed) {
  killed = false;
  const auto deadline = std::chrono::steady_clock::now() + wall;
  const Descriptor pidfd(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
  int status = 0;
  for (;;) {
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) return status;
    if (ended < 0 && errno != EINTR) return status;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(child, SIGKILL);
      killed = true;
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return status;
    }
    if (pidfd) {
      pollfd wait{pidfd.get(), POLLIN, 0};
      ::poll(&wait, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
    } else {
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
    }
  }
}

// What the reader wrote on its error output (libtiff's warnings, a sanitizer's report).
std::string ReadAll(int fd) {
  std::string text(kStderrBytes, '\0');
  const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::string TextOf(const char (&text)[kReaderTextBytes]) { return std::string(text, strnlen(text, kReaderTextBytes)); }

bool ValidBitmapShape(const ReaderReply& reply) {
  if (reply.width <= 0 || reply.height <= 0 || reply.pitch <= 0) return false;
  int bytesPerPixelBits = 0;
  switch (static_cast<FREE_IMAGE_TYPE>(reply.imageType)) {
    case FIT_BITMAP:
      if (reply.bpp != 1 && reply.bpp != 4 && reply.bpp != 8 && reply.bpp != 16 && reply.bpp != 24 && reply.bpp != 32)
        return false;
      bytesPerPixelBits = reply.bpp;
      break;
    case FIT_UINT16:
    case FIT_INT16:
      bytesPerPixelBits = 16;
      break;
    case FIT_UINT32:
    case FIT_INT32:
    case FIT_FLOAT:
      bytesPerPixelBits = 32;
      break;
    case FIT_DOUBLE:
    case FIT_COMPLEX:
    case FIT_RGBA16:
      bytesPerPixelBits = static_cast<FREE_IMAGE_TYPE>(reply.imageType) == FIT_RGBA16 ? 64
                          : static_cast<FREE_IMAGE_TYPE>(reply.imageType) == FIT_DOUBLE ? 64
                                                                                         : 128;
      break;
    case FIT_RGB16:
      bytesPerPixelBits = 48;
      break;
    case FIT_RGBF:
      bytesPerPixelBits = 96;
      break;
    case FIT_RGBAF:
      bytesPerPixelBits = 128;
      break;
    default:
      return false;
  }
  if (reply.bpp != bytesPerPixelBits) return false;
  const std::uint64_t line = (static_cast<std::uint64_t>(reply.width) * static_cast<std::uint64_t>(reply.bpp) + 7) / 8;
  return static_cast<std::uint64_t>(reply.pitch) >= line &&
         reply.pixelBytes == static_cast<std::uint64_t>(reply.pitch) * static_cast<std::uint64_t>(reply.height) &&
         reply.paletteSize <= 256 && reply.transparencyCount <= 256;
}

// The reader's pixels, where they lie in the mapping, as a FreeImage bitmap.
FreeImageBitmap AdoptPixels(std::uint8_t* pixels, const ReaderReply& reply) {
  FreeImageBitmap bitmap(FreeImage_ConvertFromRawBitsEx(
      FALSE, pixels, static_cast<FREE_IMAGE_TYPE>(reply.imageType), reply.width, reply.height, reply.pitch,
      static_cast<unsigned>(reply.bpp), reply.redMask, reply.greenMask, reply.blueMask, FALSE));
  if (!bitmap) return bitmap;
  if (RGBQUAD* palette = FreeImage_GetPalette(bitmap.get()))
    std::memcpy(palette, reply.palette, 4 * std::min(reply.paletteSize, FreeImage_GetColorsUsed(bitmap.get())));
  if (reply.transparencyCount > 0) {
    BYTE table[256];
    std::memcpy(table, reply.transparency, reply.transparencyCount);
    FreeImage_SetTransparencyTable(bitmap.get(), table, static_cast<int>(reply.transparencyCount));
  }
  FreeImage_SetTransparent(bitmap.get(), reply.transparent ? TRUE : FALSE);
  // The profile is copied: colour management reads it from the bitmap.
  if (reply.profileBytes > 0 || reply.cmyk) {
    void* data = reply.profileBytes > 0 ? pixels + reply.pixelBytes : nullptr;
    FIICCPROFILE* profile = FreeImage_CreateICCProfile(bitmap.get(), data, static_cast<long>(reply.profileBytes));
    if (profile && reply.cmyk) profile->flags |= FIICC_COLOR_IS_CMYK;
  }
  return bitmap;
}

// Whether the memory this process may use is below what the reader was allowed: the reader
// then ran out of the build's memory, not of the picture's allowance.
bool ProcessMemoryBelow(std::uint64_t bytes) {
  rlimit limit{};
  return ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < bytes;
}

}  // namespace

ReaderLimits LimitsFor(std::int64_t claimedPixels, std::uintmax_t fileBytes) {
  ReaderLimits limits;
  if (claimedPixels <= 0) {
    // Unknown until decoded: a picture larger than its file by far is not likely, and one
    // that is must still fit here.
    limits.memoryBytes = 512 * kMegabyte + 16 * std::min<std::uint64_t>(fileBytes, std::uint64_t{1} << 32);
    limits.cpuSeconds = 2 + static_cast<std::uint32_t>(std::min<std::uintmax_t>(fileBytes / kMegabyte, 600));
    return limits;
  }
  // Up to 16 bytes a pixel (floating-point RGBA), a few copies of it while readers convert,
  // and the libraries themselves.
  const auto pixels = static_cast<std::uint64_t>(claimedPixels);
  limits.memoryBytes = 256 * kMegabyte + std::min<std::uint64_t>(pixels, std::uint64_t{1} << 36) * 16;
  // Never more than half the machine's memory: a header claiming 65535 x 65535 that the person
  // allowed is refused by the reader's first allocation, not by the machine's swap.
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0)
    limits.memoryBytes = std::min(limits.memoryBytes, static_cast<std::uint64_t>(pages) * pageSize / 2);
  limits.cpuSeconds = 2 + static_cast<std::uint32_t>(std::min<std::uint64_t>(pixels / 2'000'000, 600));
  return limits;
}

fs::path PictureReaderProgram() {
  if (const char* named = std::getenv("ZELVIK_DECODER"); named && *named) return fs::absolute(named);
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::path(kReaderFileName);
  const fs::path beside = self.parent_path() / kReaderFileName;
  if (fs::exists(beside, ec)) return beside;
  const fs::path installed = (self.parent_path() / fs::path(kReaderFolderFromPrograms) / kReaderFileName).lexically_normal();
  if (fs::exists(installed, ec)) return installed;
  // In the build tree the test programs lie a folder or two below the programs and the reader.
  for (const fs::path& folder : {self.parent_path().parent_path(), self.parent_path().parent_path().parent_path()})
    if (fs::exists(folder / "CMakeCache.txt", ec) && fs::exists(folder / kReaderFileName, ec)) return folder / kReaderFileName;
  return installed;
}

ReaderResult RunPictureReader(int fd, const ReaderRequest& request) {
  // Placed at 10 and up so that moving them to the reader's 3 and 4 cannot overwrite each other.
  const Descriptor picture(::fcntl(fd, F_DUPFD_CLOEXEC, 10));
  if (!picture) return NoResources("the picture file", errno);
  const Descriptor answer(::memfd_create("zelvik-picture", MFD_CLOEXEC));
  if (!answer) return NoResources("the picture reader's memory", errno);
  const Descriptor errors(::memfd_create("zelvik-reader-errors", MFD_CLOEXEC));
  if (!errors) return NoResources("the picture reader's memory", errno);

  const std::string program = PictureReaderProgram().string();
  const std::string mode = request.mode == ReaderMode::Header ? "header" : "picture";
  const std::string format = std::to_string(request.format), flags = std::to_string(request.flags);
  const std::string memory = std::to_string(request.limits.memoryBytes);
  const std::string cpu = std::to_string(request.limits.cpuSeconds);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(mode.c_str()), const_cast<char*>(format.c_str()),
                  const_cast<char*>(flags.c_str()),   const_cast<char*>(memory.c_str()), const_cast<char*>(cpu.c_str()),
                  nullptr};

  // posix_spawn, not fork: the window and the build run many threads, and a forked copy of
  // them could only safely call async-signal-safe functions before exec (no allocation, no
  // FreeImage); glibc's posix_spawn execs at once from a child sharing our memory, whatever
  // locks other threads hold. The reader starts with default signal handling and no signals
  // blocked, and inherits no descriptor but the three it is given.
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawnattr_init(&attributes);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, errors.get(), 2);
  ::posix_spawn_file_actions_adddup2(&actions, picture.get(), kReaderPictureFd);
  ::posix_spawn_file_actions_adddup2(&actions, answer.get(), kReaderAnswerFd);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, kReaderAnswerFd + 1);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setsigdefault(&attributes, &all);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    ReaderResult result = NoResources(("the picture reader " + program).c_str(), spawned);
    return result;
  }

  // Time to wait on a busy machine (a reader may get a fifth of a core): the CPU limit ends a
  // spinning reader before this; this ends one that sleeps.
  const auto wall = std::chrono::seconds(5 * std::uint64_t{request.limits.cpuSeconds} + 10);
  bool killed = false;
  const int status = WaitWithWatchdog(child, wall, killed);
  const std::string said = ReadAll(errors.get());
  if (killed) return Failed("it did not finish in time");
  if (WIFSIGNALED(status)) {
    if (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL) return Failed("it ran out of time");
    return Failed(std::string("it crashed (") + strsignal(WTERMSIG(status)) + ")");
  }
  // 127: the program could not be started at all (the dynamic loader found no room for it).
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
    return NoResources("the picture reader could not start", ENOMEM);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return Failed("it stopped with status " + std::to_string(WEXITSTATUS(status)) + (said.empty() ? "" : ": " + said));

  struct stat info {};
  if (::fstat(answer.get(), &info) != 0 || info.st_size < static_cast<off_t>(sizeof(ReaderReply)))
    return Failed("it gave no answer");
  const auto size = static_cast<std::size_t>(info.st_size);
  // Populated at once: the conversion reads every page.
  void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, answer.get(), 0);
  if (mapped == MAP_FAILED) {
    const int error = errno;
    return IsResourceError(error) ? NoResources("mapping the picture", error) : Failed(ErrnoText("mapping", error));
  }
  MappedPixels mapping(mapped, size);
  ReaderReply reply;
  std::memcpy(&reply, mapped, sizeof reply);
  if (reply.magic != kReaderMagic) return Failed("it gave no answer");

  ReaderResult result;
  result.notes = TextOf(reply.notes);
  if (!said.empty()) result.notes += (result.notes.empty() ? "" : "; ") + said;
  switch (reply.answer) {
    case ReaderAnswer::Decoded:
      break;
    case ReaderAnswer::Unreadable:
      result.verdict = ReaderVerdict::Unreadable;
      result.damage = TextOf(reply.damage);
      return result;
    case ReaderAnswer::OutOfMemory:
      if (ProcessMemoryBelow(request.limits.memoryBytes)) return NoResources("decoding the picture", ENOMEM);
      result.verdict = ReaderVerdict::TooLarge;
      return result;
    case ReaderAnswer::NoRoom:
      return NoResources("the picture reader's memory file", EFBIG);
    case ReaderAnswer::NotReadableHere:
      result.verdict = ReaderVerdict::NotReadableHere;
      result.damage = TextOf(reply.damage);
      return result;
    default:
      return Failed("it gave no answer");
  }
  if (reply.width <= 0 || reply.height <= 0) return Failed("it gave no size");
  result.width = reply.width;
  result.height = reply.height;
  result.bpp = reply.decodedBpp;
  result.endedEarly = reply.endedEarly != 0;
  result.damage = TextOf(reply.damage);
  if (request.mode == ReaderMode::Picture) {
    if (!ValidBitmapShape(reply) || size < kReaderPixelsOffset || reply.pixelBytes > size - kReaderPixelsOffset ||
        reply.profileBytes > size - kReaderPixelsOffset - reply.pixelBytes || reply.profileBytes > kMostProfileBytes)
      return Failed("it gave no pixels");
    result.bitmap = AdoptPixels(static_cast<std::uint8_t*>(mapped) + kReaderPixelsOffset, reply);
    if (!result.bitmap) return NoResources("the decoded picture", ENOMEM);
    result.pixels = std::move(mapping);
  }
  result.verdict = ReaderVerdict::Read;
  return result;
}

}  // namespace album

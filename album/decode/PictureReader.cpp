#include "album/decode/PictureReader.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "album/base/Descriptor.h"
#include "album/base/EveryCore.h"
#include "album/base/SystemErrors.h"
#include "album/programs/ReaderLocation.h"
#include "album/readerlink/DescriptorPassing.h"
#include "album/readerlink/PictureReaderReply.h"

extern char** environ;

namespace album {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMegabyte = 1u << 20;
constexpr std::size_t kStderrBytes = 2048;
// ICC profiles of photos are a few kilobytes; one of more than this is no profile to use.
constexpr std::uint64_t kMostProfileBytes = 64 * kMegabyte;

// A descriptor of ours, closed when it goes.
std::string ErrnoText(const char* what, int error) {
  return std::string(what) + ": " + std::generic_category().message(error);
}

ReaderResult NoResources(const char* what, int error) {
  ReaderResult result;
  result.status = PictureFileStatus::OutOfResources;
  result.reason = ErrnoText(what, error);
  return result;
}

ReaderResult Failed(std::string how) {
  ReaderResult result;
  result.status = PictureFileStatus::ReaderFailed;
  result.reason = std::move(how);
  return result;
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
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(child, SIGKILL);
      killed = true;
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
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
  int bitsPerPixel = 0;
  switch (static_cast<FREE_IMAGE_TYPE>(reply.imageType)) {
    case FIT_BITMAP:
      if (reply.bpp != 1 && reply.bpp != 4 && reply.bpp != 8 && reply.bpp != 16 && reply.bpp != 24 && reply.bpp != 32)
        return false;
      bitsPerPixel = reply.bpp;
      break;
    case FIT_UINT16:
    case FIT_INT16: bitsPerPixel = 16; break;
    case FIT_UINT32:
    case FIT_INT32:
    case FIT_FLOAT: bitsPerPixel = 32; break;
    case FIT_DOUBLE:
    case FIT_COMPLEX:
    case FIT_RGBA16:
      bitsPerPixel = static_cast<FREE_IMAGE_TYPE>(reply.imageType) == FIT_RGBA16   ? 64
                     : static_cast<FREE_IMAGE_TYPE>(reply.imageType) == FIT_DOUBLE ? 64
                                                                                   : 128;
      break;
    case FIT_RGB16: bitsPerPixel = 48; break;
    case FIT_RGBF: bitsPerPixel = 96; break;
    case FIT_RGBAF: bitsPerPixel = 128; break;
    default: return false;
  }
  if (reply.bpp != bitsPerPixel) return false;
  const std::uint64_t line = (static_cast<std::uint64_t>(reply.width) * static_cast<std::uint64_t>(reply.bpp) + 7) / 8;
  return static_cast<std::uint64_t>(reply.pitch) >= line &&
         reply.pixelBytes == static_cast<std::uint64_t>(reply.pitch) * static_cast<std::uint64_t>(reply.height) &&
         reply.paletteSize <= 256 && reply.transparencyCount <= 256;
}

// The reader's pixels, where they lie in the mapping, as a FreeImage bitmap.
FreeImageBitmap AdoptPixels(std::uint8_t* pixels, const ReaderReply& reply, std::vector<std::uint8_t>& profile) {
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
  if (!profile.empty() || reply.cmyk) {
    FIICCPROFILE* kept = FreeImage_CreateICCProfile(bitmap.get(), profile.empty() ? nullptr : profile.data(),
                                                    static_cast<long>(profile.size()));
    if (kept && reply.cmyk) kept->flags |= FIICC_COLOR_IS_CMYK;
  }
  return bitmap;
}

// Whether the memory this process may use is below what the reader was allowed: the reader
// then ran out of the build's memory, not of the picture's allowance.
bool ProcessMemoryBelow(std::uint64_t bytes) {
  rlimit limit{};
  return ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < bytes;
}

// What ended readers used is in getrusage; this keeps what the running ones said in their
// last answer. Never destroyed (nothing in it needs to be): threads that end while the program
// ends still find it.
struct UsageRegistry {
  struct Entry {
    const void* reader = nullptr;
    pid_t owner = -1;  // a forked copy of this process does not count its parent's readers
    ReaderUsage usage;
  };
  std::mutex lock;
  Entry running[256];  // one a thread; beyond that a reader is not counted

  void Note(const void* reader, pid_t owner, ReaderUsage usage) {
    const std::lock_guard<std::mutex> hold(lock);
    Entry* free = nullptr;
    for (Entry& entry : running) {
      if (entry.reader == reader) {
        entry = {reader, owner, usage};
        return;
      }
      if (!entry.reader && !free) free = &entry;
    }
    if (free) *free = {reader, owner, usage};
  }
  void Forget(const void* reader) {
    const std::lock_guard<std::mutex> hold(lock);
    for (Entry& entry : running)
      if (entry.reader == reader) entry = {};
  }
  ReaderUsage Total(pid_t owner) {
    ReaderUsage total;
    const std::lock_guard<std::mutex> hold(lock);
    for (const Entry& entry : running) {
      if (!entry.reader || entry.owner != owner) continue;
      total.cpuSeconds += entry.usage.cpuSeconds;
      total.peakKilobytes = std::max(total.peakKilobytes, entry.usage.peakKilobytes);
    }
    return total;
  }
};
static_assert(std::is_trivially_destructible_v<UsageRegistry>);

UsageRegistry registry;

// How a reader's wait for an answer came out.
enum class Await { Answered, Ended, TimedOut };

// The reader process a thread keeps between pictures; killed and waited for when it goes.
class ReaderProcess {
 public:
  ReaderProcess() = default;
  ~ReaderProcess() { End(); }
  ReaderProcess(const ReaderProcess&) = delete;
  ReaderProcess& operator=(const ReaderProcess&) = delete;

  // Whether it is running this program for this process (a fork of the program inherits this
  // object, but not the child process) and has not ended meanwhile.
  bool Running() const { return pid_ > 0 && owner_ == ::getpid(); }

  bool ReadyFor(const std::string& program) {
    if (pid_ <= 0 || owner_ != ::getpid() || program_ != program) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
    Forget();
    return false;
  }

  std::optional<ReaderResult> Start(const std::string& program) {
    End();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
      return NoResources("the picture reader's socket", errno);
    Descriptor mine(ends[0]), given(ends[1]);
    // At 10 and up, so that moving it to the reader's 3 is a real move that clears close-on-exec.
    const Descriptor theirs(::fcntl(given.get(), F_DUPFD_CLOEXEC, 10));
    // EINVAL: 10 is at or above the open-file limit itself (ulimit -n 10).
    if (!theirs) return NoResources("the picture reader's socket", errno == EINVAL ? EMFILE : errno);
    given.reset();

    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("serve"), nullptr};
    // posix_spawn, not fork: the window and the build run many threads, and a forked copy of
    // them could only safely call async-signal-safe functions before exec (no allocation, no
    // FreeImage); glibc's posix_spawn execs at once from a child sharing our memory, whatever
    // locks other threads hold. The reader starts with default signal handling and no signals
    // blocked, and inherits no descriptor but its socket.
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, theirs.get(), kReaderSocketFd);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, kReaderSocketFd + 1);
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
      const std::string reader = "the picture reader " + program;
      return IsExhaustion(spawned, ErrorFrom::StartingProcess) ? NoResources(reader.c_str(), spawned)
                                                               : Failed(ErrnoText(reader.c_str(), spawned));
    }
    pid_ = child;
    owner_ = ::getpid();
    program_ = program;
    socket_.reset(mine.release());
    return std::nullopt;
  }

  // Sends an order with its descriptors; 0 or the error.
  int Send(const ReaderOrder& order, const int (&fds)[kReaderOrderFds]) {
    const ssize_t sent = SendWithDescriptors(socket_.get(), &order, sizeof order, fds);
    return sent == static_cast<ssize_t>(sizeof order) ? 0 : (sent < 0 ? errno : EPIPE);
  }

  // Waits at most `wall` for the answer; a reader that outlives it is killed. When the reader
  // ended, status says how; pixels receives the memory file sent with the answer, if any.
  Await AwaitAnswer(std::chrono::milliseconds wall, char& done, Descriptor& pixels, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + wall;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        status = End();
        return Await::TimedOut;
      }
      pollfd wait{socket_.get(), POLLIN, 0};
      const int ready = ::poll(&wait, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
      if (ready < 0 && errno != EINTR) break;
      if (ready <= 0) continue;
      int fd = -1;
      bool withPixels = false;
      const ssize_t got =
          ReceiveWithDescriptors(socket_.get(), &done, 1, std::span<int>(&fd, 1), withPixels, MSG_DONTWAIT);
      if (got == 1) {
        if (withPixels) pixels.reset(fd);
        return Await::Answered;
      }
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      break;  // the socket closed: the reader ended
    }
    // It closed its socket when it ended (or is about to): wait for it, but not for ever.
    bool killed = false;
    status = WaitWithWatchdog(pid_, std::chrono::seconds(5), killed);
    Forget();
    return killed ? Await::TimedOut : Await::Ended;
  }

  // Whether the program holds none of the pixels this reader handed back: then the reader may
  // write their memory file again.
  bool PixelsLetGo() const { return handedBack_.expired(); }
  // A token held with the pixels handed back now.
  std::shared_ptr<const void> HandedBack() {
    auto token = std::make_shared<int>(0);
    handedBack_ = token;
    return token;
  }

  void NoteUsage(const ReaderReply& reply) {
    registry.Note(this, owner_,
                  {static_cast<double>(reply.cpuMicroseconds) / 1e6,
                   static_cast<long>(std::min<std::uint64_t>(reply.peakKilobytes, 1u << 30))});
  }

  // Kills and waits for the reader of this process; its wait status.
  int End() {
    int status = 0;
    if (pid_ > 0 && owner_ == ::getpid()) {
      ::kill(pid_, SIGKILL);
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    }
    Forget();
    return status;
  }

 private:
  // After the reader was waited for, or in a fork that never had it.
  void Forget() {
    socket_.reset();
    pid_ = -1;
    program_.clear();
    registry.Forget(this);
  }

  pid_t pid_ = -1;
  pid_t owner_ = -1;
  std::string program_;
  Descriptor socket_;
  std::weak_ptr<const void> handedBack_;
};

// Readers not reading at the moment, for the next picture of any thread: started once, they
// serve a whole build, and in the window build after build and the previews between. At most
// one a core is kept; the others end when they are given back.
class ReaderPool {
 public:
  ReaderPool() {
    // A forked copy of the program must find the pool unlocked; the readers in it are not its
    // own (ReadyFor tells) and are replaced when used.
    ::pthread_atfork([] { Pool().lock_.lock(); }, [] { Pool().lock_.unlock(); }, [] { Pool().lock_.unlock(); });
  }
  ~ReaderPool() {
    const std::lock_guard<std::mutex> hold(lock_);
    gone_ = true;
    idle_.clear();
  }
  ReaderPool(const ReaderPool&) = delete;
  ReaderPool& operator=(const ReaderPool&) = delete;

  static ReaderPool& Pool() {
    static ReaderPool pool;
    return pool;
  }

  std::unique_ptr<ReaderProcess> Take() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      if (!idle_.empty()) {
        std::unique_ptr<ReaderProcess> reader = std::move(idle_.back());
        idle_.pop_back();
        return reader;
      }
    }
    return std::make_unique<ReaderProcess>();
  }

  void GiveBack(std::unique_ptr<ReaderProcess> reader) {
    std::unique_ptr<ReaderProcess> ended;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      if (!gone_ && reader->Running() && idle_.size() < EveryCore())
        idle_.push_back(std::move(reader));
      else
        ended = std::move(reader);  // ended outside the lock: it waits for the process
    }
  }

 private:
  std::mutex lock_;
  bool gone_ = false;
  std::vector<std::unique_ptr<ReaderProcess>> idle_;
};

// A reader taken from the pool for one picture, given back when it goes.
class PooledReader {
 public:
  PooledReader() : reader_(ReaderPool::Pool().Take()) {}
  ~PooledReader() { ReaderPool::Pool().GiveBack(std::move(reader_)); }
  PooledReader(const PooledReader&) = delete;
  PooledReader& operator=(const PooledReader&) = delete;
  ReaderProcess* operator->() { return reader_.get(); }
  ReaderProcess& operator*() { return *reader_; }

 private:
  std::unique_ptr<ReaderProcess> reader_;
};

// What a reader's ending says of the picture.
ReaderResult Ending(int status, const std::string& said) {
  if (WIFSIGNALED(status)) {
    if (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL) return Failed("it ran out of time");
    return Failed(std::string("it crashed (") + strsignal(WTERMSIG(status)) + ")");
  }
  // 127: the program could not be started at all (the dynamic loader found no room for it).
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return NoResources("the picture reader could not start", ENOMEM);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kReaderFileLimit)
    return NoResources("the file-size limit (ulimit -f) leaves the picture reader no room for its answer", EFBIG);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kReaderNotConfined)
    return Failed("it could not be confined" + (said.empty() ? "" : ": " + said));
  return Failed("it stopped with status " + std::to_string(WEXITSTATUS(status)) + (said.empty() ? "" : ": " + said));
}

// The order for a request; whether the reader may write its memory files again is the
// reader's to say, as it is sent.
ReaderOrder OrderFor(const ReaderRequest& request) {
  ReaderOrder order;
  order.mode = static_cast<std::int32_t>(request.mode);
  order.format = request.format;
  order.loadFlags = request.loadFlags;
  order.threads = request.threads;
  order.memoryBytes = request.limits.memoryBytes;
  order.cpuSeconds = request.limits.cpuSeconds;
  order.mostPixels = static_cast<std::uint64_t>(std::max<std::int64_t>(request.mostPixels, 0));
  order.largeSide = request.largeSide;
  order.allowLarge = request.allowLarge ? 1 : 0;
  order.sizeKnown = request.sizeKnown ? 1 : 0;
  return order;
}

// Sends the order to the reader, started first when it is not running this program; nothing,
// or why the picture cannot be read. A reader that ended while it waited (killed from outside)
// is no fault of this picture: it gets one more try with a new reader.
std::optional<ReaderResult> SendOrder(ReaderProcess& reader, const std::string& program, ReaderOrder& order,
                                      const int (&fds)[kReaderOrderFds]) {
  int sendError = EPIPE;
  for (int attempt = 0; attempt < 2 && sendError == EPIPE; ++attempt) {
    if (!reader.ReadyFor(program)) {
      if (auto failure = reader.Start(program)) return failure;
    }
    order.reuseFiles = reader.PixelsLetGo() ? 1 : 0;
    sendError = reader.Send(order, fds);
    if (sendError == ECONNRESET) sendError = EPIPE;
  }
  if (sendError != 0) {
    reader.End();
    return IsExhaustion(sendError) ? NoResources("the picture reader's socket", sendError)
                                   : Failed(ErrnoText("sending it the picture", sendError));
  }
  return std::nullopt;
}

// The result of a reply that holds no decoded picture, its status, reason and damage taken.
ReaderResult Undecoded(const ReaderReply& reply, const ReaderRequest& request, ReaderResult result) {
  if (reply.status == PictureFileStatus::TooLargeToDecode && reply.outOfMemory &&
      ProcessMemoryBelow(request.limits.memoryBytes))
    return NoResources("decoding the picture", ENOMEM);
  if (reply.status == PictureFileStatus::TooLarge || reply.status == PictureFileStatus::TooLargeToDecode) {
    result.width = reply.width;
    result.height = reply.height;
  }
  return result;
}

// The memory files of an answer: the answer's own, and the one the reader decoded into (-1
// when it sent none).
struct PixelFiles {
  int answer = -1;
  int own = -1;
};

// The profile, in the answer's file after the pixels there are; nothing when it is not all there.
std::optional<std::vector<std::uint8_t>> ReadProfile(const ReaderReply& reply, int answer) {
  std::vector<std::uint8_t> profile(reply.profileBytes);
  const std::uint64_t profileAt = kReaderPixelsOffset + (reply.pixelsInOwnFile ? 0 : reply.pixelBytes);
  if (!profile.empty() && ::pread(answer, profile.data(), profile.size(), static_cast<off_t>(profileAt)) !=
                              static_cast<ssize_t>(profile.size()))
    return std::nullopt;
  return profile;
}

// Maps the decoded pixels where the reader left them into result's bitmap; nothing, or why
// they cannot be used. The budget keeps what the reader was allowed until the pixels are let
// go: their conversion takes more beside them, and the next cap-sized picture waits for both.
std::optional<ReaderResult> MapPixels(const ReaderReply& reply, const PixelFiles& files,
                                      MemoryBudget::Reservation reservation, ReaderProcess& reader,
                                      ReaderResult& result) {
  if (!ValidBitmapShape(reply) || reply.profileBytes > kMostProfileBytes) return Failed("it gave no pixels");
  // The pixels, in the file they were decoded into or copied into the answer's.
  const int file = reply.pixelsInOwnFile ? files.own : files.answer;
  const std::uint64_t offset = reply.pixelsInOwnFile ? reply.pixelsOffset : kReaderPixelsOffset;
  std::optional<std::vector<std::uint8_t>> profile = ReadProfile(reply, files.answer);
  if (!profile) return Failed("it gave no pixels");
  // Sealed first: the reader may not shrink the file under our mapping afterwards. A file
  // larger than the pixels need (a sparse one of terabytes) is refused before it is mapped.
  const std::uint64_t needed = offset + reply.pixelBytes + (reply.pixelsInOwnFile ? 0 : reply.profileBytes);
  struct stat info {};
  if (file < 0 || offset > kReaderFileSlack || ::fcntl(file, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) != 0 ||
      ::fstat(file, &info) != 0 || !S_ISREG(info.st_mode) ||
      !ReaderFileFits(static_cast<std::uint64_t>(info.st_size), needed))
    return Failed("it gave no pixels");
  // Only the pages the pixels lie in, populated at once: the conversion reads every one.
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  const std::uint64_t from = offset / page * page;
  const auto size = static_cast<std::size_t>(offset - from + reply.pixelBytes);
  void* mapped =
      ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, file, static_cast<off_t>(from));
  if (mapped == MAP_FAILED) {
    const int error = errno;
    return IsExhaustion(error, ErrorFrom::MemoryFile) ? NoResources("mapping the picture", error)
                                                      : Failed(ErrnoText("mapping", error));
  }
  MappedPixels mapping(mapped, size, std::move(reservation), reader.HandedBack());
  result.bitmap = AdoptPixels(static_cast<std::uint8_t*>(mapped) + (offset - from), reply, *profile);
  if (!result.bitmap) return NoResources("the decoded picture", ENOMEM);
  result.pixels = std::move(mapping);
  return std::nullopt;
}

// The result of a reply that holds a decoded picture, from the notes already taken; for a
// picture, its pixels mapped.
ReaderResult Decoded(const ReaderReply& reply, const ReaderRequest& request, const ReaderOrder& order,
                     const PixelFiles& files, MemoryBudget::Reservation reservation, ReaderProcess& reader,
                     ReaderResult result) {
  if (reply.width <= 0 || reply.height <= 0) return Failed("it gave no size");
  result.width = reply.width;
  result.height = reply.height;
  result.bpp = reply.decodedBpp;
  result.endedEarly = reply.endedEarly != 0;
  if (request.mode == ReaderMode::Picture) {
    // The rules hold whatever the reader says of itself: no pixel of a picture past them is
    // mapped, let alone converted.
    if (const PictureFileStatus rule =
            SizeRule(order, static_cast<std::uint64_t>(reply.width), static_cast<std::uint64_t>(reply.height));
        rule != PictureFileStatus::Read) {
      result.status = rule;
      return result;
    }
    if (auto failure = MapPixels(reply, files, std::move(reservation), reader, result)) return std::move(*failure);
  }
  result.status = PictureFileStatus::Read;
  return result;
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

bool PictureReaderAvailable() { return !PictureReaderProgram().empty(); }

ReaderUsage RunningReadersUsage() { return registry.Total(::getpid()); }

ReaderResult RunPictureReader(int fd, const ReaderRequest& request) {
  const Descriptor answer(::memfd_create("zelvik-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!answer) return NoResources("the picture reader's memory", errno);
  const Descriptor errors(::memfd_create("zelvik-reader-errors", MFD_CLOEXEC));
  if (!errors) return NoResources("the picture reader's memory", errno);
  ReaderOrder order = OrderFor(request);
  const int fds[kReaderOrderFds] = {fd, answer.get(), errors.get()};

  // What the reader may take is held from the decoders' budget while it reads, and while the
  // pixels it hands back are used.
  MemoryBudget::Reservation reservation = MemoryBudget::Decoders().Reserve(request.limits.memoryBytes);

  const std::string program = PictureReaderProgram().string();
  if (program.empty()) {
    ReaderResult missing;
    missing.status = PictureFileStatus::ReaderMissing;
    missing.reason = ReaderMissingText();
    return missing;
  }
  PooledReader reader;
  if (auto failure = SendOrder(*reader, program, order, fds)) return std::move(*failure);

  // Time to wait on a busy machine (a reader may get a fifth of a core): the CPU limit ends a
  // spinning reader before this; this ends one that sleeps.
  const auto wall = std::chrono::seconds(5 * std::uint64_t{request.limits.cpuSeconds} + 10);
  char done = 0;
  int status = 0;
  Descriptor ownPixels;
  const Await awaited = reader->AwaitAnswer(wall, done, ownPixels, status);
  const std::string said = ReadAll(errors.get());
  if (awaited == Await::TimedOut) return Failed("it did not finish in time");
  if (awaited == Await::Ended) return Ending(status, said);
  if (done != kReaderStays) reader->End();

  ReaderReply reply;
  if (::pread(answer.get(), &reply, sizeof reply, 0) != static_cast<ssize_t>(sizeof reply) ||
      reply.magic != kReaderMagic)
    return Failed("it gave no answer");
  if (done == kReaderStays) reader->NoteUsage(reply);
  ReaderResult result;
  result.notes = TextOf(reply.notes);
  if (!said.empty()) result.notes += (result.notes.empty() ? "" : "; ") + said;
  if (!ReaderMayAnswer(reply.status)) return Failed("it gave no answer");
  result.status = reply.status;
  result.reason = TextOf(reply.reason);
  result.damage = TextOf(reply.damage);
  if (reply.status != PictureFileStatus::Read) return Undecoded(reply, request, std::move(result));
  return Decoded(reply, request, order, {answer.get(), ownPixels.get()}, std::move(reservation), *reader,
                 std::move(result));
}

}  // namespace album

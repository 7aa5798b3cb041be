// Which errors say the machine ran out of something, from which kind of call, and how a person
// is told; what opening a file runs out of.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "album/base/SystemErrors.h"
#include "support/TestSupport.h"

namespace {

using album::ErrorFrom;
using namespace testing_support;

TEST(SystemErrors, ExhaustionIsToldByErrorAndByTheKindOfCall) {
  struct Case {
    int error;
    ErrorFrom from;
    std::optional<std::string> ranOut;
  };
  const Case cases[] = {
      {ENOMEM, ErrorFrom::AnyCall, "not enough memory"},
      {ENOMEM, ErrorFrom::MemoryFile, "not enough memory"},
      {EMFILE, ErrorFrom::AnyCall, "too many open files for this program"},
      {EMFILE, ErrorFrom::StartingProcess, "too many open files for this program"},
      {ENFILE, ErrorFrom::AnyCall, "too many open files on the system"},
      // "Not now" from a socket or a locked file; the process limit only where one is started.
      {EAGAIN, ErrorFrom::AnyCall, std::nullopt},
      {EAGAIN, ErrorFrom::MemoryFile, std::nullopt},
      {EAGAIN, ErrorFrom::StartingProcess, "too many processes"},
      // A full disk is the album's own write failing; a memory file's is the machine's memory.
      {ENOSPC, ErrorFrom::AnyCall, std::nullopt},
      {ENOSPC, ErrorFrom::StartingProcess, std::nullopt},
      {ENOSPC, ErrorFrom::MemoryFile, "not enough memory"},
      // The call's or the file's own.
      {EACCES, ErrorFrom::AnyCall, std::nullopt},
      {ENOENT, ErrorFrom::StartingProcess, std::nullopt},
      {EFBIG, ErrorFrom::MemoryFile, std::nullopt},
      {EIO, ErrorFrom::AnyCall, std::nullopt},
      {0, ErrorFrom::AnyCall, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.error) + " from kind " + std::to_string(static_cast<int>(c.from)));
    EXPECT_EQ(album::ExhaustedResource(c.error, c.from), c.ranOut);
    EXPECT_EQ(album::IsExhaustion(c.error, c.from), c.ranOut.has_value());
  }
}

// Opening tells the program's trouble from the file's: with no descriptor left it names what
// ran out, whatever else was said; otherwise what was said stands.
TEST(SystemErrors, OpeningNamesWhatRanOutOrLeavesWhatWasSaid) {
  const TemporaryWorkingDirectory folder;
  WriteFileBytes("there.png", Bytes(16, 1));
  EXPECT_EQ(album::ExhaustedOpening("there.png", "said before"), "said before");
  EXPECT_EQ(album::ExhaustedOpening("missing.png", "said before"), "said before");
  EXPECT_EQ(album::ExhaustedOpening("missing.png"), "");
  const ChildEnd end = RunInChild([] {
    const rlimit few{16, 16};
    ::setrlimit(RLIMIT_NOFILE, &few);
    while (::dup(0) >= 0) {}
    return album::ExhaustedOpening("there.png", "said before") == "too many open files for this program" ? 0 : 1;
  });
  EXPECT_EQ(end, (ChildEnd{0, 0}));
}

}  // namespace

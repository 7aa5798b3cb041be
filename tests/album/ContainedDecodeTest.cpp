// Decoding in the reader process: pictures that crash, hang or claim a huge size cost that
// picture and nothing else; every format comes back with FreeImage's own pixels; cut files
// are told; lack of resources is told apart from a bad picture.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "album/decode/PictureDecode.h"
#include "support/TestSupport.h"
#include "tools/HostilePictures.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

album::DecodedPicture Decode(const std::string& path, bool allowLarge = false) {
  return album::DecodePicture(path, FreeImage_GetFileType(path.c_str(), 0), allowLarge);
}

std::string Name(const ::testing::TestParamInfo<tools::HostilePicture>& info) {
  std::string name = info.param.file;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class HostilePictureTest : public ::testing::TestWithParam<tools::HostilePicture> {};

TEST_P(HostilePictureTest, CostsThePictureAndSaysWhy) {
  const TemporaryWorkingDirectory folder;
  const tools::HostilePicture& picture = GetParam();
  tools::WriteBytes(picture.file, picture.bytes);
  const album::PictureHeader header = album::ReadPictureHeader(picture.file);
  const std::int32_t format = header.format >= 0 ? header.format : FreeImage_GetFileType(picture.file.c_str(), 0);
  const album::DecodedPicture decoded = album::DecodePicture(picture.file, format, false);
  EXPECT_FALSE(decoded.bitmap);
  switch (picture.kind) {
    case tools::HostileKind::Bomb:
      // The size its header claims, read without decoding: the large-picture question comes first.
      EXPECT_EQ(header.status, album::PictureFileStatus::Read);
      EXPECT_EQ(header.width, 65535);
      EXPECT_EQ(header.height, 65535);
      EXPECT_EQ(decoded.status, album::PictureFileStatus::TooLarge);
      break;
    case tools::HostileKind::ReaderCrash:
    case tools::HostileKind::ReaderHang:
      // Whatever the header said (a PSD's reads well; an XBM's is the whole picture), the
      // decode fails in the reader process and is told so.
      EXPECT_NE(header.status, album::PictureFileStatus::NotAPicture);
      EXPECT_EQ(decoded.status, album::PictureFileStatus::ReaderFailed) << album::DescribeDecodeFailure(decoded);
      EXPECT_EQ(album::DescribeDecodeFailure(decoded).rfind("could not be read: the reader failed", 0), 0u);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostilePictureTest, ::testing::ValuesIn(tools::HostilePictures()), Name);

// Telling the format reads a few bytes: no cut of the XBM whose reader spins holds it up, so
// probing needs the reader process only for the size, not for the format.
TEST(ContainedDecode, TellingTheFormatOfEveryCutOfAnXbmReturns) {
  const TemporaryWorkingDirectory folder;
  tools::FileBytes xbm;
  for (const tools::HostilePicture& picture : tools::HostilePictures())
    if (picture.file == "cut.xbm") xbm = picture.bytes;
  ASSERT_FALSE(xbm.empty());
  auto told = std::async(std::launch::async, [&xbm] {
    int xbms = 0;
    for (std::size_t length = 1; length <= xbm.size(); ++length) {
      const std::string file = "cut" + std::to_string(length) + ".xbm";
      tools::WriteBytes(file, tools::FileBytes(xbm.begin(), xbm.begin() + static_cast<std::ptrdiff_t>(length)));
      if (FreeImage_GetFileType(file.c_str(), 0) == FIF_XBM) ++xbms;
    }
    return xbms;
  });
  ASSERT_EQ(told.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_GT(told.get(), 0);
}

// Allowed, a bomb is still refused before any reader starts: 65535 x 65535 is more pixels than
// any picture is decoded with.
TEST(ContainedDecode, AllowedBombIsTooLargeToDecode) {
  const TemporaryWorkingDirectory folder;
  for (const tools::HostilePicture& picture : tools::HostilePictures()) {
    if (picture.kind != tools::HostileKind::Bomb) continue;
    SCOPED_TRACE(picture.file);
    tools::WriteBytes(picture.file, picture.bytes);
    // WBMP has no signature: its format comes from the name, as probing finds it.
    const album::DecodedPicture decoded =
        album::DecodePicture(picture.file, album::ReadPictureHeader(picture.file).format, true);
    EXPECT_EQ(decoded.status, album::PictureFileStatus::TooLargeToDecode);
    EXPECT_EQ(album::DescribeDecodeFailure(decoded), "too large to decode");
  }
}

// A size only the reader learns (a TIFF's) is held to the cap and to the large-picture rule
// before a pixel is kept: a 6 KB bilevel TIFF of 46000 x 46000 would make 6 GB at 24 bits.
TEST(ContainedDecode, ASizeOnlyTheReaderLearnsIsHeldToTheCap) {
  const TemporaryWorkingDirectory folder;
  struct Case {
    std::uint32_t width, height;
    bool allowLarge;
    album::PictureFileStatus expected;
  };
  const Case cases[] = {
      {46000, 46000, true, album::PictureFileStatus::TooLargeToDecode},
      {46000, 46000, false, album::PictureFileStatus::TooLarge},
      {20000, 1000, false, album::PictureFileStatus::TooLarge},
      {400, 100, false, album::PictureFileStatus::Read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.allowLarge ? " allowed" : ""));
    tools::WriteBytes("bilevel.tif", tools::BilevelTiff(c.width, c.height));
    const album::DecodedPicture decoded = Decode("bilevel.tif", c.allowLarge);
    EXPECT_EQ(decoded.status, c.expected) << album::DescribeDecodeFailure(decoded);
    EXPECT_EQ(decoded.width, static_cast<std::int32_t>(c.width));
    if (c.expected == album::PictureFileStatus::Read) {
      EXPECT_EQ(FreeImage_GetBPP(decoded.bitmap.get()), 1u);
    }
  }
}

// Every format comes back as FreeImage decodes it here: size, depth, pixels and palette (high
// dynamic range tone-mapped as FreeImage maps it).
TEST(ContainedDecode, EveryFormatComesBackWithFreeImagesOwnPixels) {
  const TemporaryWorkingDirectory folder;
  const std::vector<tools::FormatSample> samples = tools::FormatSamples();
  ASSERT_GE(samples.size(), 20u);
  for (const tools::FormatSample& sample : samples) {
    SCOPED_TRACE(sample.file);
    tools::WriteBytes(sample.file, sample.bytes);
    const album::DecodedPicture decoded = Decode(sample.file, false);
    ASSERT_TRUE(decoded.ok()) << album::DescribeDecodeFailure(decoded);
    EXPECT_FALSE(decoded.damaged()) << album::DescribeDamage(decoded);
    album::FreeImageBitmap own = LoadPicture(sample.file);
    ASSERT_TRUE(own);
    // Light in floating point comes tone-mapped to 8 bits a channel, by FreeImage's own mapping.
    if (FreeImage_GetImageType(own.get()) == FIT_RGBF) own.reset(FreeImage_TmoDrago03(own.get(), 2.2, 0));
    ASSERT_TRUE(own);
    EXPECT_EQ(FreeImage_GetImageType(decoded.bitmap.get()), FreeImage_GetImageType(own.get()));
    EXPECT_TRUE(SamePixels(decoded.bitmap.get(), own.get()));
    EXPECT_EQ(decoded.bpp, static_cast<std::int32_t>(FreeImage_GetBPP(own.get())));
    if (FreeImage_GetBPP(own.get()) <= 8) {
      ASSERT_TRUE(FreeImage_GetPalette(decoded.bitmap.get()));
      EXPECT_EQ(std::memcmp(FreeImage_GetPalette(decoded.bitmap.get()), FreeImage_GetPalette(own.get()),
                            4 * FreeImage_GetColorsUsed(own.get())),
                0);
    }
    EXPECT_EQ(FreeImage_GetRedMask(decoded.bitmap.get()), FreeImage_GetRedMask(own.get()));
  }
}

// A file that ends before its header says is damaged in every format that can tell; a whole
// one is not, compressed or not.
TEST(ContainedDecode, CutFilesAreDamagedWholeOnesAreNot) {
  const TemporaryWorkingDirectory folder;
  int cutFormats = 0;
  for (const tools::FormatSample& sample : tools::FormatSamples()) {
    const std::string extension = fs::path(sample.file).extension().string();
    const bool tells = extension == ".bmp" || extension == ".tga" || extension == ".sgi" || extension == ".psd" ||
                       sample.file == "sample-raw.ppm" || sample.file == "sample-raw.pgm" || extension == ".dds" ||
                       extension == ".ras";
    SCOPED_TRACE(sample.file);
    tools::WriteBytes(sample.file, sample.bytes);
    const album::DecodedPicture whole = Decode(sample.file);
    ASSERT_TRUE(whole.ok());
    EXPECT_FALSE(whole.damaged()) << album::DescribeDamage(whole);
    if (!tells || sample.file == "sample-rle.tga") continue;
    ++cutFormats;
    tools::WriteBytes("cut-" + sample.file,
                      tools::FileBytes(sample.bytes.begin(), sample.bytes.begin() + sample.bytes.size() * 3 / 4));
    const album::DecodedPicture cut = Decode("cut-" + sample.file);
    ASSERT_TRUE(cut.ok()) << album::DescribeDecodeFailure(cut);
    EXPECT_TRUE(cut.damaged());
    EXPECT_NE(album::DescribeDamage(cut).find("the file ends early"), std::string::npos) << album::DescribeDamage(cut);
  }
  EXPECT_EQ(cutFormats, 8);
}

// What libtiff says of tags it does not know is a note, not damage.
TEST(ContainedDecode, TiffWithAnUnknownTagIsNotDamaged) {
  const TemporaryWorkingDirectory folder;
  // A 2 x 2 grey TIFF with private tag 65000 after the ones libtiff knows.
  tools::FileBytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 10, 0};
  const std::uint16_t entries[][3] = {
      {256, 3, 2}, {257, 3, 2}, {258, 3, 8}, {259, 3, 1},  {262, 3, 1}, {273, 4, 8 + 2 + 12 * 10 + 4},
      {277, 3, 1}, {278, 3, 2}, {279, 4, 4}, {65000, 3, 7}};
  for (const auto& [tag, type, value] : entries) {
    for (const std::uint32_t word : {std::uint32_t{tag} | std::uint32_t{type} << 16, 1u, std::uint32_t{value}})
      for (int shift = 0; shift < 32; shift += 8) tiff.push_back(static_cast<std::uint8_t>(word >> shift));
  }
  tiff.insert(tiff.end(), {0, 0, 0, 0, 0, 80, 160, 255});
  tools::WriteBytes("tagged.tif", tiff);
  const album::PictureHeader header = album::ReadPictureHeader("tagged.tif");
  EXPECT_EQ(header.status, album::PictureFileStatus::Read);
  EXPECT_EQ(header.width, 2);
  const album::DecodedPicture decoded = Decode("tagged.tif");
  ASSERT_TRUE(decoded.ok());
  EXPECT_FALSE(decoded.damaged()) << album::DescribeDamage(decoded);
  EXPECT_NE(decoded.notes.find("65000"), std::string::npos) << decoded.notes;
}

// Lack of descriptors or of the reader program is this process's trouble, not the picture's.
TEST(ContainedDecode, LackOfResourcesIsToldApartFromABadPicture) {
  const TemporaryWorkingDirectory folder;
  SavePicture("a.png", 30, 20, 1);
  struct Case {
    const char* name;
    std::function<void()> spoil;
  };
  const Case cases[] = {
      {"no descriptors left",
       [] {
         const rlimit few{16, 16};
         ::setrlimit(RLIMIT_NOFILE, &few);
         while (::dup(0) >= 0) {}
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildEnd end = RunInChild([&c] {
      c.spoil();
      const album::DecodedPicture decoded = Decode("a.png");
      if (decoded.status != album::PictureFileStatus::OutOfResources) return 1;
      return album::DescribeDecodeFailure(decoded).rfind("not enough resources", 0) == 0 ? 0 : 2;
    });
    EXPECT_EQ(end, (ChildEnd{0, 0}));
  }
}

// A reader that hands back a memory file of another size than its 16 x 16 pixels need: one
// that fits is taken; a sparse one of 4 GB is refused without being mapped (the process's peak
// memory does not grow by it), as is one too short.
TEST(ContainedDecode, AMemoryFileThatDoesNotFitThePixelsIsRefusedUnmapped) {
  const TemporaryWorkingDirectory folder;
  SavePicture("a.png", 30, 20, 1);
  struct Case {
    const char* fileBytes;
    album::PictureFileStatus expected;
  };
  const Case cases[] = {
      {"4096", album::PictureFileStatus::Read},
      {"4294967296", album::PictureFileStatus::ReaderFailed},
      {"100", album::PictureFileStatus::ReaderFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileBytes);
    const ChildEnd end = RunInChild([&c] {
      ::setenv("ZELVIK_DECODER", LYING_READER_PROGRAM, 1);
      ::setenv("ZELVIK_LYING_FILE_BYTES", c.fileBytes, 1);
      rusage before{}, after{};
      ::getrusage(RUSAGE_SELF, &before);
      const album::DecodedPicture decoded = Decode("a.png");
      ::getrusage(RUSAGE_SELF, &after);
      if (decoded.status != c.expected) return 1;
      if (after.ru_maxrss - before.ru_maxrss > 64 * 1024) return 2;  // kilobytes
      if (decoded.ok()) {
        const BYTE* line = FreeImage_GetScanLine(decoded.bitmap.get(), 15);
        if (FreeImage_GetWidth(decoded.bitmap.get()) != 16 || line[47] != 0x5A) return 3;
      } else if (album::DescribeDecodeFailure(decoded) != "could not be read: the reader failed (it gave no pixels)") {
        return 4;
      }
      return 0;
    });
    EXPECT_EQ(end, (ChildEnd{0, 0}));
  }
}

// The status a reader answers is checked as it arrives: one a reader may not give (a missing
// reader, not a picture) or no status at all is no answer; one it may give stands.
TEST(ContainedDecode, AStatusNoReaderGivesIsNoAnswer) {
  const TemporaryWorkingDirectory folder;
  SavePicture("a.png", 30, 20, 1);
  struct Case {
    album::PictureFileStatus answered;
    album::PictureFileStatus expected;
  };
  const Case cases[] = {
      {album::PictureFileStatus::Unreadable, album::PictureFileStatus::Unreadable},
      {album::PictureFileStatus::NotReadableHere, album::PictureFileStatus::NotReadableHere},
      {album::PictureFileStatus::ReaderMissing, album::PictureFileStatus::ReaderFailed},
      {album::PictureFileStatus::NotAPicture, album::PictureFileStatus::ReaderFailed},
      {static_cast<album::PictureFileStatus>(0), album::PictureFileStatus::ReaderFailed},
      {static_cast<album::PictureFileStatus>(99), album::PictureFileStatus::ReaderFailed},
  };
  for (const Case& c : cases) {
    const int answered = static_cast<int>(c.answered);
    SCOPED_TRACE(answered);
    const ChildEnd end = RunInChild([&c, answered] {
      ::setenv("ZELVIK_DECODER", LYING_READER_PROGRAM, 1);
      ::setenv("ZELVIK_LYING_STATUS", std::to_string(answered).c_str(), 1);
      const album::DecodedPicture decoded = Decode("a.png");
      if (decoded.status != c.expected) return 1;
      if (c.expected == album::PictureFileStatus::ReaderFailed &&
          album::DescribeDecodeFailure(decoded) != "could not be read: the reader failed (it gave no answer)")
        return 2;
      return decoded.bitmap ? 3 : 0;
    });
    EXPECT_EQ(end, (ChildEnd{0, 0}));
  }
}

// A reader program that is not there is told as such, never as a lack of resources.
TEST(ContainedDecode, AMissingReaderIsToldAsMissing) {
  const TemporaryWorkingDirectory folder;
  SavePicture("a.png", 30, 20, 1);
  const ChildEnd end = RunInChild([] {
    ::setenv("ZELVIK_DECODER", "/nonexistent/zelvik-decode", 1);
    const album::DecodedPicture decoded = Decode("a.png");
    if (decoded.status != album::PictureFileStatus::ReaderMissing) return 1;
    return album::DescribeDecodeFailure(decoded) ==
                   "it cannot be read: the picture reader zelvik-decode was not found (ZELVIK_DECODER names "
                   "/nonexistent/zelvik-decode, which is no file)"
               ? 0
               : 2;
  });
  EXPECT_EQ(end, (ChildEnd{0, 0}));
}

// A header FreeImage's readers parse is parsed in the reader process only: without the reader
// a PSD claiming 30000 x 30000 is not sized at all.
TEST(ContainedDecode, HeadersAreParsedInTheReaderOnly) {
  const TemporaryWorkingDirectory folder;
  std::vector<std::uint8_t> psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3};
  for (const std::uint32_t side : {30000u, 30000u})
    for (int shift = 24; shift >= 0; shift -= 8) psd.push_back(static_cast<std::uint8_t>(side >> shift));
  psd.insert(psd.end(), {0, 8, 0, 3});  // 8 bits, RGB
  psd.resize(psd.size() + 12 + 2, 0);   // no colour data, resources, layers; raw
  WriteFileBytes("huge.psd", psd);
  const album::PictureHeader read = album::ReadPictureHeader("huge.psd");
  EXPECT_EQ(read.status, album::PictureFileStatus::Read);
  EXPECT_EQ(read.width, 30000);
  const ChildEnd end = RunInChild([] {
    ::setenv("ZELVIK_DECODER", "/nonexistent/zelvik-decode", 1);
    const album::PictureHeader missing = album::ReadPictureHeader("huge.psd");
    return missing.status == album::PictureFileStatus::ReaderMissing && missing.width == 0 ? 0 : 1;
  });
  EXPECT_EQ(end, (ChildEnd{0, 0}));
}

// The reader processes this process started.
std::vector<pid_t> ReaderChildren() {
  std::vector<pid_t> readers;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos || line.find("(zelvik-decode)") == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == ::getpid()) readers.push_back(std::stoi(name));
  }
  return readers;
}

// A line of /proc/PID/status, such as "NoNewPrivs:\t1".
std::string StatusLine(pid_t pid, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0) {
      const auto value = line.find_first_not_of(" \t", key.size() + 1);
      return value == std::string::npos ? std::string() : line.substr(value);
    }
  return {};
}

// The reader runs with no new privileges, no capabilities and a system call filter; so
// confined, opening a file, making a socket or running a program fails, while what decoding
// needs (a memory file, threads) still works.
TEST(ContainedDecode, TheReaderIsConfined) {
  const TemporaryWorkingDirectory folder;
  SavePicture("a.png", 30, 20, 1);
  ASSERT_TRUE(Decode("a.png").ok());
  const std::vector<pid_t> readers = ReaderChildren();
  ASSERT_FALSE(readers.empty());
  for (const pid_t reader : readers) {
    EXPECT_EQ(StatusLine(reader, "NoNewPrivs"), "1");
    EXPECT_EQ(StatusLine(reader, "Seccomp"), "2");
    EXPECT_EQ(StatusLine(reader, "CapEff"), "0000000000000000");
    EXPECT_EQ(StatusLine(reader, "CapPrm"), "0000000000000000");
    if (::geteuid() == 0) {
      EXPECT_EQ(StatusLine(reader, "CapBnd"), "0000000000000000");
    }
  }

  const ProgramRun run = RunProgram({CONFINED_CALLS_PROBE, "a.png"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const std::string denied = std::strerror(EPERM);
  EXPECT_EQ(run.out, "open: " + denied + "\ncreate: " + denied + "\nsocket: " + denied + "\nexec: " + denied +
                         "\nmemory file: done\nthread: done\n");
  EXPECT_FALSE(fs::exists("made-here"));
}

// The processes this thread started: its picture reader.
std::vector<pid_t> ThisThreadsChildren() {
  std::ifstream list("/proc/self/task/" + std::to_string(::gettid()) + "/children");
  std::vector<pid_t> children;
  for (pid_t child = 0; list >> child;) children.push_back(child);
  return children;
}

// A thread keeps its reader while pictures read well; a reader that crashed mid-way, was
// killed while it waited or read a damaged file is replaced, and the next picture decodes as
// FreeImage decodes it.
TEST(ContainedDecode, AFailedReaderIsReplacedAndTheNextPictureDecodes) {
  const TemporaryWorkingDirectory folder;
  // A small picture comes back copied into the answer, a large one in the memory it was
  // decoded into.
  SavePicture("good.png", 30, 20, 1);
  SavePicture("large.png", 900, 600, 2);
  const album::FreeImageBitmap small = LoadPicture("good.png"), large = LoadPicture("large.png");
  ASSERT_TRUE(small && large);
  const auto decodesWell = [&small, &large] {
    const album::DecodedPicture smallDecoded = Decode("good.png"), largeDecoded = Decode("large.png");
    return smallDecoded.ok() && SamePixels(smallDecoded.bitmap.get(), small.get()) && largeDecoded.ok() &&
           SamePixels(largeDecoded.bitmap.get(), large.get());
  };
  ASSERT_TRUE(decodesWell());
  const std::vector<pid_t> first = ThisThreadsChildren();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_TRUE(decodesWell());
  EXPECT_EQ(ThisThreadsChildren(), first);

  for (const tools::HostilePicture& picture : tools::HostilePictures())
    if (picture.kind == tools::HostileKind::ReaderCrash) tools::WriteBytes("crash.psd", picture.bytes);
  for (const tools::FormatSample& sample : tools::FormatSamples())
    if (fs::path(sample.file).extension() == ".bmp")
      tools::WriteBytes("cut.bmp",
                        tools::FileBytes(sample.bytes.begin(), sample.bytes.begin() + sample.bytes.size() * 3 / 4));
  struct Case {
    const char* name;
    std::function<void()> spoil;
  };
  const Case cases[] = {
      {"crashed mid-way", [] { EXPECT_EQ(Decode("crash.psd").status, album::PictureFileStatus::ReaderFailed); }},
      {"killed while it waited",
       [] {
         for (const pid_t reader : ThisThreadsChildren()) {
           ASSERT_EQ(::kill(reader, SIGKILL), 0);
           siginfo_t ended{};
           ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(reader), &ended, WEXITED | WNOWAIT), 0);  // dead, not reaped
         }
       }},
      {"read a cut file", [] { EXPECT_TRUE(Decode("cut.bmp").damaged()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<pid_t> before = ThisThreadsChildren();
    c.spoil();
    EXPECT_TRUE(decodesWell());
    const std::vector<pid_t> after = ThisThreadsChildren();
    EXPECT_EQ(after.size(), 1u);
    EXPECT_NE(after, before);
  }
}

}  // namespace

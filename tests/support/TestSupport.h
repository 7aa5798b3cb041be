// What the engine tests share: a private working folder, generated viewers, pictures and
// albums, recording stand-ins for the person and the progress window, and an album reader
// written straight from the album layout.
#pragma once

#include <FreeImage.h>
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "album/AlbumBuild.h"
#include "album/AlbumLayout.h"
#include "album/BuildProgress.h"
#include "album/Prompter.h"
#include "album/FreeImageBitmap.h"
#include "album/ViewerImage.h"
#include "picturelist/PictureList.h"
#include "picturelist/PictureRows.h"
#include "tools/FreeImagePipeline.h"

namespace testing_support {

// The address sanitizer reserves terabytes of address space and starts threads of its own, so
// limits on address space or threads say nothing about a sanitized program.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

using Bytes = std::vector<std::uint8_t>;

// A fresh folder that is the working directory while the object lives; tests run in parallel
// and write their files relative to it, so each needs its own.
class TemporaryWorkingDirectory {
 public:
  TemporaryWorkingDirectory();
  ~TemporaryWorkingDirectory();
  TemporaryWorkingDirectory(const TemporaryWorkingDirectory&) = delete;
  TemporaryWorkingDirectory& operator=(const TemporaryWorkingDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

Bytes ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, const Bytes& bytes);

// Generated viewer bytes (a branch instruction, then noise): no picture format claims them.
Bytes MakeViewerBytes(std::size_t size, std::uint32_t seed = 7);
// The viewer image as loading those bytes from a file would give it.
album::ViewerImage MakeViewer(std::size_t size, std::uint32_t seed = 7);
album::ViewerImage MakeViewer(const Bytes& bytes);

// A photo-like picture saved in the given format; gives the path as a string.
std::string SavePicture(const std::filesystem::path& file, int width, int height, std::uint32_t seed,
                        FREE_IMAGE_FORMAT format = FIF_PNG);
// A 24-bit picture filled by fill(x, y) (y = 0 is the top row), giving 0xRRGGBB.
album::FreeImageBitmap MakeBitmap(int width, int height, const std::function<std::uint32_t(int, int)>& fill);
album::FreeImageBitmap LoadPicture(const std::filesystem::path& file);

// A picture of flat 8x8 blocks, each its own colour. A best-quality 4:4:4 JPEG of it decodes
// to the same pixels whichever way round it was stored, so turned files compare exactly.
album::FreeImageBitmap MakeBlockScene(int blocksWide, int blocksHigh);
// The upright picture as a camera stores it under an Exif orientation (1, 3, 6 or 8): turned
// so that applying the orientation brings it upright again.
album::FreeImageBitmap StoreForOrientation(FIBITMAP* upright, int orientation);
// Saves a best-quality 4:4:4 JPEG whose Exif block carries the orientation (none when 0).
void SaveJpegWithOrientation(const std::filesystem::path& file, FIBITMAP* stored, int orientation,
                             int flags = JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444);
// True when both bitmaps have the same size, depth and pixels.
bool SamePixels(FIBITMAP* a, FIBITMAP* b);

// An album file put together byte by byte: the viewer's bytes padded to 512, the magic,
// count, and records and thumbnail strips whose bytes tell which picture they belong to.
Bytes MakeAlbumBytes(const album::ViewerImage& viewer, std::int32_t count, std::string_view magic = "Kav!");

// An album file taken apart with the layout alone, for the viewer it was built with.
class AlbumFile {
 public:
  AlbumFile(Bytes bytes, std::size_t paddedViewerSize);
  static AlbumFile Read(const std::filesystem::path& file, std::size_t paddedViewerSize);

  const Bytes& bytes() const { return bytes_; }
  std::string Magic() const;
  std::int32_t Count() const;
  // The size the file must have for its count: header, records and ceil(count/4) strips.
  std::size_t ExpectedSize() const;
  Bytes Record(std::int32_t i) const;
  std::size_t ThumbnailAreaOffset() const;
  std::size_t ThumbnailAreaBytes() const { return bytes_.size() - ThumbnailAreaOffset(); }
  // Slot i of the thumbnail area as 37 rows of 58 colours, read at the documented offsets.
  std::vector<std::uint16_t> Thumbnail(std::int32_t i) const;
  // The colour at column x (0..239) of row y of the whole thumbnail area.
  std::uint16_t ThumbnailAreaPixel(std::size_t y, std::size_t x) const;

 private:
  Bytes bytes_;
  std::size_t padded_;
};

// The conversion written out from the FreeImage calls and the record layout alone, to hold
// the engine's result against.
using ReferencePicture = tools::PipelinePicture;
inline ReferencePicture ReferenceConvert(FIBITMAP* source, bool autoRotate) {
  return tools::RunFreeImagePipeline(source, autoRotate);
}
// The thumbnail of a converted picture (FreeImage 5-5-5) as rows of GBA colours.
std::vector<std::uint16_t> ThumbnailColours(FIBITMAP* thumbnail555);

// The colour a record shows at (x, y), y = 0 being the top row.
std::uint16_t RecordPixel(const Bytes& record, int x, int y);
constexpr int Red(std::uint16_t c) { return c & 0x1F; }
constexpr int Green(std::uint16_t c) { return (c >> 5) & 0x1F; }
constexpr int Blue(std::uint16_t c) { return (c >> 10) & 0x1F; }

// Answers questions from a script (then a default) and remembers everything it was shown.
class ScriptedPrompter : public album::Prompter {
 public:
  struct Message {
    bool question = false;
    std::string caption;
    std::string text;
    std::optional<album::QuestionId> id;  // a question's id; none for a warning
  };
  explicit ScriptedPrompter(bool defaultAnswer = true) : defaultAnswer_(defaultAnswer) {}
  bool AskYesNo(album::QuestionId id, std::string_view caption, std::string_view text) override;
  void Warn(std::string_view caption, std::string_view text) override;

  std::deque<bool> answers;
  std::vector<Message> messages;
  std::size_t Warnings(std::string_view caption) const;
  std::size_t Questions() const;

 private:
  bool defaultAnswer_;
};

// Records what a build shows, in order, as "top: ...", "status: ...", "advance N", "begin N", "end".
class RecordingProgress : public album::BuildProgress {
 public:
  bool AutoRotate() override;
  album::ConversionSettings Settings() override { return settings; }
  void SetStatusLine(std::string_view text) override;
  void Begin(std::int32_t total) override;
  void SetTopLine(std::string_view text) override;
  void Advance(std::int32_t amount) override;
  bool GoOn() override;
  void RowDone() override { ++rowsDone; }
  void End() override;

  bool autoRotate = true;
  album::ConversionSettings settings;
  std::deque<bool> autoRotateAnswers;     // used first, one per question
  std::function<bool(int row)> goOn;      // row = the number of rows done so far
  std::function<void(std::string_view)> onStatus;  // runs after a status line is shown
  std::vector<std::string> log;
  std::int32_t position = 0;
  int rowsDone = 0;
  int autoRotateAsked = 0;
  // Only the status lines, in order.
  std::vector<std::string> StatusLines() const;
};

// A picture list in memory with everything it talks to, as the command line sets it up.
struct ListSession {
  explicit ListSession(album::ViewerImage v, int sizeIndex = album::kDefaultCartridgeSizeIndex)
      : viewer(std::move(v)), list(rows, viewer, prompter, events) {
    list.SetCartridgeSize(sizeIndex);
  }
  // Adds a file (or a folder, walked); gives the number of rows it added.
  std::int32_t Add(const std::filesystem::path& path);
  album::BuildReport Build(const std::filesystem::path& destination);
  album::BuildReport Build(const std::filesystem::path& destination, std::int32_t capacity);
  std::vector<std::string> RowPaths() const;

  album::ViewerImage viewer;
  picturelist::PlainPictureRows rows;
  ScriptedPrompter prompter;
  picturelist::PictureListEvents events;
  RecordingProgress progress;
  picturelist::PictureList list;
};

// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::filesystem::path& folder);
// The hidden ".….part" files a build writes into before its album takes the destination's place.
std::vector<std::string> TemporaryFilesLeft(const std::filesystem::path& folder);

// How a child process ended: its exit status, or the signal that ended it.
struct ChildEnd {
  int status = -1;  // -1 when a signal ended it
  int signal = 0;
  bool operator==(const ChildEnd&) const = default;
};
// Runs body in a forked child whose exit status is body's result.
ChildEnd RunInChild(const std::function<int()>& body);
ChildEnd WaitForChild(pid_t child);
// The system administrator passes over permission bits; a process that calls this (and every
// program it runs) meets them like anyone else. True when it took effect or was not needed.
bool LoseFileAccessOverride();
// The id of a process that has just ended.
pid_t DeadProcessId();

}  // namespace testing_support

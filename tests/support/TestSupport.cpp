/*
 * Gathers what album tests share: a scratch folder, made-up viewers and pictures, albums built and
 * taken apart by bytes, recorded dialogs and progress, and child processes. A typical path adds
 * files to a ListSession, builds an album through it, then reads the result with AlbumFile and
 * checks the pixels with RecordPixel or Thumbnail. The session hands its own prompter and progress
 * to the build, so their logs show afterwards what was asked and reported. The working directory
 * is changed for the whole process, so relative paths depend on the TemporaryWorkingDirectory
 * alive at the time.
 */
#include "TestSupport.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "tools/SamplePictures.h"

namespace testing_support {

namespace fs = std::filesystem;

namespace {
// FreeImage for the whole test program.
const album::FreeImageLibrary freeImage;

// Puts the low byte first whatever the machine's own order: 0x07 0x09 gives 0x0907.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

TemporaryWorkingDirectory::TemporaryWorkingDirectory() : previous_(fs::current_path()) {
  std::string pattern = (fs::temp_directory_path() / "zelvik-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in pattern, so path_ can be set only after it.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  fs::current_path(path_);
}

TemporaryWorkingDirectory::~TemporaryWorkingDirectory() {
  std::error_code ec;
  // The process leaves the folder before it is removed. Errors go to ec because a destructor must
  // not throw.
  fs::current_path(previous_, ec);
  // Tests may leave files without write permission behind; make the tree removable first.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // A folder gets its permissions before the iterator steps into it, so locked folders can be
    // walked too. Symbolic links are skipped, since changing them would change their target,
    // perhaps outside the tree.
    std::error_code ignored;
    if (!it->is_symlink(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ec);
}

Bytes ReadFileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  // The stream buffer iterators take every byte as it is, white space included; an empty file
  // gives no bytes.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const fs::path& file, const Bytes& bytes) {
  // Truncating drops the tail of a longer file that was there before.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

Bytes MakeViewerBytes(std::size_t size, std::uint32_t seed) {
  Bytes bytes(size);
  // Equal seeds give equal bytes. The added 1 lets seed 0 start from 1, since a zero state would
  // stay zero through the shifts.
  std::uint32_t state = seed * 2654435761u + 1u;
  for (std::size_t i = 0; i < size; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    bytes[i] = static_cast<std::uint8_t>(state >> 11);
  }
  // A handheld program starts with a branch over its header.
  const std::uint8_t branch[4] = {0x2E, 0x00, 0x00, 0xEA};
  // Written over the generated bytes; a size below 4 takes only as much of the branch as fits.
  for (std::size_t i = 0; i < 4 && i < size; ++i) bytes[i] = branch[i];
  return bytes;
}

album::ViewerImage MakeViewer(const Bytes& bytes) {
  album::ViewerImage viewer;
  // rawSize keeps the length before padding, while bytes grows to paddedSize with zeros. Albums
  // are read back with the padded size.
  viewer.rawSize = static_cast<std::uint32_t>(bytes.size());
  viewer.paddedSize = album::PaddedViewerSize(viewer.rawSize);
  viewer.bytes = bytes;
  viewer.bytes.resize(viewer.paddedSize, 0);
  return viewer;
}

album::ViewerImage MakeViewer(std::size_t size, std::uint32_t seed) { return MakeViewer(MakeViewerBytes(size, seed)); }

std::string SavePicture(const fs::path& file, int width, int height, std::uint32_t seed, FREE_IMAGE_FORMAT format) {
  const album::FreeImageBitmap bitmap = tools::MakeSamplePicture(width, height, seed);
  // Only JPEG gets a quality flag, because the flag bits mean different things in other formats.
  if (!bitmap || !FreeImage_Save(format, bitmap.get(), file.c_str(), format == FIF_JPEG ? JPEG_QUALITYGOOD : 0))
    throw std::runtime_error("cannot save " + file.string());
  return file.string();
}

album::FreeImageBitmap MakeBitmap(int width, int height, const std::function<std::uint32_t(int, int)>& fill) {
  album::FreeImageBitmap bitmap(FreeImage_Allocate(width, height, 24));
  for (int y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap.get(), height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = fill(x, y);
      line[3 * x + FI_RGBA_RED] = static_cast<BYTE>(rgb >> 16);
      line[3 * x + FI_RGBA_GREEN] = static_cast<BYTE>(rgb >> 8);
      line[3 * x + FI_RGBA_BLUE] = static_cast<BYTE>(rgb);
    }
  }
  return bitmap;
}

album::FreeImageBitmap LoadPicture(const fs::path& file) {
  // An unreadable file gives an empty bitmap instead of an exception, so callers check it.
  return album::FreeImageBitmap(FreeImage_Load(FreeImage_GetFileType(file.c_str(), 0), file.c_str(), 0));
}

album::FreeImageBitmap MakeBlockScene(int blocksWide, int blocksHigh) {
  return MakeBitmap(8 * blocksWide, 8 * blocksHigh, [blocksWide](int x, int y) {
    // Blocks are numbered row by row, so the number carries both coordinates and a misplaced block
    // shows in its colour.
    const auto block = static_cast<std::uint32_t>((y / 8) * blocksWide + x / 8);
    // Far-apart colours, so every block tells where it came from.
    return ((block * 37u + 20u) % 256u) << 16 | ((block * 91u + 60u) % 256u) << 8 | ((block * 53u + 140u) % 256u);
  });
}

album::FreeImageBitmap StoreForOrientation(FIBITMAP* upright, int orientation) {
  // 3: shown turned half; 6: shown turned a quarter clockwise; 8: a quarter counter-clockwise.
  // FreeImage_Rotate turns counter-clockwise for positive angles.
  const double angle = orientation == 3 ? 180.0 : orientation == 6 ? 90.0 : orientation == 8 ? -90.0 : 0.0;
  return album::FreeImageBitmap(angle == 0.0 ? FreeImage_Clone(upright) : FreeImage_Rotate(upright, angle, nullptr));
}

void SaveJpegWithOrientation(const fs::path& file, FIBITMAP* stored, int orientation, int flags) {
  if (!FreeImage_Save(FIF_JPEG, stored, file.c_str(), flags)) throw std::runtime_error("cannot save " + file.string());
  Bytes bytes = ReadFileBytes(file);
  if (orientation != 0) {
    // APP1 "Exif": a big-endian TIFF header and one IFD holding only the orientation (SHORT).
    const Bytes app1 = {0xFF, 0xE1, 0x00, 34,  'E',  'x',  'i', 'f', 0, 0,   'M', 'M', 0x00, 0x2A, 0, 0, 0,
                        8,    0x00, 0x01, 0x01, 0x12, 0x00, 3,   0,   0, 0, 1, 0, static_cast<std::uint8_t>(orientation),
                        0,    0,    0,    0,    0,    0};
    // A JPEG opens with a two-byte start marker that must stay first. Orientation 6 fills the
    // entry's four value bytes as 0, 6, 0, 0, a SHORT being packed to the left.
    bytes.insert(bytes.begin() + 2, app1.begin(), app1.end());
  }
  WriteFileBytes(file, bytes);
}

bool SamePixels(FIBITMAP* a, FIBITMAP* b) {
  if (FreeImage_GetWidth(a) != FreeImage_GetWidth(b) || FreeImage_GetHeight(a) != FreeImage_GetHeight(b) ||
      FreeImage_GetBPP(a) != FreeImage_GetBPP(b))
    return false;
  // Only the bytes that hold pixels are compared. Palettes are not looked at, so indexed pictures
  // match by index alone.
  const unsigned rowBytes = FreeImage_GetLine(a);
  for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
    if (!std::equal(FreeImage_GetScanLine(a, static_cast<int>(y)), FreeImage_GetScanLine(a, static_cast<int>(y)) + rowBytes,
                    FreeImage_GetScanLine(b, static_cast<int>(y))))
      return false;
  return true;
}

Bytes MakeAlbumBytes(const album::ViewerImage& viewer, std::int32_t count, std::string_view magic) {
  Bytes bytes = viewer.bytes;
  bytes.insert(bytes.end(), magic.begin(), magic.end());
  // The count is stored low byte first; going through unsigned makes the shifts well defined for
  // negative values too.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * i)));
  // The pattern repeats after 251 bytes, which does not divide the 512-byte palette or the
  // 240-byte rows, so a shifted read shows. Each picture starts 31 higher.
  for (std::int32_t d = 0; d < count; ++d)
    for (std::int32_t j = 0; j < album::kRecordSize; ++j) bytes.push_back(static_cast<std::uint8_t>(d * 31 + j % 251));
  const std::size_t area = bytes.size();
  // The zeros remain wherever no thumbnail is drawn, such as the unused slots of the last strip.
  bytes.resize(area + static_cast<std::size_t>(album::ThumbnailAreaSize(count)), 0);
  for (std::int32_t d = 0; d < count; ++d)
    for (int r = 0; r < album::kThumbHeight; ++r)
      for (int c = 0; c < album::kThumbWidth; ++c) {
        const auto colour = static_cast<std::uint16_t>(((d + 1) * 2311 + r * 58 + c) & 0x7FFF);
        std::uint8_t* p = bytes.data() + area + album::ThumbnailSlotOffset(d) + album::kStripRowBytes * r + 2 * c;
        p[0] = static_cast<std::uint8_t>(colour);
        p[1] = static_cast<std::uint8_t>(colour >> 8);
      }
  return bytes;
}

AlbumFile::AlbumFile(Bytes bytes, std::size_t paddedViewerSize) : bytes_(std::move(bytes)), padded_(paddedViewerSize) {
  // Checks only that magic and count are there. A count larger than the file can hold is not
  // noticed here, so tests compare the size first.
  if (bytes_.size() < padded_ + 8) throw std::runtime_error("too short for an album");
}

AlbumFile AlbumFile::Read(const fs::path& file, std::size_t paddedViewerSize) {
  return AlbumFile(ReadFileBytes(file), paddedViewerSize);
}

std::string AlbumFile::Magic() const { return std::string(bytes_.begin() + padded_, bytes_.begin() + padded_ + 4); }

std::int32_t AlbumFile::Count() const {
  const std::uint8_t* p = bytes_.data() + padded_ + 4;
  // Bytes 05 00 00 00 give 5, and four FF bytes give -1.
  return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24));
}

std::size_t AlbumFile::ExpectedSize() const {
  const auto n = static_cast<std::size_t>(Count());
  // Strips are rounded up: 5 pictures need (5 + 3) / 4 = 2 strips, so 8 + 194560 + 35520 = 230088
  // bytes follow the viewer.
  return padded_ + 8 + 38912 * n + 17760 * ((n + 3) / 4);
}

Bytes AlbumFile::Record(std::int32_t i) const {
  // The index is not checked; it must be from 0 to Count() - 1 in a file that holds all its
  // records.
  const std::size_t start = padded_ + 8 + 38912 * static_cast<std::size_t>(i);
  return Bytes(bytes_.begin() + start, bytes_.begin() + start + 38912);
}

std::size_t AlbumFile::ThumbnailAreaOffset() const { return padded_ + 8 + 38912 * static_cast<std::size_t>(Count()); }

std::vector<std::uint16_t> AlbumFile::Thumbnail(std::int32_t i) const {
  std::vector<std::uint16_t> thumb;
  // A strip is 37 rows of 480 bytes, and a slot is 58 colours or 116 bytes wide. Slot 3 starts at
  // byte 348 and ends at 464, leaving 16 bytes of each row unused.
  const std::size_t base = ThumbnailAreaOffset() + 17760 * static_cast<std::size_t>(i / 4) + 116 * static_cast<std::size_t>(i % 4);
  for (std::size_t r = 0; r < 37; ++r)
    for (std::size_t c = 0; c < 58; ++c) thumb.push_back(Le16(bytes_.data() + base + 480 * r + 2 * c));
  return thumb;
}

std::uint16_t AlbumFile::ThumbnailAreaPixel(std::size_t y, std::size_t x) const {
  return Le16(bytes_.data() + ThumbnailAreaOffset() + 480 * y + 2 * x);
}

std::vector<std::uint16_t> ThumbnailColours(FIBITMAP* thumbnail555) {
  std::vector<std::uint16_t> colours;
  for (int y = 0; y < 37; ++y) {
    const BYTE* line = FreeImage_GetScanLine(thumbnail555, 36 - y);
    for (int x = 0; x < 58; ++x) {
      const std::uint16_t p = Le16(line + 2 * x);
      colours.push_back(static_cast<std::uint16_t>(((p >> 10) & 0x1F) | (p & 0x3E0) | ((p & 0x1F) << 10)));
    }
  }
  return colours;
}

std::uint16_t RecordPixel(const Bytes& record, int x, int y) {
  // The first 512 bytes are 256 two-byte colours, then come rows of 240 indexes. Pixel (1, 2) has
  // its index at 512 + 480 + 1 = 993, and index 3 takes its colour from bytes 6 and 7.
  const std::uint8_t index = record[512 + 240 * static_cast<std::size_t>(y) + static_cast<std::size_t>(x)];
  return Le16(record.data() + 2 * index);
}

bool ScriptedPrompter::AskYesNo(album::QuestionId id, std::string_view caption, std::string_view text) {
  messages.push_back({true, std::string(caption), std::string(text), id});
  // The question is recorded even when no scripted answer is left. Answers are used up in order,
  // then the default serves for the rest.
  if (answers.empty()) return defaultAnswer_;
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

void ScriptedPrompter::Warn(std::string_view caption, std::string_view text) {
  // Warnings carry no question id and use up no answer.
  messages.push_back({false, std::string(caption), std::string(text), std::nullopt});
}

std::size_t ScriptedPrompter::Warnings(std::string_view caption) const {
  std::size_t n = 0;
  for (const Message& m : messages) n += (!m.question && m.caption == caption) ? 1 : 0;
  return n;
}

std::size_t ScriptedPrompter::Questions() const {
  std::size_t n = 0;
  for (const Message& m : messages) n += m.question ? 1 : 0;
  return n;
}

bool RecordingProgress::AutoRotate() {
  // Counts each call, whether a scripted answer or the fixed autoRotate value is returned.
  ++autoRotateAsked;
  if (autoRotateAnswers.empty()) return autoRotate;
  const bool answer = autoRotateAnswers.front();
  autoRotateAnswers.pop_front();
  return answer;
}

void RecordingProgress::SetStatusLine(std::string_view text) {
  // Logged before the callback runs, so onStatus already finds its own line in the log.
  log.push_back("status: " + std::string(text));
  if (onStatus) onStatus(text);
}

void RecordingProgress::Begin(std::int32_t total) {
  // A second run starts again from 0, while the log keeps the lines of the first.
  position = 0;
  log.push_back("begin " + std::to_string(total));
}

void RecordingProgress::SetTopLine(std::string_view text) { log.push_back("top: " + std::string(text)); }

void RecordingProgress::Advance(std::int32_t amount) {
  position += amount;
  log.push_back("advance " + std::to_string(amount));
}

// Without a goOn callback the work is never stopped; with one, it decides from rowsDone.
bool RecordingProgress::GoOn() { return goOn ? goOn(rowsDone) : true; }

void RecordingProgress::End() { log.push_back("end"); }

std::vector<std::string> RecordingProgress::StatusLines() const {
  std::vector<std::string> lines;
  for (const std::string& entry : log)
    if (entry.rfind("status: ", 0) == 0) lines.push_back(entry.substr(8));
  return lines;
}

std::int32_t ListSession::Add(const fs::path& path) {
  const std::int32_t before = rows.Count();
  std::error_code ec;
  // Success is judged by the growth in rows, so the call's own result is dropped. A missing path
  // is handed on as a file, since the error code form of is_directory answers false.
  static_cast<void>(list.AddPath(
      path.string(), fs::is_directory(path, ec) ? picturelist::DroppedKind::Folder : picturelist::DroppedKind::File));
  return rows.Count() - before;
}

// Uses the list's own capacity; the other overload lets a test set a different one.
album::BuildReport ListSession::Build(const fs::path& destination) { return Build(destination, list.pictureCapacity()); }

album::BuildReport ListSession::Build(const fs::path& destination, std::int32_t capacity) {
  // Answers used and lines logged stay in the session, so a second build goes on from there.
  return album::BuildAlbum(destination, list, viewer, capacity, progress, prompter);
}

std::vector<std::string> ListSession::RowPaths() const {
  std::vector<std::string> paths;
  for (std::int32_t row = 0; row < rows.Count(); ++row) paths.push_back(rows.EntryAt(row).path);
  return paths;
}

std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
  // Directory order is unspecified; sorting lets tests compare the names with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> TemporaryFilesLeft(const fs::path& folder) {
  std::vector<std::string> left;
  for (const std::string& name : FolderNames(folder))
    if (name.size() > 5 && name.front() == '.' && name.compare(name.size() - 5, 5, ".part") == 0) left.push_back(name);
  return left;
}

ChildEnd RunInChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // A body that throws ends the child with 120. Only the low 8 bits of a status reach the
    // parent, so 256 would arrive as 0.
    int status = 120;
    try {
      status = body();
    } catch (...) {
    }
    ::_exit(status);
  }
  return WaitForChild(child);
}

ChildEnd WaitForChild(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  // The defaults -1 and 0 remain for whichever way of ending did not happen.
  ChildEnd end;
  if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

bool LoseFileAccessOverride() {
  constexpr int kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
  for (const int cap : kOverrides) ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);  // also for programs it runs
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  // Clears the rights of the running process itself; CAP_FOWNER is 3, so bit 8 of word 0. They
  // cannot be taken back, so a test that needs them later calls this in a child.
  for (const int cap : kOverrides) {
    const std::uint32_t bit = 1u << (cap % 32);
    data[cap / 32].effective &= ~bit;
    data[cap / 32].permitted &= ~bit;
    data[cap / 32].inheritable &= ~bit;
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

pid_t DeadProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  // Waiting removes the ended child from the process table; until then its id would still count as
  // existing. The system may hand the id out again later.
  WaitForChild(child);
  return child;
}

}  // namespace testing_support

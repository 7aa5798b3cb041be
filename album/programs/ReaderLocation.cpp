/*
 * Tries a fixed order of places and returns the first that is a regular file, or an empty path, so
 * a caller must test the result before starting it. The message is worked out afresh from the
 * environment and the program's own path, so it explains a failed search only while both are
 * unchanged.
 */
#include "album/programs/ReaderLocation.h"

#include <cstdlib>
#include <system_error>

#include "album/base/ProjectInfo.h"
#include "album/programs/RunningProgram.h"

namespace album {

namespace fs = std::filesystem;

namespace {
constexpr const char* kReaderFileName = "zelvik-decode";
constexpr const char* kReaderVariable = "ZELVIK_DECODER";
}  // namespace

fs::path PictureReaderProgram() {
  std::error_code ec;
  // A variable that is set decides alone: a name that is no regular file gives an empty path, and
  // the folders below are not tried.
  if (const char* named = std::getenv(kReaderVariable); named && *named) {
    const fs::path program = fs::absolute(named, ec);
    return !ec && fs::is_regular_file(program, ec) ? program : fs::path();
  }
  const fs::path self = RunningProgram();
  if (self.empty()) return {};
  const fs::path beside = self.parent_path() / kReaderFileName;
  if (fs::is_regular_file(beside, ec)) return beside;
  // Any .. is folded here on the text alone, without following links.
  const fs::path installed =
      (self.parent_path() / fs::path(kReaderFolderFromPrograms) / kReaderFileName).lexically_normal();
  if (fs::is_regular_file(installed, ec)) return installed;
  // In the build tree the test programs lie a folder or two below the programs and the reader.
  for (const fs::path& folder : {self.parent_path().parent_path(), self.parent_path().parent_path().parent_path()})
    if (fs::exists(folder / "CMakeCache.txt", ec) && fs::is_regular_file(folder / kReaderFileName, ec))
      return folder / kReaderFileName;
  return {};
}

std::string ReaderMissingText() {
  const std::string missing = std::string("the picture reader ") + kReaderFileName + " was not found";
  if (const char* named = std::getenv(kReaderVariable); named && *named)
    return missing + " (" + kReaderVariable + " names " + named + ", which is no file)";
  if (RunningProgram().empty()) return missing + " (without /proc this program cannot tell its own folder)";
  return missing + " (beside the program or in its installed folder)";
}

}  // namespace album

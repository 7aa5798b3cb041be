// A private working folder for a test, and what a test looks for in a folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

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

// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::filesystem::path& folder);
// The hidden ".….part" files a build writes into before its album takes the destination's place.
std::vector<std::string> TemporaryFilesLeft(const std::filesystem::path& folder);

}  // namespace testing_support

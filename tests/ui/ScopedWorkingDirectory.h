// A fresh temporary folder as the working directory for the length of a test (tests run side
// by side and write relative to it); the previous one comes back afterwards.
#pragma once

#include <QTemporaryDir>
#include <filesystem>

namespace uitest {

class ScopedWorkingDirectory {
 public:
  ScopedWorkingDirectory() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path());
  }
  ~ScopedWorkingDirectory() { std::filesystem::current_path(previous_); }
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

  std::filesystem::path path() const { return std::filesystem::path(folder_.path().toStdString()); }

 private:
  QTemporaryDir folder_;
  std::filesystem::path previous_;
};

}  // namespace uitest

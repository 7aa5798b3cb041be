// The working directory as it was, put back when the object goes: a file dialog may move it,
// and a build's temporary file is named relative to it.
#pragma once

#include <filesystem>
#include <system_error>

namespace ui {

class SavedWorkingDirectory {
 public:
  SavedWorkingDirectory() : saved_(std::filesystem::current_path(error_)) {}
  ~SavedWorkingDirectory() { Restore(); }
  SavedWorkingDirectory(const SavedWorkingDirectory&) = delete;
  SavedWorkingDirectory& operator=(const SavedWorkingDirectory&) = delete;
  void Restore() const {
    if (error_) return;
    std::error_code ec;
    std::filesystem::current_path(saved_, ec);
  }

 private:
  std::error_code error_;
  std::filesystem::path saved_;
};

}  // namespace ui

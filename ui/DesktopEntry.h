// A desktop entry file (the freedesktop key file of .desktop links and applications), as far as
// the window needs one: the values of its [Desktop Entry] group.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

class DesktopEntry {
 public:
  // Reads the groups of `text`. Nothing when it is no key file at all: a key line before the
  // first group.
  static std::optional<DesktopEntry> Parse(std::string_view text);
  // Parse over the first `largest` bytes of a file; nothing when it cannot be read.
  static std::optional<DesktopEntry> Read(const std::filesystem::path& file, std::size_t largest);

  // Whether [Desktop Entry] is the file's first group, as a desktop entry file has it.
  bool StartsWithMainGroup() const { return startsWithMainGroup_; }
  // The value of `key` in [Desktop Entry], its string escapes (\s \n \t \r \\) undone; other
  // backslashes stay for whoever reads the value further (Exec quoting, lists). Empty if none.
  std::string Value(std::string_view key) const;

 private:
  bool startsWithMainGroup_ = false;
  std::map<std::string, std::string, std::less<>> mainGroup_;
};

}  // namespace ui

/*
 * Parses key file text line by line into a map that holds only the main group's values. Read loads
 * a limited part of a file and passes it to Parse; Value then looks keys up in the map.
 */
#include "ui/DesktopEntry.h"

#include <fstream>

namespace ui {

namespace {

constexpr std::string_view kMainGroup = "[Desktop Entry]";

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  // The search from the end can't fail here, as a character to keep was found above.
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Works left to right and consumes a backslash with the character after it, so two backslashes
// followed by s give one backslash and an s, not a space. A lone backslash at the end stays.
std::string Unescaped(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[i + 1]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: out += value.substr(i, 2); break;
    }
    ++i;
  }
  return out;
}

}  // namespace

std::optional<DesktopEntry> DesktopEntry::Parse(std::string_view text) {
  DesktopEntry entry;
  bool sawGroup = false;
  bool inMainGroup = false;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = Trimmed(text.substr(0, end));
    // The last line may lack a newline; end is then the text's size, and end + 1 must be capped
    // because removing more than is left is undefined.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inMainGroup = line == kMainGroup;
      // Only the first group header decides this; later ones change inMainGroup alone.
      if (!sawGroup) entry.startsWithMainGroup_ = inMainGroup;
      sawGroup = true;
      continue;
    }
    if (!sawGroup) return std::nullopt;
    if (!inMainGroup) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    // The first of a repeated key counts.
    entry.mainGroup_.emplace(std::string(Trimmed(line.substr(0, equals))), Unescaped(Trimmed(line.substr(equals + 1))));
  }
  return entry;
}

std::optional<DesktopEntry> DesktopEntry::Read(const std::filesystem::path& file, std::size_t largest) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(largest, '\0');
  in.read(text.data(), static_cast<std::streamsize>(largest));
  // Cuts off the unused zero bytes when the file is shorter than the limit.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return Parse(text);
}

std::string DesktopEntry::Value(std::string_view key) const {
  const auto found = mainGroup_.find(key);
  return found == mainGroup_.end() ? std::string() : found->second;
}

}  // namespace ui

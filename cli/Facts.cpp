/*
 * Stores each fact twice, as a JSON member and, unless its line is empty, as printable text.
 */
#include "cli/Facts.h"

namespace cli {

void Facts::Add(std::string_view key, Json value, std::string line) {
  json_[std::string(key)] = std::move(value);
  if (!line.empty()) lines_.push_back(std::move(line));
}

void Facts::PrintText(std::FILE* out, std::string_view prefix) const {
  for (const std::string& line : lines_)
    std::fprintf(out, "%.*s%s\n", static_cast<int>(prefix.size()), prefix.data(), line.c_str());
}

void Facts::PrintJson(std::FILE* out) const {
  // With the default handler, dump would throw on bytes that are not UTF-8.
  const std::string text = json_.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::fprintf(out, "%s\n", text.c_str());
}

}  // namespace cli

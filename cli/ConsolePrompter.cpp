#include "ConsolePrompter.h"

namespace cli {

std::string OneLine(std::string_view text) {
  std::string line;
  for (const char c : text) {
    if (c != '\n')
      line += c;
    else if (!line.empty() && line.back() != ' ')
      line += ' ';
  }
  return line;
}

bool ConsolePrompter::AskYesNo(std::string_view caption, std::string_view text) {
  const bool yes = yesCaptions_.count(std::string(caption)) != 0;
  std::fprintf(out_, "%.*s: %s %s\n", static_cast<int>(caption.size()), caption.data(), OneLine(text).c_str(),
               yes ? "yes" : "no");
  if (!yes) ++declined_;
  return yes;
}

void ConsolePrompter::Warn(std::string_view caption, std::string_view text) {
  std::fprintf(out_, "%.*s: %s\n", static_cast<int>(caption.size()), caption.data(), OneLine(text).c_str());
}

}  // namespace cli

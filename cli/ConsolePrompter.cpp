/*
 * Answers questions from a fixed set and prints them only when verbose, while warnings appear
 * unless quiet.
 */
#include "cli/ConsolePrompter.h"

namespace cli {

std::string OneLine(std::string_view text) {
  std::string line;
  for (const char c : text) {
    // A run of line ends gives one blank and leading ones give none: "\na\n\nb" becomes "a b".
    if (c != '\n')
      line += c;
    else if (!line.empty() && line.back() != ' ')
      line += ' ';
  }
  return line;
}

bool ConsolePrompter::AskYesNo(album::QuestionId id, std::string_view caption, std::string_view text) {
  const bool yes = yes_.count(id) != 0;
  // What a "no" cost is told where the command reports what it left out.
  if (verbosity_ == Verbosity::Verbose)
    std::fprintf(out_, "%.*s: %s %s\n", static_cast<int>(caption.size()), caption.data(), OneLine(text).c_str(),
                 yes ? "yes" : "no");
  return yes;
}

void ConsolePrompter::Warn(std::string_view caption, std::string_view text) {
  if (verbosity_ == Verbosity::Quiet) return;
  std::fprintf(out_, "%.*s: %s\n", static_cast<int>(caption.size()), caption.data(), OneLine(text).c_str());
}

}  // namespace cli

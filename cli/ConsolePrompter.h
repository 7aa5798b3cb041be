// Questions and warnings on stderr. There is nobody to ask, so each question has a fixed
// answer chosen by the command's options.
#pragma once

#include <cstdio>
#include <set>
#include <string>

#include "album/build/Prompter.h"
#include "cli/Options.h"

namespace cli {

class ConsolePrompter : public album::Prompter {
 public:
  // The questions in yes are answered yes, all others no.
  explicit ConsolePrompter(std::set<album::QuestionId> yes, Verbosity verbosity, std::FILE* out = stderr)
      : yes_(std::move(yes)), verbosity_(verbosity), out_(out) {}

  bool AskYesNo(album::QuestionId id, std::string_view caption, std::string_view text) override;
  void Warn(std::string_view caption, std::string_view text) override;

 private:
  std::set<album::QuestionId> yes_;
  Verbosity verbosity_;
  std::FILE* out_;
};

// Message texts are written for boxes; on a terminal their line breaks become blanks.
std::string OneLine(std::string_view text);

}  // namespace cli

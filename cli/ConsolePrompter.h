// Questions and warnings on stderr. There is nobody to ask, so each question has a fixed
// answer chosen by the command's options.
#pragma once

#include <cstdio>
#include <set>
#include <string>

#include "album/BuildProgress.h"

namespace cli {

class ConsolePrompter : public album::Prompter {
 public:
  // Questions with these captions are answered yes; all others no.
  explicit ConsolePrompter(std::set<std::string> yesCaptions, std::FILE* out = stderr)
      : yesCaptions_(std::move(yesCaptions)), out_(out) {}

  bool AskYesNo(std::string_view caption, std::string_view text) override;
  void Warn(std::string_view caption, std::string_view text) override;
  // Questions answered no so far.
  int declined() const { return declined_; }

 private:
  std::set<std::string> yesCaptions_;
  std::FILE* out_;
  int declined_ = 0;
};

// Message texts are written for boxes; on a terminal their line breaks become blanks.
std::string OneLine(std::string_view text);

}  // namespace cli

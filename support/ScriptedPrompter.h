// The engine's questions answered from a script, and everything it said remembered.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "album/build/Prompter.h"

namespace testing_support {

// Answers questions from a script (then a default) and remembers everything it was shown.
class ScriptedPrompter : public album::Prompter {
 public:
  struct Message {
    bool question = false;
    std::string caption;
    std::string text;
    std::optional<album::QuestionId> id;  // a question's id; none for a warning
  };
  explicit ScriptedPrompter(bool defaultAnswer = true) : defaultAnswer_(defaultAnswer) {}
  bool AskYesNo(album::QuestionId id, std::string_view caption, std::string_view text) override;
  void Warn(std::string_view caption, std::string_view text) override;

  std::deque<bool> answers;
  std::vector<Message> messages;
  std::size_t Warnings(std::string_view caption) const;
  std::size_t Questions() const;

 private:
  bool defaultAnswer_;
};

}  // namespace testing_support

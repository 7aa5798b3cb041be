/*
 * Keeps questions and warnings in one list in the order they came, takes answers from a queue and
 * then from the default, and counts the list for assertions.
 */
#include "support/ScriptedPrompter.h"

namespace testing_support {

bool ScriptedPrompter::AskYesNo(album::QuestionId id, std::string_view caption, std::string_view text) {
  // Stored before an answer is chosen, so questions that fall back to the default are counted as
  // well.
  messages.push_back({true, std::string(caption), std::string(text), id});
  if (answers.empty()) return defaultAnswer_;
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

void ScriptedPrompter::Warn(std::string_view caption, std::string_view text) {
  messages.push_back({false, std::string(caption), std::string(text), std::nullopt});
}

std::size_t ScriptedPrompter::Warnings(std::string_view caption) const {
  std::size_t n = 0;
  for (const Message& m : messages) n += (!m.question && m.caption == caption) ? 1 : 0;
  return n;
}

std::size_t ScriptedPrompter::Questions() const {
  std::size_t n = 0;
  for (const Message& m : messages) n += m.question ? 1 : 0;
  return n;
}

}  // namespace testing_support

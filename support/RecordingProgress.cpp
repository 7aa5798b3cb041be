/*
 * Writes each display call of a build into one log, and lets a test steer the build through queued
 * rotation answers and two hooks.
 */
#include "support/RecordingProgress.h"

namespace testing_support {

bool RecordingProgress::AutoRotate() {
  ++autoRotateAsked;
  if (autoRotateAnswers.empty()) return autoRotate;
  const bool answer = autoRotateAnswers.front();
  autoRotateAnswers.pop_front();
  return answer;
}

void RecordingProgress::SetStatusLine(std::string_view text) {
  log.push_back("status: " + std::string(text));
  // Runs after the entry is logged, so a hook that changes files acts once its step is on record.
  if (onStatus) onStatus(text);
}

void RecordingProgress::Begin(std::int32_t total) {
  position = 0;
  log.push_back("begin " + std::to_string(total));
}

void RecordingProgress::SetTopLine(std::string_view text) { log.push_back("top: " + std::string(text)); }

void RecordingProgress::Advance(std::int32_t amount) {
  position += amount;
  log.push_back("advance " + std::to_string(amount));
}

bool RecordingProgress::GoOn() { return goOn ? goOn(rowsDone) : true; }

void RecordingProgress::End() { log.push_back("end"); }

std::vector<std::string> RecordingProgress::StatusLines() const {
  std::vector<std::string> lines;
  // Searching backwards from position 0 tests the prefix alone; 8 is the length of "status: ".
  for (const std::string& entry : log)
    if (entry.rfind("status: ", 0) == 0) lines.push_back(entry.substr(8));
  return lines;
}

}  // namespace testing_support

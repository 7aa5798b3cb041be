// A build's progress written down in order, so that tests compare what it showed.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "album/build/BuildProgress.h"

namespace testing_support {

// Records what a build shows, in order, as "top: ...", "status: ...", "advance N", "begin N", "end".
class RecordingProgress : public album::BuildProgress {
 public:
  bool AutoRotate() override;
  album::ConversionSettings Settings() override { return settings; }
  void SetStatusLine(std::string_view text) override;
  void Begin(std::int32_t total) override;
  void SetTopLine(std::string_view text) override;
  void Advance(std::int32_t amount) override;
  bool GoOn() override;
  void RowDone() override { ++rowsDone; }
  void End() override;

  bool autoRotate = true;
  album::ConversionSettings settings;
  std::deque<bool> autoRotateAnswers;              // used first, one per question
  std::function<bool(int row)> goOn;               // row = the number of rows done so far
  std::function<void(std::string_view)> onStatus;  // runs after a status line is shown
  std::vector<std::string> log;
  std::int32_t position = 0;
  int rowsDone = 0;
  int autoRotateAsked = 0;
  // Only the status lines, in order.
  std::vector<std::string> StatusLines() const;
};

}  // namespace testing_support

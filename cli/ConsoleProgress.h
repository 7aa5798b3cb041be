// A build's progress on stderr: a redrawn bar on a terminal, plain lines otherwise.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "album/BuildProgress.h"

namespace cli {

class ConsoleProgress : public album::BuildProgress {
 public:
  ConsoleProgress(bool autoRotate, std::FILE* out = stderr);

  bool AutoRotate() override { return autoRotate_; }
  void SetStatusLine(std::string_view text) override;
  void Begin(std::int32_t total) override;
  void SetTopLine(std::string_view text) override;
  void Advance(std::int32_t amount) override;
  bool GoOn() override { return true; }
  unsigned ConversionThreads() const override { return album::EveryCore(); }
  void End() override;

 private:
  void Redraw();

  bool autoRotate_;
  std::FILE* out_;
  bool terminal_;
  std::int32_t total_ = 0;
  std::int32_t position_ = 0;
  std::string topLine_;
  std::string statusLine_;
};

}  // namespace cli

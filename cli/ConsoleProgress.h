// A build's progress on stderr: a redrawn bar on a terminal that can take it; otherwise (a log,
// TERM=dumb) one line per picture, with the conversion steps only when verbose. Pictures are
// numbered from 1 of the pictures counted, in the bar and the lines alike.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "album/base/EveryCore.h"
#include "album/build/BuildProgress.h"
#include "cli/Options.h"

namespace cli {

class ConsoleProgress : public album::BuildProgress {
 public:
  // jobs 0: one conversion per core.
  ConsoleProgress(bool autoRotate, const album::ConversionSettings& settings, Verbosity verbosity, unsigned jobs,
                  std::FILE* out = stderr);

  bool AutoRotate() override { return autoRotate_; }
  album::ConversionSettings Settings() override { return settings_; }
  void SetStatusLine(std::string_view text) override;
  void Begin(std::int32_t total) override;
  void RowStarted(std::string_view path, std::int32_t albumPictures) override;
  void Advance(std::int32_t amount) override;
  bool GoOn() override { return true; }
  unsigned ConversionThreads() const override { return jobs_ > 0 ? jobs_ : album::EveryCore(); }
  void End() override;
  album::RomPadding Padding() const override { return padding_; }
  void SetPadding(album::RomPadding padding) { padding_ = padding; }
  std::optional<std::string> CaptionsName() const override { return captionsName_; }
  void SetCaptionsName(std::optional<std::string> name) { captionsName_ = std::move(name); }
  void Note(std::string_view text) override;

 private:
  void Redraw();

  bool autoRotate_;
  album::ConversionSettings settings_;
  Verbosity verbosity_;
  unsigned jobs_;
  std::FILE* out_;
  bool terminal_;
  album::RomPadding padding_ = album::RomPadding::None;
  std::optional<std::string> captionsName_;
  std::int32_t total_ = 0;
  std::int32_t position_ = 0;
  std::string rowLine_;  // which picture is being made
  std::string statusLine_;
};

}  // namespace cli

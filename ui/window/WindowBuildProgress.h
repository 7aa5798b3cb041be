// A build's progress shown in the progress window over the main window. The build lets
// waiting events run before each row and stops when the progress window has gone, which
// is how closing the main window during a build stops it, or when its Cancel was pressed.
#pragma once

#include <functional>

#include "album/base/EveryCore.h"
#include "album/build/BuildProgress.h"

class QWidget;

namespace ui {

class CBuildProgressDlg;

class WindowBuildProgress : public album::BuildProgress {
 public:
  // `autoRotate` is asked, on the window's thread, as each picture's conversion starts (the
  // main window's check box). `conversionThreads` pictures may be converted at once. Every
  // picture of the build is converted as `settings` say (the window's picture options).
  WindowBuildProgress(CBuildProgressDlg& progressDlg, QWidget& mainWindow, std::function<bool()> autoRotate,
                      unsigned conversionThreads = album::EveryCore(), const album::ConversionSettings& settings = {});

  bool AutoRotate() override;
  album::ConversionSettings Settings() override { return settings_; }
  void SetStatusLine(std::string_view text) override;
  void Begin(std::int32_t total) override;
  void SetTopLine(std::string_view text) override;
  void Advance(std::int32_t amount) override;
  bool GoOn() override;
  void RowDone() override;
  unsigned ConversionThreads() const override { return conversionThreads_; }
  void End() override;
  album::RomPadding Padding() const override { return padding_; }
  void SetPadding(album::RomPadding padding) { padding_ = padding; }
  std::optional<std::string> CaptionsName() const override { return captionsName_; }
  void SetCaptionsName(std::optional<std::string> name) { captionsName_ = std::move(name); }

 private:
  CBuildProgressDlg& progressDlg_;
  QWidget& mainWindow_;
  std::function<bool()> autoRotate_;
  unsigned conversionThreads_;
  album::ConversionSettings settings_;
  album::RomPadding padding_ = album::RomPadding::None;
  std::optional<std::string> captionsName_;
};

}  // namespace ui

/*
 * Turns a build's progress calls into changes of the progress window. Begin opens it, the text
 * calls and Advance update it, GoOn lets waiting events run and answers whether to continue, and
 * End destroys it. Both windows are held by reference, so they must outlive this object.
 */
#include "ui/window/WindowBuildProgress.h"

#include <QString>
#include <QWidget>
#include <algorithm>
#include <thread>

#include "ui/dialogs/CBuildProgressDlg.h"
#include "ui/layout/PumpMessages.h"

namespace ui {

namespace {
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

// A thread count of 0 is raised to 1.
WindowBuildProgress::WindowBuildProgress(CBuildProgressDlg& progressDlg, QWidget& mainWindow,
                                         std::function<bool()> autoRotate, unsigned conversionThreads,
                                         const album::ConversionSettings& settings)
    : progressDlg_(progressDlg),
      mainWindow_(mainWindow),
      autoRotate_(std::move(autoRotate)),
      conversionThreads_(std::max(1u, conversionThreads)),
      settings_(settings) {}

// Without a callback the answer is no.
bool WindowBuildProgress::AutoRotate() { return autoRotate_ && autoRotate_(); }

void WindowBuildProgress::SetStatusLine(std::string_view text) { progressDlg_.SetStatusLine(FromUtf8(text)); }

void WindowBuildProgress::Begin(std::int32_t total) {
  progressDlg_.Create(&mainWindow_);
  progressDlg_.ResetProgress(total);
  progressDlg_.SetTopLine(QString());
  progressDlg_.ShowCentred();
}

void WindowBuildProgress::SetTopLine(std::string_view text) { progressDlg_.SetTopLine(FromUtf8(text)); }

void WindowBuildProgress::Advance(std::int32_t amount) { progressDlg_.SetPos(progressDlg_.GetPos() + amount); }

// Events run first, so a Cancel press or a close still waiting in the queue counts in this same
// call.
bool WindowBuildProgress::GoOn() {
  PumpMessages();
  return progressDlg_.IsWindow() && !progressDlg_.CancelAsked();
}

// repaint draws at once, without waiting for the event loop.
void WindowBuildProgress::RowDone() { mainWindow_.repaint(); }

void WindowBuildProgress::End() { progressDlg_.DestroyWindow(); }

}  // namespace ui

/*
 * Keeps a progress window for an album build and lets the build poll for a cancel. Create makes
 * the inner dialog hidden, ShowCentred brings it up, the setters move it along and DestroyWindow
 * ends it. The inner dialog refuses to close itself, so it goes only through DestroyWindow, its
 * owner or the end of the outer object.
 */
#include "ui/dialogs/CBuildProgressDlg.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "res/ResourceIds.h"
#include "ui/dialogs/BuildProgressTemplate.h"
#include "ui/layout/CenterWindow.h"

namespace ui {

class CBuildProgressDlg::Window final : public QDialog {
 public:
  explicit Window(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("CBuildProgressDlg"));
    BuildDialog(*this, BuildProgressTemplate());
    topLine = FindControl<QLabel>(*this, res::IDC_PROGRESS_TOP);
    progressBar = FindControl<QProgressBar>(*this, res::IDC_PROGRESS_BAR);
    statusLine = FindControl<QLabel>(*this, res::IDC_PROGRESS_STATUS);
    auto* cancel = FindControl<QPushButton>(*this, res::IDCANCEL);
    // The dialog is both sender's parent and context here, so the captured pointers live as long
    // as the connection.
    QObject::connect(cancel, &QPushButton::clicked, this, [this, cancel] {
      cancelAsked = true;
      cancel->setEnabled(false);  // once is enough; the build stops before its next row
    });
    // Replaces the template's top text with "Image :" and needs the three pointers above to be
    // set.
    OnInitDialog();
  }

  // Does not clear cancelAsked or enable the button again; only a new window starts without a
  // cancel.
  void ResetProgress(std::int32_t total) {
    topLine->setText(QStringLiteral("Image :"));
    statusLine->clear();
    progressBar->setRange(0, total);
    progressBar->setValue(0);
  }

  QLabel* topLine = nullptr;
  QProgressBar* progressBar = nullptr;
  QLabel* statusLine = nullptr;
  bool cancelAsked = false;

 protected:
  // Enter and Escape reach the dialog as accept and reject: neither ends a build.
  void accept() override {}
  void reject() override {}
  // Neither does the window manager's close request.
  void closeEvent(QCloseEvent* event) override { event->ignore(); }

 private:
  void OnInitDialog() { ResetProgress(1); }
};

CBuildProgressDlg::~CBuildProgressDlg() { DestroyWindow(); }

void CBuildProgressDlg::Create(QWidget* owner) {
  DestroyWindow();
  window_ = new Window(owner);  // the owner deletes it should it go first
}

// The QPointer turns null when the window is deleted, here or by its owner, and deleting null does
// nothing. The call can therefore be repeated.
void CBuildProgressDlg::DestroyWindow() { delete window_.data(); }

QDialog* CBuildProgressDlg::window() const { return window_.data(); }

bool CBuildProgressDlg::CancelAsked() const { return window_ && window_->cancelAsked; }

void CBuildProgressDlg::ShowCentred() {
  if (!window_) return;
  // The window is placed before it is shown, so it does not appear elsewhere and then jump.
  CenterWindow(*window_);
  window_->showNormal();
}

void CBuildProgressDlg::ResetProgress(std::int32_t total) {
  if (window_) window_->ResetProgress(total);
}

void CBuildProgressDlg::SetTopLine(const QString& text) {
  if (window_) window_->topLine->setText(text);
}

void CBuildProgressDlg::SetStatusLine(const QString& text) {
  if (window_) window_->statusLine->setText(text);
}

std::int32_t CBuildProgressDlg::GetPos() const { return window_ ? window_->progressBar->value() : 0; }

void CBuildProgressDlg::SetPos(std::int32_t position) {
  if (!window_) return;
  QProgressBar& bar = *window_->progressBar;
  // A position past the end fills the bar and one below 0 empties it; unclamped, Qt would ignore
  // either and keep the old value.
  bar.setValue(std::clamp(position, bar.minimum(), bar.maximum()));
}

}  // namespace ui

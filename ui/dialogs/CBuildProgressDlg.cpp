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
#include "ui/layout/UserPrompts.h"

namespace ui {

class CBuildProgressDlg::Window final : public QDialog {
 public:
  explicit Window(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("CBuildProgressDlg"));
    BuildDialog(*this, BuildProgressTemplate());
    topLine = FindControl<QLabel>(*this, res::IDC_PROGRESS_TOP);
    progressBar = FindControl<QProgressBar>(*this, res::IDC_PROGRESS_BAR);
    statusLine = FindControl<QLabel>(*this, res::IDC_PROGRESS_STATUS);
    cancel = FindControl<QPushButton>(*this, res::IDCANCEL);
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { Cancel(); });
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
  QPushButton* cancel = nullptr;
  bool cancelAsked = false;

 protected:
  // Enter reaches the dialog as accept: it does not end a build.
  void accept() override {}
  // Escape and the close box do what Cancel does, once the person has said so: a key pressed
  // by mistake does not throw the build away.
  void reject() override { AskThenCancel(); }
  void closeEvent(QCloseEvent* event) override {
    event->ignore();  // the window stays until the build has stopped
    AskThenCancel();
  }

 private:
  void OnInitDialog() { ResetProgress(1); }
  void Cancel() {
    cancelAsked = true;
    cancel->setEnabled(false);  // once is enough; the build stops before its next row
  }
  void AskThenCancel() {
    if (cancelAsked) return;
    const QPointer<Window> self(this);
    const BoxAnswer answer =
        Prompts().ShowMessage({this, QStringLiteral("Build in progress"),
                               QStringLiteral("Do you want to cancel the build ?\nThe album is not written."),
                               BoxIcon::Question, BoxButtons::YesNo, true});
    if (self && answer == BoxAnswer::Yes) Cancel();
  }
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

/*
 * Shows how far a build has come in a small window and records a press of Cancel for the build to
 * ask about. The outer object forwards its calls to an inner QDialog, which exists from Create
 * until DestroyWindow or until its owner deletes it. Without a window the setters do nothing and
 * the getters give null, false or 0, so callers need no check of their own.
 */
#include "ui/dialogs/CAddImageDlg.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "ui/dialogs/AddImageTemplate.h"
#include "ui/layout/CenterWindow.h"
#include "res/ResourceIds.h"

namespace ui {

class CAddImageDlg::Window final : public QDialog {
 public:
  explicit Window(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("CAddImageDlg"));
    BuildDialog(*this, AddImageTemplate());
    topLine = FindControl<QLabel>(*this, res::IDC_PROGRESS_TOP);
    progressBar = FindControl<QProgressBar>(*this, res::IDC_PROGRESS_BAR);
    statusLine = FindControl<QLabel>(*this, res::IDC_PROGRESS_STATUS);
    auto* cancel = FindControl<QPushButton>(*this, kProgressCancelId);
    // The press only sets a flag, read through CancelAsked; the window stays until it is
    // destroyed.
    QObject::connect(cancel, &QPushButton::clicked, this, [this, cancel] {
      cancelAsked = true;
      cancel->setEnabled(false);  // once is enough; the build stops before its next row
    });
    // Comes last because ResetProgress writes through the control pointers found above.
    OnInitDialog();
  }

  // Leaves cancelAsked and the disabled button alone, so a cancel outlives a reset. A total of 0
  // gives Qt's busy bar, which shows no position.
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
  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }
  // Neither does the window manager's close request.
  void closeEvent(QCloseEvent* event) override { event->ignore(); }

 private:
  void OnInitDialog() { ResetProgress(1); }
  void OnOK() {}
  void OnCancel() {}
};

CAddImageDlg::~CAddImageDlg() { DestroyWindow(); }

void CAddImageDlg::Create(QWidget* owner) {
  // A cancel asked for in the earlier window goes with it.
  DestroyWindow();
  window_ = new Window(owner);  // the owner deletes it should it go first
}

void CAddImageDlg::DestroyWindow() { delete window_.data(); }

QDialog* CAddImageDlg::window() const { return window_.data(); }

bool CAddImageDlg::CancelAsked() const { return window_ && window_->cancelAsked; }

void CAddImageDlg::ShowCentred() {
  if (!window_) return;
  CenterWindow(*window_);
  window_->showNormal();
}

void CAddImageDlg::ResetProgress(std::int32_t total) {
  if (window_) window_->ResetProgress(total);
}

void CAddImageDlg::SetTopLine(const QString& text) {
  if (window_) window_->topLine->setText(text);
}

void CAddImageDlg::SetStatusLine(const QString& text) {
  if (window_) window_->statusLine->setText(text);
}

std::int32_t CAddImageDlg::GetPos() const { return window_ ? window_->progressBar->value() : 0; }

void CAddImageDlg::SetPos(std::int32_t position) {
  if (!window_) return;
  QProgressBar& bar = *window_->progressBar;
  // QProgressBar ignores a value outside its range. Clamped, 12 of 10 shows as 10 instead of
  // leaving the bar where it was.
  bar.setValue(std::clamp(position, bar.minimum(), bar.maximum()));
}

}  // namespace ui

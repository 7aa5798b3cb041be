/*
 * Shows how far a build has got, with two lines of text above a progress bar. The outer class is a
 * handle that may or may not have a window: Create makes one, and the setters do nothing once it
 * is gone. A build can therefore go on reporting after its window was destroyed. The inner window
 * ignores attempts to close it, so it goes only through DestroyWindow or with its owner.
 */
#include "CAddImageDlg.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include "CenterWindow.h"
#include "DialogUnits.h"
#include "res/ResourceIds.h"

namespace ui {

namespace {

// The id is stored both as the object name and as a property, so the control can be found by
// either.
template <typename Control>
Control* MakeControl(QWidget* parent, int id, const DialogUnits& units, int x, int y, int width, int height) {
  auto* control = new Control(parent);
  control->setObjectName(QString::number(id));
  control->setProperty("controlId", id);
  control->setGeometry(units.ToPixels(x, y, width, height));
  return control;
}

QLabel* MakeCentredText(QWidget* parent, int id, const DialogUnits& units, int y, const QString& text) {
  auto* label = MakeControl<QLabel>(parent, id, units, 7, y, 339, 9);
  label->setTextFormat(Qt::PlainText);  // paths are shown as they are
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setText(text);
  return label;
}

}  // namespace

class CAddImageDlg::Window final : public QDialog {
 public:
  // The flags ask for a title bar but no system menu or close button.
  explicit Window(QWidget* owner)
      : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("CAddImageDlg"));
    setProperty("templateId", res::IDD_ADDIMAGE);
    setWindowTitle(QStringLiteral("Adding Image"));
    setFont(DialogFont());
    // Measured from the dialog's font, so setFont has to come first.
    const DialogUnits units(font());
    // 353 is the 339 of the controls plus a margin of 7 on each side; 42 is the bar's end at 28 +
    // 7, plus 7.
    setFixedSize(units.ToPixelsX(353), units.ToPixelsY(42));

    // In tab order, as the template lists them.
    topLine = MakeCentredText(this, res::IDC_PROGRESS_TOP, units, 7, QStringLiteral("Adding Image :"));
    statusLine = MakeCentredText(this, res::IDC_PROGRESS_STATUS, units, 17, QString());
    progressBar = MakeControl<QProgressBar>(this, res::IDC_PROGRESS_BAR, units, 7, 28, 339, 7);
    progressBar->setTextVisible(false);
    // Has to follow the three controls, since it writes to them; it also turns "Adding Image :"
    // into "Image :" before the window is shown.
    OnInitDialog();
  }

  // A total of 0 would make Qt draw a busy bar instead of a filling one.
  void ResetProgress(std::int32_t total) {
    topLine->setText(QStringLiteral("Image :"));
    statusLine->clear();
    progressBar->setRange(0, total);
    progressBar->setValue(0);
  }

  // Children of the window, deleted with it; the outer class writes to them directly.
  QLabel* topLine = nullptr;
  QProgressBar* progressBar = nullptr;
  QLabel* statusLine = nullptr;

 protected:
  // Enter and Escape reach the dialog as accept and reject: neither ends a build.
  void accept() override { OnOK(); }
  void reject() override { OnCancel(); }
  // Neither does the window manager's close request.
  void closeEvent(QCloseEvent* event) override { event->ignore(); }

 private:
  // A range of 0 to 1 keeps the bar empty until the real total is set.
  void OnInitDialog() { ResetProgress(1); }
  void OnOK() {}
  void OnCancel() {}
};

CAddImageDlg::~CAddImageDlg() { DestroyWindow(); }

void CAddImageDlg::Create(QWidget* owner) {
  // Any earlier window goes first, so a handle has one at most.
  DestroyWindow();
  window_ = new Window(owner);  // the owner deletes it should it go first
}

// Nothing here clears window_: it has to turn null by itself when the window dies, which also
// makes a second call harmless.
void CAddImageDlg::DestroyWindow() { delete window_.data(); }

QDialog* CAddImageDlg::window() const { return window_.data(); }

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

// Gives 0 both at the start of a build and when there is no window.
std::int32_t CAddImageDlg::GetPos() const { return window_ ? window_->progressBar->value() : 0; }

void CAddImageDlg::SetPos(std::int32_t position) {
  if (!window_) return;
  QProgressBar& bar = *window_->progressBar;
  // QProgressBar ignores a value outside its range, so without the clamp 12 of 10 would leave the
  // bar where it was; with it the bar shows 10.
  bar.setValue(std::clamp(position, bar.minimum(), bar.maximum()));
}

}  // namespace ui

#include "ui/dialogs/CSplashWindow.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <chrono>

#include "res/Resources.h"
#include "ui/layout/CenterWindow.h"

namespace ui {

bool CSplashWindow::enabled = false;
CSplashWindow* CSplashWindow::instance = nullptr;

void CSplashWindow::Enable(bool on) { enabled = on; }

bool CSplashWindow::Show(std::uint32_t durationMs, int bitmapId, QWidget* owner) {
  if (!enabled || instance) return false;
  return Show(durationMs, res::LoadBitmap(bitmapId), owner);
}

bool CSplashWindow::Show(std::uint32_t durationMs, const QPixmap& picture, QWidget* owner) {
  if (!enabled || instance || picture.isNull()) return false;

  // The owner, when there is one, takes the window with it should it go first.
  instance = new CSplashWindow(picture, owner);
  CenterWindow(*instance);
  instance->show();
  instance->repaint();  // painted before the caller goes on
  // Not the window's own timer, so that the window may delete itself when it fires.
  QTimer::singleShot(std::chrono::milliseconds(durationMs), Qt::PreciseTimer, instance,
                     [window = instance] { window->OnTimer(); });
  return true;
}

CSplashWindow::CSplashWindow(const QPixmap& picture, QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint), bitmap(picture) {
  setObjectName(QStringLiteral("CSplashWindow"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  // The picture covers the whole window: no background of its own.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFixedSize(bitmap.deviceIndependentSize().toSize());
}

CSplashWindow::~CSplashWindow() {
  if (instance == this) instance = nullptr;
}

void CSplashWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, bitmap);
}

// Only the timer ends the window.
void CSplashWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

void CSplashWindow::OnTimer() {
  const QPointer<QWidget> mainWindow = parentWidget();
  delete this;                            // destroys the window; the destructor clears instance
  if (mainWindow) mainWindow->repaint();  // what the picture covered, without delay
}

}  // namespace ui

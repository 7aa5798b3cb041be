#include "ui/layout/FitToScreen.h"

#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace ui {

namespace {

QSize FrameAround(const QWidget& window) {
  const QSize frame = window.frameGeometry().size() - window.size();
  if (!frame.isEmpty()) return frame;
  // Not framed yet: a title bar and a thin border, as the style draws them.
  const int border = window.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  return {2 * border, window.style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * border};
}

class ScreenFitter : public QObject {
 public:
  explicit ScreenFitter(QWidget& window) : QObject(&window), window_(window) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Show && event->type() != QEvent::Move) return false;
    const QSize frame = window_.frameGeometry().size() - window_.size();
    if (event->type() == QEvent::Show || frame != fittedFrame_) {
      fittedFrame_ = frame;
      FitToScreen(window_);
    }
    return false;
  }

 private:
  QWidget& window_;
  QSize fittedFrame_;
};

}  // namespace

void FitToScreen(QWidget& window) {
  const QScreen* shownOn = window.screen();
  if (!shownOn) return;
  const QRect available = shownOn->availableGeometry();
  // At a fractional scale a frame edge of one device pixel comes out as less than one logical
  // pixel and is rounded away: one logical pixel more keeps the frame on the screen.
  const QSize frame = FrameAround(window) + QSize(1, 1);
  const QSize fits = window.size().boundedTo(available.size() - frame).expandedTo(window.minimumSize());
  if (fits != window.size()) window.resize(fits);
  if (!window.isVisible()) return;
  QRect place = window.frameGeometry();
  place.moveLeft(
      std::clamp(place.left(), available.left(), std::max(available.left(), available.right() - place.width() + 1)));
  place.moveTop(
      std::clamp(place.top(), available.top(), std::max(available.top(), available.bottom() - place.height() + 1)));
  if (place.topLeft() != window.frameGeometry().topLeft()) window.move(place.topLeft());
}

void KeepFittingToScreen(QWidget& window) {
  FitToScreen(window);
  window.installEventFilter(new ScreenFitter(window));  // the window owns it
}

}  // namespace ui

/*
 * Computes a window's position from its owner or screen and moves it there; with no screen at all
 * the window stays put.
 */
#include "ui/layout/CenterWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace ui {

void CenterWindow(QWidget& window) {
  QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
  QScreen* screen = owner ? owner->screen() : window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QRect around = owner && owner->isVisible() && !owner->isMinimized() ? owner->frameGeometry() : area;

  // The frame is known only once the window is on the screen.
  const QSize size = window.isVisible() ? window.frameGeometry().size() : window.size();
  int x = around.x() + (around.width() - size.width()) / 2;
  int y = around.y() + (around.height() - size.height()) / 2;
  // The upper limit is applied first and the area's own edge last, so a window larger than the
  // area keeps its top left corner visible. In an area from 0 to 1000, a 300 wide window wanted at
  // 800 goes to 700.
  x = std::max(area.x(), std::min(x, area.x() + area.width() - size.width()));
  y = std::max(area.y(), std::min(y, area.y() + area.height() - size.height()));
  window.move(x, y);
}

}  // namespace ui

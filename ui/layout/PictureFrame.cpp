/*
 * Cuts a picture to its label's size and fills the rest of the label with the picture's corner
 * colour.
 */
#include "ui/layout/PictureFrame.h"

#include <QLabel>
#include <QPalette>
#include <QRect>

namespace ui {

QPixmap CentredCut(const QPixmap& picture, const QSize& frame) {
  const QSize kept = picture.size().boundedTo(frame);
  // A 300x100 picture in a 240x160 frame keeps 240x100, cut from (30, 0).
  return picture.copy(
      QRect(QPoint((picture.width() - kept.width()) / 2, (picture.height() - kept.height()) / 2), kept));
}

void ShowCentredPicture(QLabel& frame, const QPixmap& picture) {
  if (picture.isNull()) return;
  frame.setPixmap(CentredCut(picture, frame.contentsRect().size()));
  QPalette backdrop = frame.palette();
  backdrop.setColor(QPalette::Window, picture.toImage().pixelColor(0, 0));
  frame.setPalette(backdrop);
  frame.setAutoFillBackground(true);
}

}  // namespace ui

#include "CPreviewFrame.h"

#include <QPainter>

CPreviewFrame::CPreviewFrame(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
}

void CPreviewFrame::ShowBlank() {
  blank_ = true;
  image_ = QImage();
  placement_ = QRect();
  update();
}

void CPreviewFrame::ShowPicture(QImage image, QRect placement) {
  blank_ = false;
  image_ = std::move(image);
  placement_ = placement;
  update();
}

void CPreviewFrame::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QRect area = contentsRect();
  painter.fillRect(area, blank_ ? Qt::white : Qt::black);
  if (!blank_ && !image_.isNull()) painter.drawImage(placement_.topLeft() + area.topLeft(), image_);
}

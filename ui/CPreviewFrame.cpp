/*
 * Keeps one picture and its place for paintEvent to draw, on black, or on plain white when there
 * is none. ShowPrepared gets the picture, scales it to the area and passes it to ShowPicture, or
 * calls ShowBlank.
 */
#include "CPreviewFrame.h"

#include <QPainter>

#include "BitmapImage.h"
#include "picturelist/SelectionPreview.h"

CPreviewFrame::CPreviewFrame(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
}

void CPreviewFrame::ShowBlank() {
  shownKey_ = 0;
  blank_ = true;
  image_ = QImage();
  placement_ = QRect();
  update();
}

void CPreviewFrame::ShowPrepared(std::uint64_t key, const std::function<album::FreeImageBitmap()>& prepare) {
  const QSize area = AreaSize();
  // Key 0 never matches, so such a picture is prepared each time.
  if (key != 0 && key == shownKey_ && area == shownArea_) return;
  const album::FreeImageBitmap prepared = prepare();
  if (!prepared) {
    ShowBlank();
  } else {
    const picturelist::ScaledPreview scaled = picturelist::ScalePreview(prepared.get(), area.width(), area.height());
    const picturelist::PreviewPlacement& at = scaled.placement;
    ShowPicture(scaled.bitmap ? ui::ToImage(scaled.bitmap.get()) : QImage(), QRect(at.x, at.y, at.width, at.height));
  }
  // Set after both branches because ShowBlank zeroes the key; a key that gave no picture is thus
  // remembered too.
  shownKey_ = key;
  shownArea_ = area;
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
  // Placement counts from inside the border: with its 1 pixel, (10, 5) is drawn at (11, 6).
  if (!blank_ && !image_.isNull()) painter.drawImage(placement_.topLeft() + area.topLeft(), image_);
}

#include "ui/window/CPreviewFrame.h"

#include <QPainter>
#include <algorithm>

#include "picturelist/SelectionPreview.h"
#include "ui/window/UnlitScreen.h"

namespace ui {

namespace {

// The line around a handheld screen, so that its edge shows even where the picture's own
// borders are black like the area.
const QColor kScreenEdge(128, 128, 128);

QRect ScreenPlacement(QSize screen, QSize area) {
  // Room is kept for the edge line on each side.
  const int scale =
      std::min((area.width() - 2) / std::max(1, screen.width()), (area.height() - 2) / std::max(1, screen.height()));
  if (scale < 1) {
    const picturelist::PreviewPlacement at =
        picturelist::ComputePreviewPlacement(screen.width(), screen.height(), area.width(), area.height());
    return QRect(at.x, at.y, at.width, at.height);
  }
  const QSize size = screen * scale;
  return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

}  // namespace

CPreviewFrame::CPreviewFrame(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
}

void CPreviewFrame::ShowBlank() {
  Show(QImage(), QRect(), false, QString());
  blank_ = true;
}

void CPreviewFrame::ShowPicture(QImage image, QRect placement, std::uint64_t key) {
  Show(std::move(image), placement, false, QString());
  shownKey_ = key;
  shownArea_ = AreaSize();
}

void CPreviewFrame::ShowScreen(QImage screen, std::uint64_t key) {
  Show(std::move(screen), QRect(), true, QString());
  shownKey_ = key;
}

void CPreviewFrame::SetUnlit(bool unlit) {
  if (unlit_ == unlit) return;
  unlit_ = unlit;
  scaledScreen_ = QImage();
  update();
}

void CPreviewFrame::MarkBusy(QString text) {
  busy_ = std::move(text);
  update();
}

void CPreviewFrame::ShowNotice(QString text) { Show(QImage(), QRect(), false, std::move(text)); }

void CPreviewFrame::Show(QImage image, QRect placement, bool screen, QString notice) {
  shownKey_ = 0;  // ShowPicture names what it shows afterwards
  blank_ = false;
  image_ = std::move(image);
  placement_ = placement;
  screen_ = screen;
  scaledScreen_ = QImage();
  notice_ = std::move(notice);
  busy_.clear();
  update();
}

QRect CPreviewFrame::Placement() const {
  return screen_ && !image_.isNull() ? ScreenPlacement(image_.size(), AreaSize()) : placement_;
}

void CPreviewFrame::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QRect area = contentsRect();
  // Blank: the colour of an empty field in the palette, white unless the desktop is dark.
  painter.fillRect(area, blank_ ? palette().color(QPalette::Base) : QColor(Qt::black));
  if (blank_) return;
  if (!notice_.isEmpty()) {
    painter.setPen(Qt::white);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, notice_);
  }
  if (image_.isNull()) return;
  if (screen_) {
    // Scaled without smoothing: each pixel of the screen becomes a block of its colour.
    const QRect place = Placement();
    if (scaledScreen_.size() != place.size())
      scaledScreen_ = (unlit_ ? AsOnUnlitScreen(image_) : image_)
                          .scaled(place.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    painter.drawImage(place.topLeft() + area.topLeft(), scaledScreen_);
    painter.setPen(kScreenEdge);
    painter.drawRect(place.translated(area.topLeft()).adjusted(-1, -1, 0, 0));
  } else {
    painter.drawImage(placement_.topLeft() + area.topLeft(), image_);
  }
  if (!busy_.isEmpty()) {
    // Over the picture's corner, readable on any picture.
    const QRect box = painter.fontMetrics().boundingRect(busy_).adjusted(-4, -2, 4, 2);
    const QRect place = box.translated(area.topLeft() - box.topLeft() + QPoint(4, 4));
    painter.fillRect(place, QColor(0, 0, 0, 180));
    painter.setPen(Qt::white);
    painter.drawText(place, Qt::AlignCenter, busy_);
  }
}

}  // namespace ui

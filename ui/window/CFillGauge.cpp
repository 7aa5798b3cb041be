#include "ui/window/CFillGauge.h"

#include <QPainter>
#include <algorithm>

#include "picturelist/FillStatus.h"

namespace ui {

namespace {

QColor FromColorRef(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace

CFillGauge::CFillGauge(QWidget* parent) : QProgressBar(parent) { setTextVisible(false); }

void CFillGauge::ShowFill(const picturelist::FillStatus& status, std::int32_t capacity) {
  statusColour_ = FromColorRef(status.colour);
  const int top = std::max(0, capacity);
  setRange(0, top);
  setValue(std::clamp(status.position, 0, top));  // the gauge stops at its ends
  update();
}

QRect CFillGauge::FilledRect() const {
  const QRect inside = rect().adjusted(1, 1, -1, -1);
  const qint64 span = static_cast<qint64>(maximum()) - minimum();
  if (span <= 0 || value() <= minimum()) return {};
  const auto width = static_cast<int>(inside.width() * (static_cast<qint64>(value()) - minimum()) / span);
  return QRect(inside.left(), inside.top(), std::max(width, 1), inside.height());  // a first picture shows
}

void CFillGauge::paintEvent(QPaintEvent*) {
  // Drawn here rather than by the style: styles paint the bar in the highlight colour, and some
  // fill the whole groove, so an empty gauge could look full.
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  painter.fillRect(FilledRect(), statusColour_);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace ui

#include "CFillGauge.h"

#include <algorithm>

#include "picturelist/FillStatus.h"

namespace {

constexpr int kGaugeBarDarkness = 160;  // percent, as QColor::darker takes it

QColor FromColorRef(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace

CFillGauge::CFillGauge(QWidget* parent) : QProgressBar(parent) { setTextVisible(false); }

void CFillGauge::ShowFill(const picturelist::FillStatus& status, std::int32_t capacity) {
  statusColour_ = FromColorRef(status.colour);
  // The gauge's background shows how full the cartridge is; the bar takes a darker shade of
  // the same colour, or an over-full list (a full bar) would hide its red.
  QPalette colours = palette();
  colours.setColor(QPalette::Base, statusColour_);
  colours.setColor(QPalette::Highlight, statusColour_.darker(kGaugeBarDarkness));
  setPalette(colours);
  const int top = std::max(0, capacity);
  setRange(0, top);
  setValue(std::clamp(status.position, 0, top));  // the gauge stops at its ends
}

/*
 * Derives two base measures from a font and scales dialog units by them, in quarters across and
 * eighths down.
 */
#include "ui/layout/DialogUnits.h"

#include <QFontMetrics>

namespace ui {

QFont DialogFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // The average width of the 52 letters, rounded, and the full character height.
  const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Halving comes last to round to nearest: 340 pixels give 13, then 14 / 2 = 7.
  baseX_ = (letters / 26 + 1) / 2;
  baseY_ = metrics.height();
}

// Adding half the divisor rounds: 7 units at base 6 give 44 / 4 = 11.
int DialogUnits::ToPixelsX(int units) const { return (units * baseX_ + 2) / 4; }
int DialogUnits::ToPixelsY(int units) const { return (units * baseY_ + 4) / 8; }

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
  return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(width), ToPixelsY(height));
}

}  // namespace ui

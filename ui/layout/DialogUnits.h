// Dialog templates are laid out in dialog units; these turn them into pixels with the
// dialogs' font, the way the templates were designed to be read.
#pragma once

#include <QFont>
#include <QRect>

namespace ui {

// The font every dialog uses: a sans-serif face at 8 points.
QFont DialogFont();

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font = DialogFont());

  int ToPixelsX(int units) const;
  int ToPixelsY(int units) const;
  QRect ToPixels(int x, int y, int width, int height) const;

  int baseX() const { return baseX_; }  // average character width in pixels
  int baseY() const { return baseY_; }  // character height in pixels

 private:
  int baseX_;
  int baseY_;
};

}  // namespace ui

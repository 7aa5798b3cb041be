/*
 * Wraps a FreeImage bitmap's pixels in a QImage without copying, then returns a deep copy.
 */
#include "BitmapImage.h"

namespace ui {

QImage ToImage(FIBITMAP* bitmap) {
  const QImage view(FreeImage_GetBits(bitmap), static_cast<int>(FreeImage_GetWidth(bitmap)),
                    static_cast<int>(FreeImage_GetHeight(bitmap)), static_cast<qsizetype>(FreeImage_GetPitch(bitmap)),
                    QImage::Format_RGB32);
  // The view only borrows the pixels; the copy stays valid after the bitmap is freed.
  return view.copy();
}

}  // namespace ui

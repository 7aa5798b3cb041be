/*
 * Turns FreeImage bitmaps into QImages that own their pixels, making them 32-bit and top row first
 * where needed.
 */
#include "ui/window/BitmapImage.h"

#include "album/base/FreeImageBitmap.h"

namespace ui {

QImage ToImage(FIBITMAP* bitmap) {
  const QImage view(FreeImage_GetBits(bitmap), static_cast<int>(FreeImage_GetWidth(bitmap)),
                    static_cast<int>(FreeImage_GetHeight(bitmap)), static_cast<qsizetype>(FreeImage_GetPitch(bitmap)),
                    QImage::Format_RGB32);
  // The view only borrows FreeImage's pixels; without this copy the image would dangle once the
  // bitmap is unloaded.
  return view.copy();
}

QImage ImageOfBitmap(FIBITMAP* bitmap) {
  const album::FreeImageBitmap colours(FreeImage_ConvertTo32Bits(bitmap));
  if (!colours || !FreeImage_FlipVertical(colours.get())) return {};  // top row first
  return ToImage(colours.get());
}

}  // namespace ui

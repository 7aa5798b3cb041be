// FreeImage bitmaps handed to Qt.
#pragma once

#include <FreeImage.h>

#include <QImage>

namespace ui {

// A 32-bit bitmap whose first row in memory is the top row, as a QImage of its own.
QImage ToImage(FIBITMAP* bitmap);

// Any bitmap, bottom row first as FreeImage keeps it, as a 32-bit QImage; null when it cannot
// be converted.
QImage ImageOfBitmap(FIBITMAP* bitmap);

}  // namespace ui

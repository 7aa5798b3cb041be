// FreeImage bitmaps handed to Qt.
#pragma once

#include <FreeImage.h>

#include <QImage>

namespace ui {

// A 32-bit bitmap whose first row in memory is the top row, as a QImage of its own.
QImage ToImage(FIBITMAP* bitmap);

}  // namespace ui

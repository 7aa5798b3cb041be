// The product's resources by id: bitmaps, icons and strings, compiled into the program.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace res {

// Bitmap 131, 140, 142-146; a null pixmap when there is no such bitmap.
QPixmap LoadBitmap(int id);
// Icon group 128 (48, 32 and 16 pixel images); a null icon when there is none.
QIcon LoadIcon(int id);
// String 101; empty when there is no such string.
QString LoadString(int id);

}  // namespace res

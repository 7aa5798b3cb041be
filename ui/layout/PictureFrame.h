// A centre-image picture frame keeps its size and shows its picture centred, cut where the
// picture is larger than the frame.
#pragma once

#include <QPixmap>
#include <QSize>

class QLabel;

namespace ui {

// The middle of `picture`, no larger than `frame`.
QPixmap CentredCut(const QPixmap& picture, const QSize& frame);

// Shows `picture` in the frame, centred and cut to it; where the frame is larger than the
// picture, the picture's own backdrop (its top-left colour) continues. A null picture leaves
// the frame as it is.
void ShowCentredPicture(QLabel& frame, const QPixmap& picture);

}  // namespace ui

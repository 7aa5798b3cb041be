// How a picture looks on the original handheld's unlit (reflective) screen, which is far
// darker and less saturated than a backlit screen or an emulator's plain output.
#pragma once

#include <QImage>

namespace ui {

// The screen (any format; 240x160 as the record is) with each colour as the unlit screen shows
// it, in sRGB for a monitor.
QImage AsOnUnlitScreen(const QImage& screen);

}  // namespace ui

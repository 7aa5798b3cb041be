// Placing a new window where the person looks: over its owner, or in the middle of the screen.
#pragma once

class QWidget;

namespace ui {

// Centres a top-level window over its owner (its parent widget's window) when the owner is
// visible and not minimised, otherwise on the available area of the owner's screen; a window
// that would then stick out of that area is moved back inside it.
void CenterWindow(QWidget& window);

}  // namespace ui

// Keeping a window within the screen it stands on.
#pragma once

class QWidget;

namespace ui {

// Shrinks the window, frame included, to the screen's available area where that is smaller
// (never below its minimum size), and once it is shown moves it inside that area. Before the
// window manager has framed it, room is left for a title bar.
void FitToScreen(QWidget& window);

// Fits the window now, and again whenever it is shown or its frame changes (the window
// manager frames a window only after it is shown).
void KeepFittingToScreen(QWidget& window);

}  // namespace ui

#include "ui/dialogs/BuildProgressTemplate.h"

#include <array>

#include "res/ResourceIds.h"

namespace ui {

namespace {

using K = ControlKind;

// A title bar only: no system menu, so nothing to close the window with.
constexpr Qt::WindowFlags kWindowStyle = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// The lines do not wrap: a long path stays on its one line, centred.
// Cancel, under the bar, stops the build without ending the main window.
constexpr std::array<DialogControl, 4> kControls = {{
    {res::IDC_PROGRESS_TOP, K::StaticText, "Adding Image :", 7, 7, 339, 9, kStaticCentre},
    {res::IDC_PROGRESS_STATUS, K::StaticText, "", 7, 17, 339, 9, kStaticCentre},
    {res::IDC_PROGRESS_BAR, K::ProgressBar, "", 7, 28, 339, 7},
    {res::IDCANCEL, K::PushButton, "Cancel", 151, 40, 50, 14},
}};

}  // namespace

const DialogTemplate& BuildProgressTemplate() {
  static const DialogTemplate dialogTemplate{res::IDD_ADDIMAGE, "Adding Image", 353, 60, kWindowStyle, kControls};
  return dialogTemplate;
}

}  // namespace ui

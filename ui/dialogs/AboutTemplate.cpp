/*
 * Lays out the About box as data: a constant table of controls, and a function that wraps it with
 * the dialog's id, title, size and style. Version, licence and project address are macros joined
 * or copied in at compile time, so changing them means rebuilding.
 */
#include "ui/dialogs/AboutTemplate.h"

#include <array>

#include "album/base/ProjectInfo.h"
#include "res/ResourceIds.h"
#include "ui/ProjectAddresses.h"

namespace ui {

namespace {

using K = ControlKind;

// Numbers after the text are left, top, width and height. Rows keep a margin of 7 inside the 235
// by 134 box: 7 + 221 = 228 across, and 94 + 33 = 127 down for the last row. A new row needs the
// array's count raised.
constexpr std::array<DialogControl, 11> kControls = {{
    {kNoControlId, K::Icon, "", 11, 17, 21, 20, 0, res::IDR_MAINFRAME},
    {kNoControlId, K::StaticText, "Zelvik Album Builder Version " ZELVIK_VERSION, 40, 10, 119, 8, kStaticNoPrefix},
    {kNoControlId, K::StaticText, "© 2026 the Zelvik authors", 40, 25, 84, 8},
    {res::IDOK, K::PushButton, "OK", 178, 7, 50, 16, kDefaultButton},
    {res::IDC_PROJECT_LINK, K::HyperLink, kProjectAddress, 68, 57, 99, 11, kStaticCentre},
    {kNoControlId, K::StaticText, "GBA Viewer and Zelvik Album Builder can be found here", 7, 47, 221, 8,
     kStaticCentre},
    {kNoControlId, K::StaticText, "Art: Zelvik team", 40, 34, 56, 8},
    // Beside the credits, in the room the OK button leaves.
    {kNoControlId, K::StaticText, "Released under the " ZELVIK_LICENCE, 100, 34, 128, 8},
    {kNoControlId, K::StaticText, "This software uses the FreeImage open source image library.\nSee ", 7, 68, 221, 15,
     kStaticCentre},
    {res::IDC_LIBRARY_LINK, K::HyperLink, kFreeImageAddress, 7, 85, 221, 9, kStaticCentre},
    {kNoControlId, K::StaticText,
     "for details. FreeImage is used under the FreeImage\n"
     "Public License (FIPL), version 1.0. It is not\n"
     "part of this program: it is linked dynamically\n"
     "from the system's own FreeImage library.",
     7, 94, 221, 33, kStaticCentre},
}};

}  // namespace

const DialogTemplate& AboutTemplate() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const DialogTemplate dialogTemplate{
      res::IDD_ABOUTBOX, "About Zelvik Album Builder", 235, 134, kModalDialogStyle, kControls};
  return dialogTemplate;
}

}  // namespace ui

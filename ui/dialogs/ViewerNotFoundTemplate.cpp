#include "ui/dialogs/ViewerNotFoundTemplate.h"

#include <array>

#include "res/ResourceIds.h"
#include "ui/ProjectAddresses.h"

namespace ui {

namespace {

using K = ControlKind;

constexpr std::array<DialogControl, 6> kControls = {{
    {res::IDOK, K::PushButton, "OK", 162, 57, 50, 14, kDefaultButton},
    // Added: a viewer kept elsewhere is pointed at, and the window starts with it.
    {res::IDC_CHOOSE_VIEWER, K::PushButton, "Choose Viewer...", 216, 57, 63, 14},
    {kNoControlId, K::StaticText, "File not found : viewer.bin\n\nGo to", 100, 7, 179, 24, kStaticCentre},
    {res::IDC_VIEWER_LINK, K::HyperLink, kProjectAddress, 100, 32, 179, 10, kStaticCentre},
    {kNoControlId, K::StaticText, "to download it", 100, 45, 179, 8, kStaticCentre},
    // Empty here; the dialog puts its picture in it.
    {res::IDC_VIEWER_PICTURE, K::PictureFrame, "", 7, 7, 90, 64, kCentreImage | kBorder},
}};

}  // namespace

const DialogTemplate& ViewerNotFoundTemplate() {
  static const DialogTemplate dialogTemplate{
      res::IDD_VIEWERNOTFOUND, "GBA Viewer not Found !!", 286, 78, kModalDialogStyle, kControls};
  return dialogTemplate;
}

}  // namespace ui

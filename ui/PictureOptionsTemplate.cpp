/*
 * Lays out the picture options dialog as constant data, in dialog units, for BuildDialog to turn
 * into widgets.
 */
#include "PictureOptionsTemplate.h"

#include <array>

#include "res/ResourceIds.h"

namespace ui {

namespace {

using K = ControlKind;

// Rows keep a margin of 7 units: the widest end at 229 (46 + 183, 7 + 222, 179 + 50) of 236, and
// the buttons at 108 (94 + 14) of 115. The array size must follow the number of rows, as a size
// too large would add blank controls.
constexpr std::array<DialogControl, 11> kControls = {{
    {kNoControlId, K::StaticText, "Shape:", 7, 9, 36, 8},
    {res::IDC_SHAPE, K::ComboBox, "", 46, 7, 183, 60},
    {kNoControlId, K::StaticText, "Colors:", 7, 27, 36, 8},
    {res::IDC_COLOUR, K::ComboBox, "", 46, 25, 183, 40},
    {res::IDC_DITHER, K::CheckBox, "Dither to smooth color bands, strength", 7, 45, 150, 10},
    // A number box; the dialog makes it.
    {res::IDC_DITHER_STRENGTH, K::Edit, "", 163, 43, 46, 13},
    {res::IDC_BRIGHTEN, K::CheckBox, "Brighten for the original handheld's unlit screen", 7, 61, 222, 10},
    {res::IDC_COLOUR_MANAGED, K::CheckBox, "Colors by the picture's color profile (Adobe RGB, P3)", 7, 75, 222, 10},
    {res::IDC_BEST, K::PushButton, "Best", 7, 94, 50, 14},
    {res::IDOK, K::PushButton, "OK", 125, 94, 50, 14, kDefaultButton},
    {res::IDCANCEL, K::PushButton, "Cancel", 179, 94, 50, 14},
}};

}  // namespace

// The template only views kControls, which lives as long as the program, so the reference stays
// valid.
const DialogTemplate& PictureOptionsTemplate() {
  static const DialogTemplate dialogTemplate{res::IDD_PICTUREOPTIONS, "Picture Options", 236, 115, kModalDialogStyle,
                                              kControls};
  return dialogTemplate;
}

}  // namespace ui

/*
 * Keeps the picture options dialog as constant data: a table of controls in dialog units, and a
 * function that hands out one shared template built around it. No widget is made here.
 */
#include "ui/dialogs/PictureOptionsTemplate.h"

#include <array>

#include "res/ResourceIds.h"

namespace ui {

namespace {

using K = ControlKind;

// The size must match the rows: a sixteenth row would not compile, and a missing one would leave a
// last entry with id 0 and null text.
constexpr std::array<DialogControl, 15> kControls = {{
    {kNoControlId, K::StaticText, "These options apply to every picture of the album.", 7, 7, 222, 8},
    {kNoControlId, K::StaticText, "Shape:", 7, 23, 36, 8},
    {res::IDC_SHAPE, K::ComboBox, "", 46, 21, 183, 60},
    // What the chosen shape does; the dialog fills it in.
    {res::IDC_SHAPE_EXPLAINED, K::StaticText, "", 46, 36, 183, 16, kStaticWordWrap},
    {kNoControlId, K::StaticText, "Colors:", 7, 57, 36, 8},
    {res::IDC_COLOUR, K::ComboBox, "", 46, 55, 183, 40},
    {res::IDC_COLOUR_EXPLAINED, K::StaticText, "", 46, 70, 183, 16, kStaticWordWrap},
    {res::IDC_DITHER, K::CheckBox, "Dither to smooth color bands, strength", 7, 91, 150, 10},
    // A number box; the dialog makes it.
    {res::IDC_DITHER_STRENGTH, K::Edit, "", 163, 89, 46, 13},
    {res::IDC_BRIGHTEN, K::CheckBox, "Brighten for the original handheld's unlit screen", 7, 107, 222, 10},
    {res::IDC_COLOUR_MANAGED, K::CheckBox, "Colors by the picture's color profile (Adobe RGB, P3)", 7, 121, 222, 10},
    {res::IDC_BEST, K::PushButton, "Best", 7, 140, 50, 14},
    {res::IDC_SHOW_BEFORE, K::PushButton, "Before", 61, 140, 50, 14},
    {res::IDOK, K::PushButton, "OK", 125, 140, 50, 14, kDefaultButton},
    {res::IDCANCEL, K::PushButton, "Cancel", 179, 140, 50, 14},
}};

}  // namespace

const DialogTemplate& PictureOptionsTemplate() {
  // Cancel ends at 179 + 50 = 229 and 140 + 14 = 154, so 236 by 161 leaves a margin of 7. The
  // template only refers to kControls, which lives as long as the program.
  static const DialogTemplate dialogTemplate{res::IDD_PICTUREOPTIONS, "Picture Options", 236, 161,
                                             kModalDialogStyle,       kControls};
  return dialogTemplate;
}

}  // namespace ui

/*
 * Builds the picture options dialog from its template and translates between a ConversionSettings
 * value and the widgets. ShowSettings writes a value into the controls and Settings reads one
 * back, so the controls hold the only copy while the dialog is open. The boxes must be filled
 * before ShowSettings runs, since it picks entries by the enum value stored with them. Dithering
 * is one number in the settings but two controls here: 0 is an unticked box, 1 to 100 a ticked one
 * with that strength.
 */
#include "PictureOptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <array>
#include <utility>

#include "PictureOptionsTemplate.h"
#include "res/ResourceIds.h"

namespace ui {

namespace {

// The choices in the order the boxes list them.
constexpr std::array<std::pair<album::PictureShape, const char*>, 3> kShapes = {{
    {album::PictureShape::Classic, "as classic (crop tall pictures, stretch wide ones)"},
    {album::PictureShape::Fill, "fill the screen (crop, never stretch)"},
    {album::PictureShape::Fit, "fit whole picture (black borders)"},
}};
constexpr std::array<std::pair<album::ColourRule, const char*>, 2> kColours = {{
    {album::ColourRule::Truncate, "as classic (cut to the screen's colors)"},
    {album::ColourRule::Nearest, "nearest screen colors"},
}};

// Stores each enum value as the entry's data, so the order of a table can change without changing
// what Settings returns.
template <typename Table>
void Fill(QComboBox& combo, const Table& table) {
  combo.setEditable(false);  // a choice, not a text
  for (const auto& [value, text] : table) combo.addItem(QString::fromUtf8(text), static_cast<int>(value));
}

// findData gives -1 for a value the box doesn't list; max turns that into 0, the first entry of
// the table.
template <typename Value>
void Choose(QComboBox& combo, Value value) {
  combo.setCurrentIndex(std::max(0, combo.findData(static_cast<int>(value))));
}

}  // namespace

PictureOptionsDialog::PictureOptionsDialog(const album::ConversionSettings& settings, QWidget* parent)
    : QDialog(parent) {
  // The template lists the strength as a plain edit field; the factory puts a number box in its
  // place and leaves the other controls to BuildDialog. The range starts at 1 because 0 means no
  // dithering, which the check box expresses.
  BuildDialog(*this, PictureOptionsTemplate(), [](const DialogControl& control, QWidget& owner) -> QWidget* {
    if (control.id != res::IDC_DITHER_STRENGTH) return nullptr;
    auto* strength = new QSpinBox(&owner);
    strength->setRange(1, 100);
    strength->setSuffix(QStringLiteral(" %"));
    return strength;
  });
  setObjectName(QStringLiteral("PictureOptionsDialog"));
  // These ids must be in the template with kinds that cast to these classes: FindControl gives
  // null otherwise, and the pointers are used unchecked.
  shapeCombo = FindControl<QComboBox>(*this, res::IDC_SHAPE);
  colourCombo = FindControl<QComboBox>(*this, res::IDC_COLOUR);
  ditherCheck = FindControl<QCheckBox>(*this, res::IDC_DITHER);
  ditherStrength = FindControl<QSpinBox>(*this, res::IDC_DITHER_STRENGTH);
  brightenCheck = FindControl<QCheckBox>(*this, res::IDC_BRIGHTEN);
  colourManagedCheck = FindControl<QCheckBox>(*this, res::IDC_COLOUR_MANAGED);
  colourManagedCheck->setToolTip(
      QStringLiteral("JPEG, PNG, TIFF and WebP pictures in another color space are brought to sRGB first; "
                     "HEIC, AVIF and JPEG XL pictures always are"));
  Fill(*shapeCombo, kShapes);
  Fill(*colourCombo, kColours);

  auto* best = FindControl<QPushButton>(*this, res::IDC_BEST);
  best->setToolTip(QStringLiteral("Fill the screen, nearest screen colors, dither at %1 %, colors by profile")
                       .arg(album::kDefaultDitherPercent));
  // The preset is applied to what the controls show at the click, not to the settings the dialog
  // was opened with.
  connect(best, &QPushButton::clicked, this, [this] { ShowSettings(Settings().WithBestPicture()); });
  connect(ditherCheck, &QCheckBox::toggled, this, &PictureOptionsDialog::OnDitherToggled);
  connect(FindControl<QPushButton>(*this, res::IDOK), &QPushButton::clicked, this, &QDialog::accept);
  // Cancel doesn't put the controls back, so a caller must look at the dialog's result before
  // using Settings().
  connect(FindControl<QPushButton>(*this, res::IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);

  ShowSettings(settings);
  shapeCombo->setFocus();
}

void PictureOptionsDialog::ShowSettings(const album::ConversionSettings& settings) {
  Choose(*shapeCombo, settings.shape);
  Choose(*colourCombo, settings.colour);
  // Turned off, the box keeps the strength it will have when turned on again.
  const bool dither = settings.ditherPercent > 0;
  ditherStrength->setValue(dither ? settings.ditherPercent : album::kDefaultDitherPercent);
  ditherCheck->setChecked(dither);
  brightenCheck->setChecked(settings.brighten);
  colourManagedCheck->setChecked(settings.colourManaged);
  // setChecked sends toggled only when the state changes. Opening with dithering off leaves the
  // box unticked as it was, so without this call the strength would stay enabled.
  OnDitherToggled();
}

album::ConversionSettings PictureOptionsDialog::Settings() const {
  album::ConversionSettings settings;
  settings.shape = static_cast<album::PictureShape>(shapeCombo->currentData().toInt());
  settings.colour = static_cast<album::ColourRule>(colourCombo->currentData().toInt());
  // The strength still shown beside an unticked box is ignored: 40 with the box off gives 0.
  settings.ditherPercent = ditherCheck->isChecked() ? ditherStrength->value() : 0;
  settings.brighten = brightenCheck->isChecked();
  settings.colourManaged = colourManagedCheck->isChecked();
  return settings;
}

void PictureOptionsDialog::OnDitherToggled() { ditherStrength->setEnabled(ditherCheck->isChecked()); }

}  // namespace ui

/*
 * Translates between a ConversionSettings value and the dialog's controls: ShowControls writes
 * them, Settings reads them back. A change in a control leads to OnChanged, which renews the
 * explanations and emits settingsChanged if the result differs from announced_, the value last
 * sent out. The "before" button sends opened_ instead and leaves the controls alone, so releasing
 * it can announce the current choices again. In the constructor the boxes are filled and the
 * labels found before signals are connected, because OnChanged uses them all.
 */
#include "ui/dialogs/CPictureOptionsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>
#include <array>
#include <utility>

#include "res/ResourceIds.h"
#include "ui/dialogs/PictureOptionsTemplate.h"

namespace ui {

namespace {

// The choices in the order the boxes list them: the box's text (short enough for the box; the
// words under it say the rest), then what it does in plain words.
struct Choice {
  // The enum value, kept as the item's data. Lookups go by it and not by position, so the rows can
  // be reordered freely.
  int value;
  const char* text;
  const char* explained;
};
constexpr std::array<Choice, 3> kShapes = {{
    {static_cast<int>(album::PictureShape::Classic), "classic (tall cropped, wide stretched)",
     "The picture is made as wide as the screen; a tall one loses its top and bottom, a wide one is squeezed to fit."},
    {static_cast<int>(album::PictureShape::Fill), "fill the screen (crop, never stretch)",
     "The picture covers the whole screen; what sticks out is cut off. Nothing is stretched."},
    {static_cast<int>(album::PictureShape::Fit), "fit whole picture (black borders)",
     "All of the picture shows, never stretched; the screen around it stays black."},
}};
constexpr std::array<Choice, 2> kColours = {{
    {static_cast<int>(album::ColourRule::Truncate), "classic (cut to screen colors)",
     "Each color is cut down to a screen color below it, as the classic conversion does: a little darker."},
    {static_cast<int>(album::ColourRule::Nearest), "nearest screen colors",
     "Each color becomes the screen color closest to it."},
}};

// Adding the first item to an empty box makes it current and emits currentIndexChanged, so this
// has to run before that signal is connected.
template <typename Table>
void Fill(QComboBox& combo, const Table& table) {
  combo.setEditable(false);  // a choice, not a text
  for (const Choice& choice : table) combo.addItem(QString::fromUtf8(choice.text), choice.value);
}

// What the box's current choice does.
template <typename Table>
QString Explained(const QComboBox& combo, const Table& table) {
  for (const Choice& choice : table)
    if (choice.value == combo.currentData().toInt()) return QString::fromUtf8(choice.explained);
  // No row matches: the explanation is left empty.
  return {};
}

template <typename Value>
void Choose(QComboBox& combo, Value value) {
  // findData gives -1 for a value that is not in the list; the first choice is then shown instead
  // of an empty box.
  combo.setCurrentIndex(std::max(0, combo.findData(static_cast<int>(value))));
}

}  // namespace

CPictureOptionsDlg::CPictureOptionsDlg(const album::ConversionSettings& settings, QWidget* parent) : QDialog(parent) {
  BuildDialog(*this, PictureOptionsTemplate(), [](const DialogControl& control, QWidget& owner) -> QWidget* {
    if (control.id != res::IDC_DITHER_STRENGTH) return nullptr;
    auto* strength = new QSpinBox(&owner);
    // Starts at 1 because a strength of 0 means "off" in the settings, and the check box stands
    // for that.
    strength->setRange(1, 100);
    strength->setSuffix(QStringLiteral(" %"));
    return strength;
  });
  setObjectName(QStringLiteral("CPictureOptionsDlg"));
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

  // Kept unchanged while the dialog lives: it is what the "before" button announces.
  opened_ = settings;
  beforeButton = FindControl<QPushButton>(*this, res::IDC_SHOW_BEFORE);
  beforeButton->setCheckable(true);
  beforeButton->setToolTip(QStringLiteral("Show the picture as the options were when this dialog opened"));
  connect(beforeButton, &QPushButton::toggled, this, &CPictureOptionsDlg::OnBeforeToggled);
  auto* best = FindControl<QPushButton>(*this, res::IDC_BEST);
  best->setToolTip(QStringLiteral("Fill the screen, nearest screen colors, dither at %1 %, colors by profile")
                       .arg(album::kDefaultDitherPercent));
  // The preset is applied to what the controls show now, not to the settings the dialog opened
  // with.
  connect(best, &QPushButton::clicked, this, [this] { ShowSettings(Settings().WithBestPicture()); });
  ditherCheck->setToolTip(QStringLiteral(
      "Mixes neighbouring screen colors in a fine pattern, so that smooth skies and shadows show no steps"));
  brightenCheck->setToolTip(QStringLiteral(
      "The original handheld's screen has no light of its own and shows pictures darker: this lifts them"));
  shapeExplained = FindControl<QLabel>(*this, res::IDC_SHAPE_EXPLAINED);
  colourExplained = FindControl<QLabel>(*this, res::IDC_COLOUR_EXPLAINED);

  connect(ditherCheck, &QCheckBox::toggled, this, &CPictureOptionsDlg::OnDitherToggled);
  // Every change is announced, so that the window can show its effect at once.
  connect(shapeCombo, &QComboBox::currentIndexChanged, this, &CPictureOptionsDlg::OnChanged);
  connect(colourCombo, &QComboBox::currentIndexChanged, this, &CPictureOptionsDlg::OnChanged);
  connect(ditherCheck, &QCheckBox::toggled, this, &CPictureOptionsDlg::OnChanged);
  connect(ditherStrength, &QSpinBox::valueChanged, this, &CPictureOptionsDlg::OnChanged);
  connect(brightenCheck, &QCheckBox::toggled, this, &CPictureOptionsDlg::OnChanged);
  connect(colourManagedCheck, &QCheckBox::toggled, this, &CPictureOptionsDlg::OnChanged);
  connect(FindControl<QPushButton>(*this, res::IDOK), &QPushButton::clicked, this, &QDialog::accept);
  connect(FindControl<QPushButton>(*this, res::IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);

  // announced_ is still empty, so this emits even though nobody can be connected yet; what matters
  // is that later changes are compared with the settings shown here.
  ShowSettings(settings);
  shapeCombo->setFocus();
}

// Sets all the controls silently and then announces the result once. Without the blockers, going
// from classic shape and colours to fill and nearest would first announce fill with the classic
// colours, a mixture nobody chose.
void CPictureOptionsDlg::ShowSettings(const album::ConversionSettings& settings) {
  {
    const QSignalBlocker quietShape(shapeCombo), quietColour(colourCombo), quietDither(ditherCheck),
        quietStrength(ditherStrength), quietBrighten(brightenCheck), quietColourManaged(colourManagedCheck);
    ShowControls(settings);
  }
  // Runs after the blockers are gone, and by hand, since the controls' own signals were held back.
  OnChanged();
}

void CPictureOptionsDlg::ShowControls(const album::ConversionSettings& settings) {
  Choose(*shapeCombo, settings.shape);
  Choose(*colourCombo, settings.colour);
  // Turned off, the box keeps the strength it will have when turned on again.
  const bool dither = settings.ditherPercent > 0;
  // 30 shows as 30 % and checked, 0 as the default strength and unchecked. The box limits what it
  // is given, so 150 would show, and be read back, as 100.
  ditherStrength->setValue(dither ? settings.ditherPercent : album::kDefaultDitherPercent);
  ditherCheck->setChecked(dither);
  brightenCheck->setChecked(settings.brighten);
  colourManagedCheck->setChecked(settings.colourManaged);
  // Called directly because ShowSettings blocks the check box's toggled signal; otherwise the
  // strength box could stay enabled with dithering off.
  OnDitherToggled();
}

album::ConversionSettings CPictureOptionsDlg::Settings() const {
  album::ConversionSettings settings;
  settings.shape = static_cast<album::PictureShape>(shapeCombo->currentData().toInt());
  settings.colour = static_cast<album::ColourRule>(colourCombo->currentData().toInt());
  // Unchecked gives 0 whatever the strength box holds. Switching off and on again brings back 20 %
  // if it stood there, but passing the settings through ShowSettings while off replaces it with
  // the default.
  settings.ditherPercent = ditherCheck->isChecked() ? ditherStrength->value() : 0;
  settings.brighten = brightenCheck->isChecked();
  settings.colourManaged = colourManagedCheck->isChecked();
  return settings;
}

void CPictureOptionsDlg::OnDitherToggled() { ditherStrength->setEnabled(ditherCheck->isChecked()); }

// Pressed, it sends opened_ without touching the controls; released, it lets OnChanged send what
// they show. If the two are equal, neither step emits anything.
void CPictureOptionsDlg::OnBeforeToggled(bool before) {
  if (!before) {
    OnChanged();
    return;
  }
  if (announced_ && *announced_ == opened_) return;
  // Recorded so that the release is compared with what was really sent last, and the current
  // choices go out again.
  announced_ = opened_;
  emit settingsChanged(opened_);
}

void CPictureOptionsDlg::OnChanged() {
  if (beforeButton && beforeButton->isChecked()) {
    // Unchecking would otherwise run OnBeforeToggled, which calls this method again from within
    // itself.
    const QSignalBlocker quiet(beforeButton);  // a new choice is shown as it is
    beforeButton->setChecked(false);
  }
  shapeExplained->setText(Explained(*shapeCombo, kShapes));
  colourExplained->setText(Explained(*colourCombo, kColours));
  const album::ConversionSettings now = Settings();
  // Also covers a choice that brings the controls back to opened_ while "before" is pressed: those
  // settings were the last announced, so nothing is sent.
  if (announced_ && *announced_ == now) return;
  // Stored before the signal, so that a slot calling back into the dialog finds this value already
  // counted as announced.
  announced_ = now;
  emit settingsChanged(now);
}

}  // namespace ui

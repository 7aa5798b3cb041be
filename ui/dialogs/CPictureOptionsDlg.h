// How the build turns pictures into screens: shape, colours, dithering and brightening, with a
// preset for the closest result, each choice explained in plain words. Shows the settings it is
// given; Settings() is what the person chose, announced by settingsChanged as it changes.
// "Before" announces the settings it opened with instead, for a before/after look, until it is
// pressed again or a choice changes.
#pragma once

#include <QDialog>
#include <optional>

#include "album/convert/ConversionSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace ui {

class CPictureOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CPictureOptionsDlg(const album::ConversionSettings& settings, QWidget* parent = nullptr);

  void ShowSettings(const album::ConversionSettings& settings);
  album::ConversionSettings Settings() const;

 signals:
  // The settings the controls show now differ from those last announced (the first time: the
  // ones the dialog was given).
  void settingsChanged(const album::ConversionSettings& settings);

 private:
  void ShowControls(const album::ConversionSettings& settings);
  void OnDitherToggled();
  void OnChanged();
  void OnBeforeToggled(bool before);

  QComboBox* shapeCombo = nullptr;
  QComboBox* colourCombo = nullptr;
  QCheckBox* ditherCheck = nullptr;
  QSpinBox* ditherStrength = nullptr;
  QCheckBox* brightenCheck = nullptr;
  QCheckBox* colourManagedCheck = nullptr;
  QLabel* shapeExplained = nullptr;
  QLabel* colourExplained = nullptr;
  QPushButton* beforeButton = nullptr;  // checked: the settings it opened with are announced
  album::ConversionSettings opened_;
  std::optional<album::ConversionSettings> announced_;
};

}  // namespace ui

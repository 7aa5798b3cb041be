// How the build turns pictures into screens: shape, colours, dithering and brightening, with a
// preset for the closest result. Shows the settings it is given; Settings() is what the person
// chose.
#pragma once

#include <QDialog>

#include "album/ConversionSettings.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace ui {

class PictureOptionsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit PictureOptionsDialog(const album::ConversionSettings& settings, QWidget* parent = nullptr);

  void ShowSettings(const album::ConversionSettings& settings);
  album::ConversionSettings Settings() const;

 private:
  void OnDitherToggled();

  QComboBox* shapeCombo = nullptr;
  QComboBox* colourCombo = nullptr;
  QCheckBox* ditherCheck = nullptr;
  QSpinBox* ditherStrength = nullptr;
  QCheckBox* brightenCheck = nullptr;
  QCheckBox* colourManagedCheck = nullptr;
};

}  // namespace ui

// The fill gauge under the picture list: how many pictures the list holds against the most the
// cartridge takes, in the status colour.
#pragma once

#include <QProgressBar>
#include <cstdint>

namespace picturelist {
struct FillStatus;
}

class CFillGauge : public QProgressBar {
  Q_OBJECT
 public:
  explicit CFillGauge(QWidget* parent = nullptr);

  // Range 0..capacity, the status's colour and position (kept within the range).
  void ShowFill(const picturelist::FillStatus& status, std::int32_t capacity);
  // The status colour shown.
  QColor StatusColour() const { return statusColour_; }

 private:
  QColor statusColour_;
};

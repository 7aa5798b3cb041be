// The fill gauge under the picture list: how many pictures the list holds against the most the
// cartridge takes. The filled part carries the status colour; the rest stays neutral.
#pragma once

#include <QColor>
#include <QProgressBar>
#include <cstdint>

namespace picturelist {
struct FillStatus;
}

namespace ui {

class CFillGauge : public QProgressBar {
  Q_OBJECT
 public:
  explicit CFillGauge(QWidget* parent = nullptr);

  // Range 0..capacity, the status's colour and position (kept within the range).
  void ShowFill(const picturelist::FillStatus& status, std::int32_t capacity);
  // The colour of the filled part.
  QColor StatusColour() const { return statusColour_; }
  // The filled part, in the gauge's coordinates; empty when nothing is filled.
  QRect FilledRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor statusColour_;
};

}  // namespace ui

// The preview area of the album builder: white when there is nothing to show, otherwise
// black with the prepared picture drawn at its place.
#pragma once

#include <QFrame>
#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>

#include "album/FreeImageBitmap.h"

class CPreviewFrame : public QFrame {
  Q_OBJECT
 public:
  explicit CPreviewFrame(QWidget* parent = nullptr);

  // The size of the drawing area, inside the border.
  QSize AreaSize() const { return contentsRect().size(); }

  void ShowBlank();
  // Shows the picture `prepare` gives (32 bits, top row first), scaled into the area; white
  // when it gives none. The same key in an area of the same size is shown again as it was,
  // without preparing it again.
  void ShowPrepared(std::uint64_t key, const std::function<album::FreeImageBitmap()>& prepare);
  // image is drawn at placement (area coordinates); a null image leaves the area black.
  void ShowPicture(QImage image, QRect placement);

  bool IsBlank() const { return blank_; }
  QRect Placement() const { return placement_; }  // area coordinates; empty when blank

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool blank_ = true;
  QImage image_;
  QRect placement_;
  std::uint64_t shownKey_ = 0;  // 0: nothing prepared is shown
  QSize shownArea_;
};

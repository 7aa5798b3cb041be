// The preview area of the album builder: white when there is nothing to show, otherwise
// black with the prepared picture, a handheld screen or a short notice drawn on it.
#pragma once

#include <QFrame>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>

namespace ui {

class CPreviewFrame : public QFrame {
  Q_OBJECT
 public:
  explicit CPreviewFrame(QWidget* parent = nullptr);

  // The size of the drawing area, inside the border.
  QSize AreaSize() const { return contentsRect().size(); }

  void ShowBlank();
  // image is drawn at placement (area coordinates); a null image leaves the area black. A
  // non-zero key names what it shows, for Shows.
  void ShowPicture(QImage image, QRect placement, std::uint64_t key = 0);
  // The picture shown was given under this (non-zero) key, in an area of the size it has now.
  bool Shows(std::uint64_t key) const { return !screen_ && key != 0 && key == shownKey_ && AreaSize() == shownArea_; }
  // A handheld screen (240x160) at the largest whole scale that fits the area, each of its
  // pixels a square block, so that it shows its true proportions; shrunk to fit an area
  // smaller than itself. It follows the area's size. A grey line just around it marks the
  // screen's edge.
  // A non-zero key names what it shows, for ShowsScreen.
  void ShowScreen(QImage screen, std::uint64_t key = 0);
  bool ShowsScreen(std::uint64_t key) const { return screen_ && key != 0 && key == shownKey_ && !image_.isNull(); }
  // The picture shown stays while the next is being made, a short text in its corner saying
  // so; whatever is shown next takes the text away.
  void MarkBusy(QString text);
  QString Busy() const { return busy_; }
  // A short text in the middle of the black area, while there is nothing else to show yet.
  void ShowNotice(QString text);

  // Handheld screens drawn as the original unlit screen shows them, instead of as they are
  // (a backlit screen, an emulator).
  void SetUnlit(bool unlit);
  bool IsUnlit() const { return unlit_; }

  bool IsBlank() const { return blank_; }
  QRect Placement() const;                    // area coordinates; empty when blank or showing a notice
  QString Notice() const { return notice_; }  // empty when none is shown

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Show(QImage image, QRect placement, bool screen, QString notice);

  bool blank_ = true;
  QImage image_;
  QRect placement_;
  bool screen_ = false;  // image_ is a screen, placed anew for the area's size
  QImage scaledScreen_;  // the screen at its last placement's size, in the look chosen
  bool unlit_ = false;
  QString notice_;
  QString busy_;
  std::uint64_t shownKey_ = 0;  // 0: nothing named is shown
  QSize shownArea_;
};

}  // namespace ui

// Tells the person that viewer.bin, which heads every album, is missing, and where to get it.
#pragma once

#include <QDialog>
#include <QPixmap>

class CHyperLink;
class QLabel;

class CViewerNotFoundDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CViewerNotFoundDlg(QWidget* parent = nullptr);

 private:
  CHyperLink* link;  // 1023
  QPixmap bitmap;    // bitmap 131
  QLabel* picture;   // 1024
};

// The About box: the product, its version and makers, and the FreeImage notice, with links to
// the project's site and to FreeImage's.
#pragma once

#include <QDialog>

namespace ui {

class CHyperLink;

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);

 private:
  CHyperLink* projectLink;  // 1022
  CHyperLink* libraryLink;  // 1029
};

}  // namespace ui

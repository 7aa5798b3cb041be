#include "CViewerNotFoundDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CViewerNotFoundDlg::CViewerNotFoundDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Viewer Not Found"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("viewer.bin was not found in the working directory."), this));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

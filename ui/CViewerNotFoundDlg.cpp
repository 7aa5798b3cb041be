/*
 * Builds the dialog from its template, then looks up the controls by id to wire the button, the
 * link and the picture.
 */
#include "CViewerNotFoundDlg.h"

#include <QLabel>
#include <QPushButton>

#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "ui/CHyperLink.h"
#include "ui/PictureFrame.h"
#include "ui/ViewerNotFoundTemplate.h"

CViewerNotFoundDlg::CViewerNotFoundDlg(QWidget* parent) : QDialog(parent) {
  ui::BuildDialog(*this, ui::ViewerNotFoundTemplate());

  auto* ok = ui::FindControl<QPushButton>(*this, res::IDOK);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  link = ui::FindControl<CHyperLink>(*this, res::IDC_VIEWER_LINK);
  picture = ui::FindControl<QLabel>(*this, res::IDC_VIEWER_PICTURE);
  // Must follow BuildDialog, since Bind works from the text and geometry set there.
  link->Bind();

  bitmap = res::LoadBitmap(res::IDB_SHRUG);
  ui::ShowCentredPicture(*picture, bitmap);
  ok->setFocus();
}

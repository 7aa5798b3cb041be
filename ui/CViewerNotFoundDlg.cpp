#include "CViewerNotFoundDlg.h"

#include <QLabel>
#include <QPushButton>

#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "ui/CHyperLink.h"
#include "ui/DialogControls.h"
#include "ui/ProjectAddresses.h"

CViewerNotFoundDlg::CViewerNotFoundDlg(QWidget* parent) : QDialog(parent) {
  const ui::DialogUnits units;
  ui::SetUpFixedDialog(this, units, QStringLiteral("GBA Viewer not Found !!"), 286, 78);
  setProperty("templateId", res::IDD_VIEWERNOTFOUND);

  QPushButton* ok = ui::AddPushButton(this, units, res::IDOK, {162, 57, 50, 14}, QStringLiteral("OK"), true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  ui::PlaceStatic(*new QLabel(this), units, -1, {100, 7, 179, 24},
                  QStringLiteral("File not found : viewer.bin\n\nGo to"), Qt::AlignHCenter);
  link = new CHyperLink(this);
  ui::PlaceStatic(*link, units, res::IDC_VIEWER_LINK, {100, 32, 179, 10}, ui::ProjectAddress(), Qt::AlignHCenter);
  ui::PlaceStatic(*new QLabel(this), units, -1, {100, 45, 179, 8}, QStringLiteral("to download it"), Qt::AlignHCenter);

  picture = new QLabel(this);
  ui::SetControlId(picture, res::IDC_VIEWER_PICTURE);
  picture->setFrameStyle(QFrame::Box | QFrame::Plain);
  picture->setLineWidth(1);
  picture->setAlignment(Qt::AlignCenter);
  picture->setGeometry(units.ToPixels(7, 7, 90, 64));

  link->Bind();

  bitmap = res::LoadBitmap(res::IDB_SHRUG);
  if (!bitmap.isNull()) {
    picture->setPixmap(ui::CentredCut(bitmap, picture->contentsRect().size()));
    // Where the frame is larger than the picture, continue the picture's own backdrop.
    QPalette backdrop = picture->palette();
    backdrop.setColor(QPalette::Window, bitmap.toImage().pixelColor(0, 0));
    picture->setPalette(backdrop);
    picture->setAutoFillBackground(true);
  }
  ok->setFocus();
}

#include "CAboutDlg.h"

#include <QLabel>
#include <QPushButton>

#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "ui/CHyperLink.h"
#include "ui/DialogControls.h"
#include "ui/ProjectAddresses.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  const ui::DialogUnits units;
  ui::SetUpFixedDialog(this, units, QStringLiteral("About Zelvik Album Builder"), 235, 134);
  setProperty("templateId", res::IDD_ABOUTBOX);

  // The application icon at its natural 32 pixels, from the control's top-left corner.
  auto* icon = new QLabel(this);
  ui::SetControlId(icon, -1);
  const QPixmap iconImage = res::LoadIcon(res::IDR_MAINFRAME).pixmap(32, 32);
  icon->setPixmap(iconImage);
  icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  const QRect iconPlace = units.ToPixels(11, 17, 21, 20);
  icon->setGeometry(QRect(iconPlace.topLeft(), iconPlace.size().expandedTo(iconImage.deviceIndependentSize().toSize())));

  ui::PlaceStatic(*new QLabel(this), units, -1, {40, 10, 119, 8}, QStringLiteral("Zelvik Album Builder Version 1.0"));
  ui::PlaceStatic(*new QLabel(this), units, -1, {40, 25, 84, 8}, QStringLiteral("© 2026 the Zelvik authors"));

  QPushButton* ok = ui::AddPushButton(this, units, res::IDOK, {178, 7, 50, 16}, QStringLiteral("OK"), true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  projectLink = new CHyperLink(this);
  ui::PlaceStatic(*projectLink, units, res::IDC_PROJECT_LINK, {68, 57, 99, 11}, ui::ProjectAddress(), Qt::AlignHCenter);
  ui::PlaceStatic(*new QLabel(this), units, -1, {7, 47, 221, 8},
                  QStringLiteral("GBA Viewer and Zelvik Album Builder can be found here"), Qt::AlignHCenter);
  ui::PlaceStatic(*new QLabel(this), units, -1, {40, 34, 56, 8}, QStringLiteral("Art: Zelvik team"));
  ui::PlaceStatic(*new QLabel(this), units, -1, {7, 68, 221, 15},
                  QStringLiteral("This software uses the FreeImage open source image library.\nSee "), Qt::AlignHCenter);
  libraryLink = new CHyperLink(this);
  ui::PlaceStatic(*libraryLink, units, res::IDC_LIBRARY_LINK, {7, 85, 221, 9}, ui::FreeImageAddress(), Qt::AlignHCenter);
  ui::PlaceStatic(*new QLabel(this), units, -1, {7, 94, 221, 33},
                  QStringLiteral("for details. FreeImage is used under the FreeImage\n"
                                 "Public License (FIPL), version 1.0. It is not\n"
                                 "part of this program: it is linked dynamically\n"
                                 "from the system's own FreeImage library."),
                  Qt::AlignHCenter);

  projectLink->Bind();
  libraryLink->Bind();
  ok->setFocus();
}

// The album builder window's picture options: the dialog that chooses how pictures become
// screens, kept between runs and used by the build, and the choice of previewing the very
// screen a build would write for the selected picture.
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>

#include "AlbumBuilderTemplate.h"
#include "CAlbumBuilderDlg.h"
#include "CPreviewFrame.h"
#include "PictureOptionsDialog.h"
#include "SavedWork.h"
#include "UserPrompts.h"
#include "res/ResourceIds.h"

void CAlbumBuilderDlg::SetUpPictureOptions() {
  asOnHandheldCheck = ui::FindControl<QCheckBox>(*this, res::IDC_AS_ON_HANDHELD);
  pictureOptionsButton = ui::FindControl<QPushButton>(*this, ui::kIdPictureOptions);
  pictureOptionsAction = new QAction(QStringLiteral("Picture Options..."), this);
  listMenu->addSeparator();
  listMenu->addAction(pictureOptionsAction);

  connect(pictureOptionsButton, &QPushButton::clicked, this, &CAlbumBuilderDlg::OnPictureOptions);
  connect(pictureOptionsAction, &QAction::triggered, this, &CAlbumBuilderDlg::OnPictureOptions);
  connect(asOnHandheldCheck, &QCheckBox::toggled, this, &CAlbumBuilderDlg::RefreshSelectionDisplay);
  // The record turns with the picture.
  connect(autoRotateCheck, &QCheckBox::toggled, this, [this] {
    if (asOnHandheldCheck->isChecked()) RefreshSelectionDisplay();
  });
}

void CAlbumBuilderDlg::OnPictureOptions() {
  if (life == Life::Building) return;
  ui::PictureOptionsDialog dialog(pictureOptions, this);
  if (ui::Prompts().RunModal(dialog) != QDialog::Accepted) return;
  pictureOptions = dialog.Settings();
  ui::SavePictureOptions(pictureOptions);
  RefreshSelectionDisplay();
}

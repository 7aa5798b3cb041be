// The album builder window's picture options: the dialog that chooses how pictures become
// screens, kept between runs and used by the build, and the choice of previewing the very
// screen a build would write for the selected picture.
#include <QCheckBox>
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
  // Offered by the window alone, not by the list's menu: the options are the whole album's,
  // not a row's.
  connect(pictureOptionsButton, &QPushButton::clicked, this, &CAlbumBuilderDlg::OnPictureOptions);
  connect(asOnHandheldCheck, &QCheckBox::toggled, this, &CAlbumBuilderDlg::RefreshSelectionDisplay);
  // The record turns with the picture.
  connect(autoRotateCheck, &QCheckBox::toggled, this, [this] {
    if (asOnHandheldCheck->isChecked()) RefreshSelectionDisplay();
  });
}

void CAlbumBuilderDlg::OnPictureOptions() {
  if (life == Life::Building) return;
  const album::ConversionSettings before = pictureOptions;
  ui::PictureOptionsDialog dialog(pictureOptions, this);
  // While the dialog is open the preview shows the selected picture as the handheld would with
  // the options as they stand in it.
  previewingOptions = true;
  connect(&dialog, &ui::PictureOptionsDialog::settingsChanged, this,
          [this](const album::ConversionSettings& settings) {
            pictureOptions = settings;
            RefreshSelectionDisplay();
          });
  RefreshSelectionDisplay();
  const bool accepted = ui::Prompts().RunModal(dialog) == QDialog::Accepted;
  previewingOptions = false;
  pictureOptions = accepted ? dialog.Settings() : before;  // Cancel puts them back
  if (accepted) ui::SavePictureOptions(pictureOptions);
  RefreshSelectionDisplay();
}

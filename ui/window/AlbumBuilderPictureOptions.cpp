// The album builder window's picture options: the dialog that chooses how pictures become
// screens, kept between runs and used by the build, and the choice of previewing the very
// screen a build would write for the selected picture.
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>

#include "res/ResourceIds.h"
#include "ui/dialogs/CPictureOptionsDlg.h"
#include "ui/layout/UserPrompts.h"
#include "ui/window/AlbumBuilderTemplate.h"
#include "ui/window/CAlbumBuilderDlg.h"
#include "ui/window/CPreviewFrame.h"
#include "ui/window/SavedWork.h"

namespace ui {

void CAlbumBuilderDlg::SetUpPictureOptions() {
  asOnHandheldCheck = ui::FindControl<QCheckBox>(*this, res::IDC_AS_ON_HANDHELD);
  pictureOptionsButton = ui::FindControl<QPushButton>(*this, res::IDC_PICTURE_OPTIONS);
  listMenu->addSeparator();

  // Padding: one choice of three, kept as soon as it is made.
  QMenu* padMenu = listMenu->addMenu(QStringLiteral("Pad Album"));
  auto* padGroup = new QActionGroup(this);
  const std::pair<const char*, album::RomPadding> choices[] = {
      {"No Padding", album::RomPadding::None},
      {"To a Multiple of 128 KB", album::RomPadding::Multiple128K},
      {"To a Power of Two", album::RomPadding::PowerOfTwo}};
  for (const auto& [text, choice] : choices) {
    QAction* action = padMenu->addAction(QString::fromLatin1(text));
    action->setCheckable(true);
    action->setChecked(choice == padding);
    padGroup->addAction(action);
    paddingActions.emplace_back(action, choice);
    connect(action, &QAction::triggered, this, [this, choice = choice] {
      padding = choice;
      ui::SavePadding(padding);
    });
  }

  // Captions: a tick, kept as soon as it is changed, read by each build.
  QAction* captionsAction = listMenu->addAction(QStringLiteral("Names and Dates on the GBA"));
  captionsAction->setCheckable(true);
  captionsAction->setChecked(ui::LoadCaptions());
  captionsAction->setToolTip(
      QStringLiteral("The Album Name and each picture's date taken and file name, shown on the GBA; untick to leave "
                     "them out of the album (they can be private)"));
  connect(captionsAction, &QAction::toggled, this, [](bool on) { ui::SaveCaptions(on); });

  // Picture options are offered by the window alone, not by the list's menu: they are the whole
  // album's, not a row's.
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
  ui::CPictureOptionsDlg dialog(pictureOptions, this);
  // While the dialog is open the preview shows the selected picture as the handheld would with
  // the options as they stand in it.
  previewingOptions = true;
  connect(&dialog, &ui::CPictureOptionsDlg::settingsChanged, this, [this](const album::ConversionSettings& settings) {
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

}  // namespace ui

// The album builder window's picture options: the dialog that chooses how pictures become
// screens, kept between runs and used by the build, and the choice of previewing the very
// screen a build would write for the selected picture.
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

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
  unlitScreenCheck = ui::FindControl<QCheckBox>(*this, res::IDC_UNLIT_SCREEN);
  connect(unlitScreenCheck, &QCheckBox::toggled, previewFrame, &CPreviewFrame::SetUnlit);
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

namespace {

// The dialog beside the preview it updates, on its left (over the list), else on its right,
// kept on the screen: the person sees each change as it is made.
void PlaceBeside(QWidget& dialog, const QWidget& preview) {
  dialog.adjustSize();
  const QRect keepClear(preview.mapToGlobal(QPoint(0, 0)), preview.size());
  const QScreen* screen = preview.screen();
  const QRect room = screen ? screen->availableGeometry() : QRect(keepClear.topLeft(), QSize(4096, 4096));
  const QSize size = dialog.frameGeometry().size().expandedTo(dialog.size());
  constexpr int kGap = 8;
  int x = keepClear.left() - kGap - size.width();
  if (x < room.left()) x = keepClear.right() + 1 + kGap;
  x = std::clamp(x, room.left(), std::max(room.left(), room.right() + 1 - size.width()));
  const int y = std::clamp(keepClear.top(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
  dialog.move(x, y);
}

}  // namespace

void CAlbumBuilderDlg::OnPictureOptions() {
  if (life == Life::Building) return;
  const album::ConversionSettings before = pictureOptions;
  ui::CPictureOptionsDlg dialog(pictureOptions, this);
  PlaceBeside(dialog, *previewFrame);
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

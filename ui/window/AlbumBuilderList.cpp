// The album builder window's picture list: adding (by drop, the Add buttons and their keys),
// moving, deleting and clearing rows, showing the selection, and the list kept from one run to
// the next.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "album/format/AlbumLayout.h"
#include "picturelist/SelectionInfo.h"
#include "res/ResourceIds.h"
#include "ui/LocalText.h"
#include "ui/dialogs/AddPicturesDialogs.h"
#include "ui/layout/PumpMessages.h"
#include "ui/layout/UserPrompts.h"
#include "ui/window/AlbumBuilderTemplate.h"
#include "ui/window/BuildMessages.h"
#include "ui/window/CAlbumBuilderDlg.h"
#include "ui/window/CPreviewFrame.h"
#include "ui/window/PreviewWorker.h"
#include "ui/window/SavedWork.h"

namespace ui {

using picturelist::PictureEntry;

void CAlbumBuilderDlg::SetUpListCommands() {
  addPicturesButton = ui::FindControl<QPushButton>(*this, res::IDC_ADD_PICTURES);
  addFolderButton = ui::FindControl<QPushButton>(*this, res::IDC_ADD_FOLDER);
  addPicturesAction = addAction(QStringLiteral("Add Pictures..."));
  addPicturesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  addFolderAction = addAction(QStringLiteral("Add Folder..."));
  addFolderAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  listMenu = new QMenu(this);
  listMenu->setObjectName(QStringLiteral("listMenu"));
  removeAction = new QAction(QStringLiteral("Remove from List"), this);
  removeAction->setShortcut(QKeySequence::Delete);  // shown in the menu; the list takes the key itself
  removeAction->setShortcutContext(Qt::WidgetShortcut);
  undoAction = addAction(QStringLiteral("Undo"));
  undoAction->setShortcut(QKeySequence::Undo);
  undoAction->setObjectName(QStringLiteral("undoAction"));
  listMenu->addActions({addPicturesAction, addFolderAction});
  listMenu->addSeparator();
  listMenu->addActions({removeAction, undoAction});
  connect(removeAction, &QAction::triggered, this, &CAlbumBuilderDlg::OnDeleteSelected);
  connect(undoAction, &QAction::triggered, this, &CAlbumBuilderDlg::OnUndo);
  connect(listMenu, &QMenu::aboutToShow, this, [this] {
    removeAction->setEnabled(pictures->SelectedCount() > 0 && life != Life::Building);
    undoAction->setEnabled(pictures->CanUndo() && life != Life::Building);
  });
  pictureList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(addPicturesButton, &QPushButton::clicked, this, &CAlbumBuilderDlg::OnAddPictures);
  connect(addPicturesAction, &QAction::triggered, this, &CAlbumBuilderDlg::OnAddPictures);
  connect(addFolderButton, &QPushButton::clicked, this, &CAlbumBuilderDlg::OnAddFolder);
  connect(addFolderAction, &QAction::triggered, this, &CAlbumBuilderDlg::OnAddFolder);
  connect(pictureList, &CDropFileList::pathsDropped, this, &CAlbumBuilderDlg::AddPaths);
  connect(pictureList, &CDropFileList::moveKeyPressed, this, &CAlbumBuilderDlg::OnListMoveKey);
  connect(pictureList, &CDropFileList::rowsDragged, this, &CAlbumBuilderDlg::OnRowsDragged);
  connect(pictureList, &QWidget::customContextMenuRequested, this,
          [this](QPoint at) { listMenu->popup(pictureList->viewport()->mapToGlobal(at)); });
}

// --- adding pictures -----------------------------------------------------------------------

std::int32_t CAlbumBuilderDlg::AddPaths(const std::vector<picturelist::PathToAdd>& paths,
                                        const std::vector<picturelist::PathOutcome>& refused) {
  if (life == Life::Building) return 0;  // the running build walks the list as it stands
  // One request: one large-picture answer may hold for all, files already listed stay out,
  // and one message says what became of everything.
  prompter.NewRequest();
  const picturelist::AddReport report = pictures->AddPaths(paths, {.warnFull = false, .skipListed = true});
  ui::AddSummary summary;
  summary.listFull = report.listFull;
  std::vector<picturelist::PathToAdd> listedAgain;
  for (const picturelist::PathOutcome& item : report.paths) {
    if (item.outcome == picturelist::AddOutcome::Added)
      ++summary.added;
    else if (item.outcome != picturelist::AddOutcome::BuildDestination)
      summary.notAdded.push_back(item);
    if (item.outcome == picturelist::AddOutcome::AlreadyListed) listedAgain.push_back({item.path});
  }
  summary.notAdded.insert(summary.notAdded.end(), refused.begin(), refused.end());
  const ui::AddChoice choice = ui::ShowAddSummary(this, summary, *pictures);
  if (choice.followUp == ui::AddFollowUp::SwitchSize) {
    romSizeCombo->setCurrentIndex(choice.sizeIndex);
    OnRomSizeChanged();
  } else if (choice.followUp == ui::AddFollowUp::AddAgain) {
    prompter.NewRequest();
    const picturelist::AddReport again = pictures->AddPaths(listedAgain, {.warnFull = false});
    ui::AddSummary more;
    more.listFull = again.listFull;
    for (const picturelist::PathOutcome& item : again.paths) {
      if (item.outcome == picturelist::AddOutcome::Added)
        ++more.added;
      else
        more.notAdded.push_back(item);
    }
    ui::ShowAddSummary(this, more, *pictures);
  }
  return report.goOn;
}

std::int32_t CAlbumBuilderDlg::AddPath(const std::filesystem::path& path, picturelist::DroppedKind kind) {
  if (life == Life::Building) return 0;
  return pictures->AddPath(path, kind).goOn;
}

bool CAlbumBuilderDlg::ProbePictureEntry(PictureEntry& entry) { return pictures->ProbePictureEntry(entry); }

// --- list editing --------------------------------------------------------------------------

// While a build runs these are disabled; the checks keep a build's list as it was for callers
// that do not go through the buttons (the Delete key, code).
void CAlbumBuilderDlg::OnMoveTop() {
  if (life != Life::Building) pictures->MoveTop();
}
void CAlbumBuilderDlg::OnMoveUp() {
  if (life != Life::Building) pictures->MoveUp();
}
void CAlbumBuilderDlg::OnMoveDown() {
  if (life != Life::Building) pictures->MoveDown();
}
void CAlbumBuilderDlg::OnMoveBottom() {
  if (life != Life::Building) pictures->MoveBottom();
}

void CAlbumBuilderDlg::OnDeleteSelected() {
  if (life == Life::Building) return;
  const std::int32_t rowsBefore = rows->Count();
  pictures->DeleteSelected();
  if (rows->Count() == rowsBefore) return;  // nothing selected, or the person said no
  pictureList->setFocus();                  // the next row is selected, and the list stays where it was
}

void CAlbumBuilderDlg::OnUndo() {
  if (life == Life::Building || !pictures->CanUndo()) return;
  // The rows come back as new rows; the list is left where the person had it.
  const int scrolled = pictureList->verticalScrollBar()->value();
  pictures->Undo();
  pictureList->verticalScrollBar()->setValue(scrolled);
}

void CAlbumBuilderDlg::OnClearAll() {
  if (life != Life::Building) pictures->ClearAll();
}

bool CAlbumBuilderDlg::ClearPictureList() { return pictures->ClearPictureList(); }

void CAlbumBuilderDlg::OnListKeyDown(int key) {
  if (key == Qt::Key_Delete) OnDeleteSelected();
}

void CAlbumBuilderDlg::OnListMoveKey(int key) {
  if (key == Qt::Key_Up) OnMoveUp();
  if (key == Qt::Key_Down) OnMoveDown();
  if (key == Qt::Key_Home) OnMoveTop();
  if (key == Qt::Key_End) OnMoveBottom();
}

void CAlbumBuilderDlg::OnRowsDragged(int beforeRow) {
  if (life == Life::Building) return;
  std::vector<int> selected;
  for (int row = 0; row < rows->Count(); ++row)
    if (rows->IsSelected(row)) selected.push_back(row);
  if (selected.empty()) return;
  // The buttons' own moves, a row at a time, until the selection's first row (going up) or
  // its last (going down) stands where it was dropped; undone as one.
  if (selected.front() > beforeRow || selected.back() + 1 < beforeRow) pictures->KeepForUndo();
  pictures->HoldUndo(true);
  for (int step = selected.front(); step > beforeRow; --step) OnMoveUp();
  for (int step = selected.back() + 1; step < beforeRow; ++step) OnMoveDown();
  pictures->HoldUndo(false);
}

void CAlbumBuilderDlg::OnAddPictures() {
  if (life != Life::Building) AddDroppedPaths(ui::AskPicturesToAdd(this));
}

void CAlbumBuilderDlg::OnAddFolder() {
  if (life != Life::Building) AddDroppedPaths(ui::AskFolderToAdd(this));
}

void CAlbumBuilderDlg::AddDroppedPaths(const QStringList& paths) {
  std::vector<std::string> local;
  for (const QString& path : paths) local.push_back(ToLocal(path));
  const SortedDrop chosen = CDropFileList::SortDroppedPaths(local);
  if (!chosen.accepted.empty() || !chosen.refused.empty()) AddPaths(chosen.accepted, chosen.refused);
}

// --- work kept between runs ----------------------------------------------------------------
// (the list, the name, the size, the ticks, the window's size and place)

void CAlbumBuilderDlg::RestoreWork() {
  if (const QString problem = ui::KeepSettingsFromBlocking(); !problem.isEmpty()) {
    QTimer::singleShot(0, this, [this, problem] {
      ui::Prompts().ShowMessage({this, QStringLiteral("Settings not read"), problem, ui::BoxIcon::Warning});
    });
  }
  pictureOptions = ui::LoadPictureOptions();  // kept as soon as they are chosen
  padding = ui::LoadPadding();
  for (const auto& [action, choice] : paddingActions) action->setChecked(choice == padding);
  const std::optional<ui::SavedWork> saved = ui::LoadSavedWork();
  if (!saved) return;
  albumNameEdit->setText(saved->albumName);
  autoRotateCheck->setChecked(saved->autoRotate);
  asOnHandheldCheck->setChecked(saved->asOnHandheld);
  unlitScreenCheck->setChecked(saved->unlitScreen);
  // Where it was left; the window is fitted into the screen it comes back on afterwards (the
  // screen may be smaller now).
  if (!saved->windowGeometry.isEmpty()) restoreGeometry(saved->windowGeometry);
  // Every row comes back, even those beyond what the chosen size takes: the list is added
  // with the largest size, and the chosen one is set again afterwards.
  pictures->SetCartridgeSize(album::kCartridgeSizeCount - 1);
  QStringList gone;
  for (const QString& path : saved->pictures) {
    const std::int32_t before = rows->Count();
    if (QFileInfo(path).isFile()) (void)pictures->AddPath(ToLocal(path), DroppedKind::File);
    if (rows->Count() == before) gone << path;
  }
  romSizeCombo->setCurrentIndex(std::clamp(saved->cartridgeSize, 0, album::kCartridgeSizeCount - 1));
  pictures->SetCartridgeSize(romSizeCombo->currentIndex());
  if (!gone.isEmpty()) QTimer::singleShot(0, this, [this, gone] { ui::ShowPicturesGone(this, gone); });
}

void CAlbumBuilderDlg::SaveWork() const {
  ui::SavedWork work{{},
                     albumNameEdit->text(),
                     romSizeCombo->currentIndex(),
                     autoRotateCheck->isChecked(),
                     asOnHandheldCheck->isChecked(),
                     unlitScreenCheck->isChecked(),
                     saveGeometry()};
  for (std::int32_t row = 0; row < rows->Count(); ++row) work.pictures << FromLocal(rows->EntryAt(row).path);
  ui::SaveWork(work);
}

// --- selection display ---------------------------------------------------------------------

void CAlbumBuilderDlg::OnListItemChanged() { RefreshSelectionDisplay(); }

void CAlbumBuilderDlg::RefreshSelectionDisplay() {
  const QList<QTreeWidgetItem*> selected = pictureList->selectedItems();
  if (selected.size() != 1) {
    previewWorker->Forget();
    previewFrame->ShowBlank();
    ShowSelectionInfo(nullptr, selected.size() > 1);
    return;
  }
  auto& item = static_cast<ui::PictureItem&>(*selected.front());
  // An album shows its thumbnails either way.
  if ((asOnHandheldCheck->isChecked() || previewingOptions) && !item.entry->IsAlbum()) {
    RequestPreview(item, ui::PreviewKind::Screen);
  } else if (previewFrame->Shows(item.serial)) {
    previewWorker->Forget();  // shown as it is, without reading the file again
  } else {
    RequestPreview(item, ui::PreviewKind::Picture);
  }
  ShowSelectionInfo(item.entry.get(), false);
}

void CAlbumBuilderDlg::RequestPreview(ui::PictureItem& item, ui::PreviewKind kind) {
  previewSerial = item.serial;
  const std::optional<ui::PreviewResult> kept = previewWorker->Show(
      {kind, *item.entry, previewFrame->AreaSize(), &viewer, pictureOptions, autoRotateCheck->isChecked()});
  if (kept) {
    ShowPreview(*kept);
    return;
  }
  const QString notice =
      kind == ui::PreviewKind::Screen ? QStringLiteral("Converting...") : QStringLiteral("Loading...");
  // The same row's record with other options: the one shown stays until the new one is
  // there, to compare.
  if (kind == ui::PreviewKind::Screen && previewFrame->ShowsScreen(item.serial)) {
    previewFrame->MarkBusy(notice);
    return;
  }
  if (previewFrame->Notice() != notice) previewFrame->ShowNotice(notice);
}

// Only the preview asked for last arrives here: the worker drops the others.
void CAlbumBuilderDlg::OnPreviewReady(const ui::PreviewResult& result) { ShowPreview(result); }

void CAlbumBuilderDlg::ShowPreview(const ui::PreviewResult& result) {
  if (!result.made) {
    previewFrame->ShowBlank();  // as for a picture that no longer loads
    return;
  }
  if (result.kind == ui::PreviewKind::Screen) {
    previewFrame->ShowScreen(result.image, previewSerial);
    return;
  }
  previewFrame->ShowPicture(result.image, result.placement, previewSerial);
  // What the file says of itself now goes into its row, wherever the row has moved meanwhile;
  // a row since removed takes nothing.
  ui::PictureItem* item = rows->FindSerial(previewSerial);
  if (item && pictures->ApplyPreviewRefresh(pictureList->indexOfTopLevelItem(item), result.entry) && item->isSelected())
    ShowSelectionInfo(item->entry.get(), false);
}

void CAlbumBuilderDlg::ShowSelectionInfo(const PictureEntry* entry, bool severalSelected) {
  infoText->setText(FromLocal(picturelist::SelectionInfoText(entry, severalSelected)));
}

// --- list events ---------------------------------------------------------------------------

void CAlbumBuilderDlg::FillStatusChanged() { UpdateFillStatus(); }

void CAlbumBuilderDlg::RowAdded() {
  pictureList->viewport()->repaint();
  repaint();
  ui::PumpMessages();
}

void CAlbumBuilderDlg::SelectionChanged() { RefreshSelectionDisplay(); }

}  // namespace ui

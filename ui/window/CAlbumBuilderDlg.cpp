#include "ui/window/CAlbumBuilderDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <chrono>

#include "album/format/AlbumLayout.h"
#include "album/programs/ViewerLocation.h"
#include "picturelist/CartridgeSizeText.h"
#include "picturelist/SelectionInfo.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "ui/ChosenViewer.h"
#include "ui/dialogs/AddPicturesDialogs.h"
#include "ui/dialogs/CAboutDlg.h"
#include "ui/dialogs/CSplashWindow.h"
#include "ui/dialogs/CViewerNotFoundDlg.h"
#include "ui/layout/FitToScreen.h"
#include "ui/layout/PumpMessages.h"
#include "ui/window/AlbumBuilderTemplate.h"
#include "ui/window/CFillGauge.h"
#include "ui/window/CPreviewFrame.h"
#include "ui/window/PreviewWorker.h"
#include "ui/window/SavedWork.h"

namespace ui {

namespace {

using picturelist::PictureEntry;

constexpr std::uint32_t kSplashMilliseconds = 2000;

}  // namespace

CAlbumBuilderDlg::CAlbumBuilderDlg(QWidget* parent) : QDialog(parent), appIcon(res::LoadIcon(res::IDR_MAINFRAME)) {
  ui::BuildDialog(*this, ui::AlbumBuilderTemplate(), [](const ui::DialogControl& control, QWidget& owner) -> QWidget* {
    if (control.id == res::IDC_PICTURE_LIST) return new CDropFileList(&owner);
    if (control.id == res::IDC_PREVIEW) return new CPreviewFrame(&owner);
    if (control.id == res::IDC_FILL_GAUGE) return new CFillGauge(&owner);
    return nullptr;
  });

  // Each member is bound to its control by id.
  pictureList = ui::FindControl<CDropFileList>(*this, res::IDC_PICTURE_LIST);
  previewFrame = ui::FindControl<CPreviewFrame>(*this, res::IDC_PREVIEW);
  albumNameEdit = ui::FindControl<QLineEdit>(*this, res::IDC_ALBUM_NAME);
  topButton = ui::FindControl<QPushButton>(*this, res::IDC_TOP);
  upButton = ui::FindControl<QPushButton>(*this, res::IDC_UP);
  delButton = ui::FindControl<QPushButton>(*this, res::IDC_DEL);
  downButton = ui::FindControl<QPushButton>(*this, res::IDC_DOWN);
  bottomButton = ui::FindControl<QPushButton>(*this, res::IDC_BOTTOM);
  autoRotateCheck = ui::FindControl<QCheckBox>(*this, res::IDC_AUTO_ROTATE);
  infoText = ui::FindControl<QLabel>(*this, res::IDC_INFO_TEXT);
  fillText = ui::FindControl<QLabel>(*this, res::IDC_FILL_TEXT);
  fillGauge = ui::FindControl<CFillGauge>(*this, res::IDC_FILL_GAUGE);
  romSizeCombo = ui::FindControl<QComboBox>(*this, res::IDC_ROM_SIZE);
  romSizeCombo->setEditable(false);  // one of the five sizes, never a typed text
  buildButton = ui::FindControl<QPushButton>(*this, res::IDC_BUILD);
  clearButton = ui::FindControl<QPushButton>(*this, res::IDC_CLEAR);
  aboutButton = ui::FindControl<QPushButton>(*this, res::IDC_ABOUT);
  ui::SetTabOrder(*this, ui::AlbumBuilderTabOrder());

  rows = std::make_unique<ui::ListControlRows>(*pictureList, [this] { OnListItemChanged(); });
  pictures = std::make_unique<picturelist::PictureList>(*rows, viewer, prompter, *this);
  previewWorker = new ui::PreviewWorker(this);
  previewWorker->setObjectName(QStringLiteral("previewWorker"));
  connect(previewWorker, &ui::PreviewWorker::ready, this, &CAlbumBuilderDlg::OnPreviewReady);

  systemMenu = new QMenu(this);
  systemMenu->setObjectName(QStringLiteral("systemMenu"));

  ConnectMessageMap();
  SetUpListCommands();
  SetUpPictureOptions();
}

CAlbumBuilderDlg::~CAlbumBuilderDlg() {
  if (life != Life::Constructed) OnDestroy();  // a window that was only shown goes with its object
}

void CAlbumBuilderDlg::ConnectMessageMap() {
  // The window's own menu stands in for the system menu.
  connect(systemMenu, &QMenu::triggered, this, [this](QAction* action) { OnSysCommand(action->data().toInt()); });
  // Painting and the minimised icon are Qt's own.
  connect(topButton, &QPushButton::clicked, this, &CAlbumBuilderDlg::OnMoveTop);
  connect(upButton, &QPushButton::clicked, this, &CAlbumBuilderDlg::OnMoveUp);
  connect(downButton, &QPushButton::clicked, this, &CAlbumBuilderDlg::OnMoveDown);
  connect(bottomButton, &QPushButton::clicked, this, &CAlbumBuilderDlg::OnMoveBottom);
  connect(delButton, &QPushButton::clicked, this, &CAlbumBuilderDlg::OnDeleteSelected);
  connect(buildButton, &QPushButton::clicked, this, &CAlbumBuilderDlg::OnBuildAlbum);
  // The end of the window is OnDestroy, run where its modal run returns.
  connect(pictureList, &QTreeWidget::itemSelectionChanged, this, &CAlbumBuilderDlg::OnListItemChanged);
  connect(clearButton, &QPushButton::clicked, this, &CAlbumBuilderDlg::OnClearAll);
  connect(pictureList, &CDropFileList::keyDown, this, &CAlbumBuilderDlg::OnListKeyDown);
  // activated: chosen by the person, never by setting the index in code.
  connect(romSizeCombo, &QComboBox::activated, this, &CAlbumBuilderDlg::OnRomSizeChanged);
  // Close requests come as closeEvent and reject.
  connect(aboutButton, &QPushButton::clicked, this, &CAlbumBuilderDlg::OnAbout);
}

int CAlbumBuilderDlg::exec() {
  if (life == Life::Constructed) OnInitDialog();
  const int result = life == Life::QuitAsked ? -1 : QDialog::exec();  // with -1 it ends as soon as it starts
  OnDestroy();
  return result;
}

void CAlbumBuilderDlg::setVisible(bool visible) {
  if (visible && life == Life::Constructed) {
    OnInitDialog();
    // Shown without a modal run of its own: the application's run ends instead.
    if (life == Life::QuitAsked)
      QMetaObject::invokeMethod(
          qApp, [] { QCoreApplication::exit(-1); }, Qt::QueuedConnection);
  }
  if (visible && (life == Life::QuitAsked || life == Life::Destroyed)) return;  // the window never appears
  QDialog::setVisible(visible);
}

bool CAlbumBuilderDlg::OnInitDialog() {
  life = Life::Running;
  const QString aboutText = res::LoadString(res::IDS_ABOUTBOX);
  if (!aboutText.isEmpty()) systemMenu->addAction(aboutText)->setData(res::IDM_ABOUTBOX);

  setWindowIcon(appIcon);
  freeImage.emplace();

  ui::SetUpPictureListColumns(*pictureList);
  ClearPictureList();  // no rows, and totalPictures 0
  pictureList->SetEmptyHint(QStringLiteral("Drop pictures here, or use Add Pictures"));

  SetButtonImages();
  autoRotateCheck->setChecked(true);
  albumNameEdit->setText(QStringLiteral("MyAlbum"));

  // LoadViewerImage computes the capacity from the selected size, so the sizes come first.
  for (int size = 0; size < album::kCartridgeSizeCount; ++size) {
    const std::string_view text = picturelist::CartridgeSizeText(size);
    romSizeCombo->addItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }
  romSizeCombo->setCurrentIndex(album::kDefaultCartridgeSizeIndex);

  if (!LoadViewerImage()) {
    ui::Prompts().Beep();
    CViewerNotFoundDlg notFound(viewerPlaces, viewerRefusals);
    // A viewer chosen there (and kept for the next starts) lets the window go on at once.
    if (ui::Prompts().RunModal(notFound) != CViewerNotFoundDlg::kViewerChosen || !LoadViewerImage()) {
      life = Life::QuitAsked;
      ui::PostQuitMessage(-1);
      return true;
    }
  }

  if (!systemMenu->actions().isEmpty()) {
    listMenu->addSeparator();
    listMenu->addActions(systemMenu->actions());
  }
  RestoreWork();
  ui::KeepFittingToScreen(*this);
  SetToolTips(true);
  RefreshSelectionDisplay();  // replaces the template's placeholder text, as the first paint would
  pictureList->setFocus();

  // The title picture stands alone while the events run; the window appears afterwards. The
  // hold belongs to the splash: without it (windows made by tests) there is nothing to show.
  if (ui::CSplashWindow::IsEnabled()) {
    ui::CSplashWindow::Show(kSplashMilliseconds, res::IDB_SPLASH, this);
    ui::PumpMessagesFor(std::chrono::milliseconds(kSplashMilliseconds));
  }
  return true;
}

void CAlbumBuilderDlg::SetButtonImages() {
  for (std::size_t i = 0; i < buttonImages.size(); ++i) {
    const auto [buttonId, bitmapId] = ui::kAlbumBuilderButtonImages[i];
    buttonImages[i] = res::LoadBitmap(bitmapId);
    if (!buttonImages[i].isNull())
      ui::ShowButtonImage(*ui::FindControl<QPushButton>(*this, buttonId), QIcon(buttonImages[i]),
                          buttonImages[i].size());
  }
  ui::ShowButtonImage(*buildButton, res::LoadIcon(res::IDR_MAINFRAME), QSize(32, 32));
}

void CAlbumBuilderDlg::SetToolTips(bool on) {
  for (const ui::ControlToolTip& tip : ui::AlbumBuilderToolTips())
    ui::FindControl(*this, tip.id)->setToolTip(on ? QString::fromUtf8(tip.text) : QString());
}

bool CAlbumBuilderDlg::LoadViewerImage() {
  // The viewer the person chose once comes first; named by the person, it must pass the checks.
  const std::filesystem::path chosen = ui::ChosenViewer();
  album::ViewerSearch search = chosen.empty() ? album::FindViewerImage() : album::LoadNamedViewer(chosen);
  viewerPlaces = std::move(search.places);
  viewerRefusals = album::ViewerRefusals(search);
  if (!search.ok()) return false;
  viewerFile = search.file;  // absolute: a build tests it whatever the working folder is then
  viewer = std::move(search.loaded.image);
  pictures->SetCartridgeSize(romSizeCombo->currentIndex());
  // A file passed over is named, so a junk viewer.bin does not go unnoticed.
  if (!viewerRefusals.empty()) {
    std::string text;
    for (const album::ViewerRefusal& refusal : viewerRefusals) text += album::DescribeRefusal(refusal) + ".\n";
    text += "The viewer in " + viewerFile.parent_path().string() + " is used.";
    ui::Prompts().ShowMessage({this, QStringLiteral("Viewer"), QString::fromStdString(text), ui::BoxIcon::Warning,
                               ui::BoxButtons::Ok, false});
  }
  return true;
}

std::int32_t CAlbumBuilderDlg::ComputeCapacity(int sizeIndex) const {
  return album::ComputeCapacity(sizeIndex, static_cast<std::int32_t>(viewer.paddedSize));
}

// --- fill status ---------------------------------------------------------------------------

void CAlbumBuilderDlg::UpdateFillStatus() {
  const picturelist::FillStatus status = pictures->GetFillStatus();
  fillText->setText(QString::fromStdString(status.text));
  fillGauge->ShowFill(status, pictureCapacity());
}

void CAlbumBuilderDlg::WarnListFull() { pictures->WarnListFull(); }

void CAlbumBuilderDlg::OnRomSizeChanged() {
  if (life == Life::Building) return;
  pictures->ChangeCartridgeSize(romSizeCombo->currentIndex());
}

// --- the window ----------------------------------------------------------------------------

void CAlbumBuilderDlg::OnSysCommand(int commandId) {
  if ((commandId & 0xFFF0) == res::IDM_ABOUTBOX) OnAbout();
}

void CAlbumBuilderDlg::OnAbout() {
  CAboutDlg about(this);
  ui::Prompts().RunModal(about);
}

// Enter never ends the window (keyPressEvent gives it to the focused button), nor does accept().
void CAlbumBuilderDlg::accept() {}

void CAlbumBuilderDlg::OnClose() {
  if (life == Life::Closing) return;
  if (BuildInProgress()) {
    const ui::BoxAnswer answer =
        ui::Prompts().ShowMessage({this, QStringLiteral("Build in progress"),
                                   QStringLiteral("Build is in progress\nAre you sure you want to quit ?"),
                                   ui::BoxIcon::Question, ui::BoxButtons::YesNo, true});
    if (answer != ui::BoxAnswer::Yes) return;
    // The build finds its window gone before its next row, and stops there.
    progressDlg.DestroyWindow();
  }
  const Life interrupted = life;
  life = Life::Closing;
  QDialog::reject();  // ends with the cancel result; the modal run returns once the build has
  if (life == Life::Closing) life = interrupted;
}

// Escape, and reject() from anywhere.
void CAlbumBuilderDlg::reject() { OnClose(); }

// The close button, Alt+F4, close().
void CAlbumBuilderDlg::closeEvent(QCloseEvent* event) {
  if (life == Life::Closing || !isVisible()) {
    event->accept();  // our own close on its way, or nothing to close
    return;
  }
  OnClose();
  event->setAccepted(!isVisible());
}

void CAlbumBuilderDlg::OnDestroy() {
  if (life == Life::Destroyed) return;
  // However the window ends, the next run starts where this one stopped; a run that never got
  // going leaves the last one's work alone.
  if (life != Life::Constructed && life != Life::QuitAsked) SaveWork();
  life = Life::Destroyed;
  hide();
  progressDlg.DestroyWindow();  // owned windows go with their owner
  rows->StopThumbnails();
  previewWorker->Stop();
  ClearPictureList();
  viewer = album::ViewerImage();
  freeImage.reset();
  SetToolTips(false);
}

void CAlbumBuilderDlg::keyPressEvent(QKeyEvent* event) {
  // Enter presses the button that has the focus; anywhere else (the album name) it does
  // nothing. Escape closes the window.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CAlbumBuilderDlg::contextMenuEvent(QContextMenuEvent* event) {
  if (systemMenu->actions().isEmpty()) return;
  systemMenu->popup(event->globalPos());
}

void CAlbumBuilderDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ui::PlaceControls(*this, ui::AlbumBuilderTemplate());
  ui::SetUpPictureListColumns(*pictureList);
}

}  // namespace ui

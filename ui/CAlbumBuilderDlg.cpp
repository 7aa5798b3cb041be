#include "CAlbumBuilderDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <chrono>

#include "AlbumBuilderTemplate.h"
#include "CAboutDlg.h"
#include "CPreviewFrame.h"
#include "CSplashWindow.h"
#include "CViewerNotFoundDlg.h"
#include "PumpMessages.h"
#include "WindowBuildProgress.h"
#include "album/AlbumLayout.h"
#include "album/TextFormat.h"
#include "album/ViewerLocation.h"
#include "picturelist/SelectionInfo.h"
#include "picturelist/SelectionPreview.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace {

using picturelist::PictureEntry;

QString FromLocal(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

// A row of the list: its two texts and the entry it owns.
class PictureItem : public QTreeWidgetItem {
 public:
  static constexpr int kType = QTreeWidgetItem::UserType + 1;

  PictureItem(std::unique_ptr<PictureEntry> rowEntry, std::uint64_t rowSerial)
      : QTreeWidgetItem(kType), entry(std::move(rowEntry)), serial(rowSerial) {
    setText(0, FromLocal(picturelist::RowText(entry->path)));
    setText(1, QString::fromUtf8(picturelist::TypeText(entry->format)));
  }

  const std::unique_ptr<PictureEntry> entry;
  const std::uint64_t serial;  // never reused, unlike the entry's address
};

PictureItem& ItemAt(const QTreeWidget& list, std::int32_t row) {
  return static_cast<PictureItem&>(*list.topLevelItem(row));
}

// A 32-bit FreeImage bitmap whose first row in memory is the top row, as a QImage of its own.
QImage ToImage(FIBITMAP* bitmap) {
  const QImage view(FreeImage_GetBits(bitmap), static_cast<int>(FreeImage_GetWidth(bitmap)),
                    static_cast<int>(FreeImage_GetHeight(bitmap)), static_cast<qsizetype>(FreeImage_GetPitch(bitmap)),
                    QImage::Format_RGB32);
  return view.copy();
}

constexpr int kGaugeBarDarkness = 160;  // percent, as QColor::darker takes it
constexpr std::uint32_t kSplashMilliseconds = 2000;
// Beyond this many, a message names the pictures left out of an album only by their number.
constexpr std::size_t kLeftOutNamed = 12;

// The working directory as it was, put back when the object goes (the file dialog may move
// it, and relative paths are resolved against it).
class SavedWorkingDirectory {
 public:
  SavedWorkingDirectory() : saved_(std::filesystem::current_path(error_)) {}
  ~SavedWorkingDirectory() { Restore(); }
  SavedWorkingDirectory(const SavedWorkingDirectory&) = delete;
  SavedWorkingDirectory& operator=(const SavedWorkingDirectory&) = delete;
  void Restore() const {
    if (error_) return;
    std::error_code ec;
    std::filesystem::current_path(saved_, ec);
  }

 private:
  std::error_code error_;
  std::filesystem::path saved_;
};

QColor FromColorRef(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace

ListColumnWidths ComputeListColumnWidths(int clientWidth, int scrollBarWidth) {
  // The single-precision 0.7 is a little below 0.7, and the product is taken in double so that
  // it stays below: 470 gives 328, not 329 (a float product would round up to 329.0).
  const int fileName = static_cast<int>(static_cast<double>(clientWidth) * static_cast<double>(0.7f));
  return {fileName, clientWidth - fileName - scrollBarWidth};
}

CAlbumBuilderDlg::CAlbumBuilderDlg(QWidget* parent) : QDialog(parent), appIcon(res::LoadIcon(res::IDR_MAINFRAME)) {
  ui::BuildDialog(*this, ui::AlbumBuilderTemplate(), [](const ui::DialogControl& control, QWidget& owner) -> QWidget* {
    if (control.id == res::IDC_PICTURE_LIST) return new CDropFileList(&owner);
    if (control.id == res::IDC_PREVIEW) return new CPreviewFrame(&owner);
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
  fillGauge = ui::FindControl<QProgressBar>(*this, res::IDC_FILL_GAUGE);
  romSizeCombo = ui::FindControl<QComboBox>(*this, res::IDC_ROM_SIZE);
  buildButton = ui::FindControl<QPushButton>(*this, res::IDC_BUILD);
  clearButton = ui::FindControl<QPushButton>(*this, res::IDC_CLEAR);
  aboutButton = ui::FindControl<QPushButton>(*this, res::IDC_ABOUT);

  systemMenu = new QMenu(this);
  systemMenu->setObjectName(QStringLiteral("systemMenu"));

  ConnectMessageMap();
}

CAlbumBuilderDlg::~CAlbumBuilderDlg() {
  if (initialised) OnDestroy();  // a window that was only shown goes with its object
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
  if (!initialised) {
    initialised = true;
    OnInitDialog();
  }
  const int result = quitRequested ? -1 : QDialog::exec();  // with -1 it ends as soon as it starts
  OnDestroy();
  return result;
}

void CAlbumBuilderDlg::setVisible(bool visible) {
  if (visible && !initialised) {
    initialised = true;
    OnInitDialog();
    // Shown without a modal run of its own: the application's run ends instead.
    if (quitRequested) QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(-1); }, Qt::QueuedConnection);
  }
  if (visible && quitRequested) return;  // the window never appears
  QDialog::setVisible(visible);
}

bool CAlbumBuilderDlg::OnInitDialog() {
  const QString aboutText = res::LoadString(res::IDS_ABOUTBOX);
  if (!aboutText.isEmpty()) systemMenu->addAction(aboutText)->setData(res::IDM_ABOUTBOX);

  setWindowIcon(appIcon);
  freeImage.emplace();

  SetUpListColumns();
  pictureList->SetDropSettings(
      {DropFlag::Files | DropFlag::Folders | DropFlag::Duplicates | DropFlag::Callback, std::string(), &AddPath, &AddPaths});
  ClearPictureList();  // no rows, and totalPictures 0

  SetButtonImages();
  autoRotateCheck->setChecked(true);
  albumNameEdit->setText(QStringLiteral("MyAlbum"));

  // LoadViewerImage computes the capacity from the selected size, so the sizes come first.
  for (int size = 0; size < album::kCartridgeSizeCount; ++size) {
    const std::string_view text = album::CartridgeSizeText(size);
    romSizeCombo->addItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }
  romSizeCombo->setCurrentIndex(album::kDefaultCartridgeSizeIndex);

  if (!LoadViewerImage()) {
    ui::Prompts().Beep();
    CViewerNotFoundDlg notFound(viewerPlaces);
    ui::Prompts().RunModal(notFound);
    quitRequested = true;
    ui::PostQuitMessage(-1);
    return true;
  }

  SetToolTips();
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

void CAlbumBuilderDlg::SetUpListColumns() {
  const int clientWidth = pictureList->width() - 2 * pictureList->frameWidth();
  const ListColumnWidths widths =
      ComputeListColumnWidths(clientWidth, pictureList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pictureList));
  pictureList->setSelectionBehavior(QAbstractItemView::SelectRows);  // full-row selection, always shown
  pictureList->setColumnCount(2);
  pictureList->setHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Type")});
  pictureList->header()->setStretchLastSection(false);
  pictureList->header()->setSectionsMovable(false);
  pictureList->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  pictureList->setColumnWidth(0, widths.fileName);
  pictureList->setColumnWidth(1, widths.type);
}

void CAlbumBuilderDlg::SetButtonImages() {
  const std::array<std::pair<int, QPushButton*>, 5> images = {{{res::IDB_TOP, topButton},
                                                               {res::IDB_UP, upButton},
                                                               {res::IDB_DEL, delButton},
                                                               {res::IDB_DOWN, downButton},
                                                               {res::IDB_BOTTOM, bottomButton}}};
  for (std::size_t i = 0; i < images.size(); ++i) {
    buttonImages[i] = res::LoadBitmap(images[i].first);
    QPushButton* button = images[i].second;
    if (buttonImages[i].isNull()) continue;  // no artwork: the caption stays
    button->setIcon(QIcon(buttonImages[i]));
    button->setIconSize(buttonImages[i].size());
    button->setText(QString());
  }
  const QIcon buildIcon = res::LoadIcon(res::IDR_MAINFRAME);
  if (!buildIcon.isNull()) {
    buildButton->setIcon(buildIcon);
    buildButton->setIconSize(QSize(32, 32));
    buildButton->setText(QString());
  }
}

std::array<std::pair<QWidget*, const char*>, 12> CAlbumBuilderDlg::ToolTipTable() const {
  return {{
      {pictureList, "Pictures List: Drag and drop Pictures Files, Directories or GBA Albums here."},
      {buildButton, "Build GBA Album"},
      {romSizeCombo, "Maximum desired GBA rom size"},
      {fillGauge, "Current GBA rom fill status"},
      {topButton, "Move selected picture(s) to top"},
      {upButton, "Move selected picture(s) up"},
      {delButton, "Delete selected picture(s)"},
      {downButton, "Move selected picture(s) down"},
      {bottomButton, "Move selected picture(s) to bottom"},
      {clearButton, "Clear Pictures List"},
      {previewFrame, "Picture / Album Preview"},
      {infoText, "Picture / Album Infos"},
  }};
}

void CAlbumBuilderDlg::SetToolTips() {
  for (const auto& [widget, tip] : ToolTipTable()) widget->setToolTip(QString::fromUtf8(tip));
}

void CAlbumBuilderDlg::ClearToolTips() {
  for (const auto& [widget, tip] : ToolTipTable()) widget->setToolTip(QString());
}

// --- adding pictures -----------------------------------------------------------------------

std::int32_t CAlbumBuilderDlg::AddPath(CDropFileList& list, const std::string& path, DroppedKind kind) {
  auto* dialog = qobject_cast<CAlbumBuilderDlg*>(list.parentWidget());
  if (!dialog || dialog->building) return 0;  // the running build walks the list as it stands
  return dialog->pictures.AddPath(path, kind).goOn;
}

std::int32_t CAlbumBuilderDlg::AddPaths(CDropFileList& list, const std::vector<picturelist::PathToAdd>& paths) {
  auto* dialog = qobject_cast<CAlbumBuilderDlg*>(list.parentWidget());
  if (!dialog || dialog->building) return 0;
  return dialog->pictures.AddPaths(paths).goOn;
}

bool CAlbumBuilderDlg::ProbePictureEntry(PictureEntry& entry) { return pictures.ProbePictureEntry(entry); }

void CAlbumBuilderDlg::PumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool CAlbumBuilderDlg::LoadViewerImage() {
  album::ViewerSearch search = album::FindViewerImage();
  viewerPlaces = std::move(search.places);
  if (search.loaded.status == album::ViewerLoadStatus::NotOpened) return false;
  viewerFile = search.file;  // absolute: a build tests it whatever the working folder is then
  viewer = std::move(search.loaded.image);
  pictures.SetCartridgeSize(romSizeCombo->currentIndex());
  return search.loaded.ok();
}

std::int32_t CAlbumBuilderDlg::ComputeCapacity(int sizeIndex) const {
  return album::ComputeCapacity(sizeIndex, static_cast<std::int32_t>(viewer.paddedSize));
}

// --- fill status ---------------------------------------------------------------------------

void CAlbumBuilderDlg::UpdateFillStatus() {
  const picturelist::FillStatus status = pictures.GetFillStatus();
  fillText->setText(QString::fromStdString(status.text));
  // The gauge's background shows how full the cartridge is; the bar takes a darker shade of
  // the same colour, or an over-full list (a full bar) would hide its red.
  const QColor colour = FromColorRef(status.colour);
  QPalette palette = fillGauge->palette();
  palette.setColor(QPalette::Base, colour);
  palette.setColor(QPalette::Highlight, colour.darker(kGaugeBarDarkness));
  fillGauge->setPalette(palette);
  const int capacity = std::max(0, pictureCapacity());
  fillGauge->setRange(0, capacity);
  fillGauge->setValue(std::clamp(status.position, 0, capacity));  // the gauge stops at its ends
}

void CAlbumBuilderDlg::WarnListFull() { pictures.WarnListFull(); }

void CAlbumBuilderDlg::OnRomSizeChanged() {
  if (building) return;
  pictures.ChangeCartridgeSize(romSizeCombo->currentIndex());
}

// --- selection display ---------------------------------------------------------------------

void CAlbumBuilderDlg::OnListItemChanged() { RefreshSelectionDisplay(); }

void CAlbumBuilderDlg::RefreshSelectionDisplay() {
  const QList<QTreeWidgetItem*> selected = pictureList->selectedItems();
  if (selected.size() != 1) {
    previewSerial = 0;
    previewFrame->ShowBlank();
    ShowSelectionInfo(nullptr, selected.size() > 1);
    return;
  }
  auto& item = static_cast<PictureItem&>(*selected.front());
  const QSize area = previewFrame->AreaSize();
  if (item.serial != previewSerial || area != previewArea) {
    previewSerial = item.serial;
    previewArea = area;
    const album::FreeImageBitmap prepared = pictures.PreparePreview(pictureList->indexOfTopLevelItem(&item));
    if (!prepared) {
      previewFrame->ShowBlank();
    } else {
      const picturelist::ScaledPreview scaled = picturelist::ScalePreview(prepared.get(), area.width(), area.height());
      const picturelist::PreviewPlacement& at = scaled.placement;
      previewFrame->ShowPicture(scaled.bitmap ? ToImage(scaled.bitmap.get()) : QImage(),
                                QRect(at.x, at.y, at.width, at.height));
    }
  }
  ShowSelectionInfo(item.entry.get(), false);
}

void CAlbumBuilderDlg::ShowSelectionInfo(const PictureEntry* entry, bool severalSelected) {
  infoText->setText(FromLocal(picturelist::SelectionInfoText(entry, severalSelected)));
}

// --- list editing --------------------------------------------------------------------------

// While a build runs these are disabled; the checks keep a build's list as it was for callers
// that do not go through the buttons (the Delete key, code).
void CAlbumBuilderDlg::OnMoveTop() {
  if (!building) pictures.MoveTop();
}
void CAlbumBuilderDlg::OnMoveUp() {
  if (!building) pictures.MoveUp();
}
void CAlbumBuilderDlg::OnMoveDown() {
  if (!building) pictures.MoveDown();
}
void CAlbumBuilderDlg::OnMoveBottom() {
  if (!building) pictures.MoveBottom();
}

void CAlbumBuilderDlg::OnDeleteSelected() {
  if (building) return;
  const std::int32_t rowsBefore = Count();
  pictures.DeleteSelected();
  if (Count() == rowsBefore) return;  // nothing selected, or the person said no
  pictureList->setFocus();
  if (Count() > 0) pictureList->scrollToItem(pictureList->topLevelItem(0));
}

void CAlbumBuilderDlg::OnClearAll() {
  if (!building) pictures.ClearAll();
}

bool CAlbumBuilderDlg::ClearPictureList() { return pictures.ClearPictureList(); }

void CAlbumBuilderDlg::OnListKeyDown(int key) {
  if (key == Qt::Key_Delete) OnDeleteSelected();
}

// --- the build -----------------------------------------------------------------------------

void CAlbumBuilderDlg::OnBuildAlbum() {
  if (building) return;
  if (Count() == 0) {
    ui::Prompts().ShowMessage({this, QStringLiteral("No Picture"), QStringLiteral("There is no Picture in your List"),
                               ui::BoxIcon::Error, ui::BoxButtons::Ok, false});
    return;
  }
  // The bytes written are those read at start; the file must still be there all the same.
  if (std::error_code ec; !std::filesystem::exists(viewerFile, ec)) {
    ui::Prompts().Beep();
    CViewerNotFoundDlg notFound({viewerFile});
    ui::Prompts().RunModal(notFound);
    return;
  }

  const QString albumName = albumNameEdit->text();
  const SavedWorkingDirectory workingDirectory;
  const std::optional<QString> chosen = ui::Prompts().AskSaveFile(
      {this, QStringLiteral("Save As"), albumName, QStringLiteral("Zelvik Albums for GBA(*.gba);;All Files (*.*)"),
       QStringLiteral("gba")});
  if (!chosen) return;
  workingDirectory.Restore();
  const album::BuildReport report = BuildAlbum(std::filesystem::path(QFile::encodeName(*chosen).toStdString()));
  RefreshSelectionDisplay();
  ReportBuild(report);
}

album::BuildReport CAlbumBuilderDlg::BuildAlbum(const std::filesystem::path& destination) {
  // The commands that would change the list are off for the whole build, whatever its outcome.
  struct BuildingScope {
    CAlbumBuilderDlg& dlg;
    QPointer<QWidget> hadFocus;
    explicit BuildingScope(CAlbumBuilderDlg& dialog) : dlg(dialog), hadFocus(dialog.focusWidget()) {
      dlg.building = true;
      dlg.EnableListCommands(false);
    }
    ~BuildingScope() {
      dlg.building = false;
      dlg.EnableListCommands(true);
      if (hadFocus && dlg.isVisible()) hadFocus->setFocus();  // disabling the Build button moved it
    }
  } scope(*this);

  ui::WindowBuildProgress progress(progressDlg, *this, [this] { return autoRotateCheck->isChecked(); });
  return album::BuildAlbum(destination, pictures, viewer, pictureCapacity(), progress, prompter);
}

void CAlbumBuilderDlg::EnableListCommands(bool enable) {
  for (QWidget* control : std::initializer_list<QWidget*>{topButton, upButton, delButton, downButton, bottomButton,
                                                          clearButton, romSizeCombo, buildButton})
    control->setEnabled(enable);
  // The list itself stays live: its selection still shows the preview.
  pictureList->setAcceptDrops(enable);
  pictureList->viewport()->setAcceptDrops(enable);
}

void CAlbumBuilderDlg::ReportBuild(const album::BuildReport& report) {
  // Stopped is the person's own doing; too many pictures the engine has told already.
  if (report.outcome == album::BuildOutcome::Stopped || report.outcome == album::BuildOutcome::OverCapacity) return;
  if (report.ok() && report.leftOut.empty() && report.damaged.empty()) return;

  std::string text = album::DescribeBuild(report);
  auto name = [&text](const std::vector<album::LeftOutPicture>& named, const char* one, const char* several) {
    if (named.empty()) return;
    text += named.size() == 1 ? std::string(one) : album::FormatText(several, static_cast<long>(named.size()));
    for (std::size_t i = 0; i < named.size() && i < kLeftOutNamed; ++i)
      text += "\n" + named[i].path + " (" + named[i].reason + ")";
    if (named.size() > kLeftOutNamed)
      text += album::FormatText("\n... and %ld more", static_cast<long>(named.size() - kLeftOutNamed));
  };
  name(report.leftOut, "\n\nThis picture was left out:", "\n\nThese %ld pictures were left out:");
  name(report.damaged, "\n\nThis picture is damaged:", "\n\nThese %ld pictures are damaged:");
  const QString caption = !report.ok()              ? QStringLiteral("Album not written")
                          : !report.leftOut.empty() ? QStringLiteral("Pictures left out")
                                                    : QStringLiteral("Damaged pictures");
  ui::Prompts().ShowMessage({this, caption, FromLocal(text), report.ok() ? ui::BoxIcon::Warning : ui::BoxIcon::Error,
                             ui::BoxButtons::Ok, false});
}

// --- the window ----------------------------------------------------------------------------

void CAlbumBuilderDlg::OnSysCommand(int commandId) {
  if ((commandId & 0xFFF0) == res::IDM_ABOUTBOX) OnAbout();
}

void CAlbumBuilderDlg::OnAbout() {
  CAboutDlg about(this);
  ui::Prompts().RunModal(about);
}

void CAlbumBuilderDlg::OnOK() {}

void CAlbumBuilderDlg::accept() { OnOK(); }

void CAlbumBuilderDlg::OnClose() {
  if (closing) return;
  if (BuildInProgress()) {
    const ui::BoxAnswer answer =
        ui::Prompts().ShowMessage({this, QStringLiteral("Build in progress"),
                                   QStringLiteral("Build is in progress\nAre you sure you want to quit ?"),
                                   ui::BoxIcon::Question, ui::BoxButtons::YesNo, true});
    if (answer != ui::BoxAnswer::Yes) return;
    // The build finds its window gone before its next row, and stops there.
    progressDlg.DestroyWindow();
  }
  closing = true;
  QDialog::reject();  // ends with the cancel result; the modal run returns once the build has
  closing = false;
}

// Escape, and reject() from anywhere.
void CAlbumBuilderDlg::reject() { OnClose(); }

// The close button, Alt+F4, close().
void CAlbumBuilderDlg::closeEvent(QCloseEvent* event) {
  if (closing || !isVisible()) {
    event->accept();  // our own close on its way, or nothing to close
    return;
  }
  OnClose();
  event->setAccepted(!isVisible());
}

void CAlbumBuilderDlg::OnDestroy() {
  if (destroyed) return;
  destroyed = true;
  hide();
  progressDlg.DestroyWindow();  // owned windows go with their owner
  ClearPictureList();
  viewer = album::ViewerImage();
  freeImage.reset();
  ClearToolTips();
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

// --- rows ----------------------------------------------------------------------------------

std::int32_t CAlbumBuilderDlg::Count() const { return pictureList->topLevelItemCount(); }

PictureEntry& CAlbumBuilderDlg::EntryAt(std::int32_t row) const { return *ItemAt(*pictureList, row).entry; }

bool CAlbumBuilderDlg::IsSelected(std::int32_t row) const { return pictureList->topLevelItem(row)->isSelected(); }

void CAlbumBuilderDlg::Append(std::unique_ptr<PictureEntry> entry) {
  auto* item = new PictureItem(std::move(entry), nextRowSerial++);  // the list owns its rows
  pictureList->addTopLevelItem(item);
  pictureList->scrollToItem(item, QAbstractItemView::EnsureVisible);
}

void CAlbumBuilderDlg::Move(std::int32_t from, std::int32_t to) {
  QTreeWidgetItem* item = nullptr;
  {
    // The rules refresh the selection display once the row has arrived.
    const QSignalBlocker quiet(pictureList);
    item = pictureList->takeTopLevelItem(from);
    pictureList->insertTopLevelItem(to, item);
    pictureList->setFocus();
    pictureList->scrollToItem(item, QAbstractItemView::EnsureVisible);
    pictureList->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);  // the selection mark
    item->setSelected(true);
  }
  pictureList->viewport()->update();
}

void CAlbumBuilderDlg::Remove(std::int32_t row) {
  const QSignalBlocker quiet(pictureList);
  delete pictureList->takeTopLevelItem(row);  // and with it the row's entry
}

void CAlbumBuilderDlg::RemoveAll() {
  const bool hadSelection = !pictureList->selectedItems().isEmpty();
  {
    const QSignalBlocker quiet(pictureList);
    pictureList->clear();
  }
  if (hadSelection) OnListItemChanged();
}

// --- list events ---------------------------------------------------------------------------

void CAlbumBuilderDlg::FillStatusChanged() { UpdateFillStatus(); }

void CAlbumBuilderDlg::RowAdded() {
  pictureList->viewport()->repaint();
  repaint();
  PumpMessages();
}

void CAlbumBuilderDlg::SelectionChanged() { RefreshSelectionDisplay(); }

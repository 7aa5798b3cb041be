// The album builder window (template IDD_ALBUMBUILDER): the picture list, the editing buttons, the preview
// and info text of the selection, the fill status, the cartridge size and the build. The list's
// rules live in picturelist::PictureList and the build in album::BuildAlbum; this class shows
// them and feeds them the person's actions. Its members are defined by topic: the window's life
// in CAlbumBuilderDlg.cpp, the list and the preview in AlbumBuilderList.cpp, the build in
// AlbumBuilderBuild.cpp, the picture options in AlbumBuilderPictureOptions.cpp.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QStringList>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "album/base/FreeImageBitmap.h"
#include "album/build/AlbumBuild.h"
#include "album/convert/ConversionSettings.h"
#include "album/format/ViewerImage.h"
#include "album/programs/ViewerLocation.h"
#include "picturelist/PictureList.h"
#include "ui/dialogs/CBuildProgressDlg.h"
#include "ui/layout/UserPrompts.h"
#include "ui/window/CDropFileList.h"
#include "ui/window/ListControlRows.h"
#include "ui/window/PictureListColumns.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;

namespace ui {

class CFillGauge;
class CPreviewFrame;
enum class PreviewKind;
class PreviewWorker;
struct PreviewResult;

class CAlbumBuilderDlg : public QDialog, public picturelist::PictureListEvents {
  Q_OBJECT
 public:
  explicit CAlbumBuilderDlg(QWidget* parent = nullptr);
  ~CAlbumBuilderDlg() override;

  // Runs once, when the window is first shown and before it appears. Without a complete
  // viewer.bin it shows the viewer-not-found dialog and asks for the run to end with -1: exec()
  // then gives -1 at once, and a window that was only shown quits the application with -1.
  // The window never appears then. Otherwise, with the splash window switched on, the title
  // picture stands alone for two seconds before the window appears.
  bool OnInitDialog();
  // The modal run. When it returns the window is gone: OnDestroy has run.
  int exec() override;
  void setVisible(bool visible) override;

  // A whole drop (or the Add buttons' choice, or the paths given at start): warns once when it
  // fills the list, and names in one message every path not added, `refused` among them. The
  // list's pathsDropped comes here. Nothing is added while a build runs.
  std::int32_t AddPaths(const std::vector<picturelist::PathToAdd>& paths,
                        const std::vector<picturelist::PathOutcome>& refused = {});
  bool LoadViewerImage();
  void UpdateFillStatus();
  // The design's operations of the window, kept under their names; each is the list's own.
  std::int32_t AddPath(const std::filesystem::path& path, picturelist::DroppedKind kind);
  bool ProbePictureEntry(picturelist::PictureEntry& entry);
  std::int32_t ComputeCapacity(int sizeIndex) const;
  void WarnListFull();
  void RefreshSelectionDisplay();
  void ShowSelectionInfo(const picturelist::PictureEntry* entry, bool severalSelected);
  bool ClearPictureList();

  // Writes the list as an album to `destination`, showing the progress window meanwhile.
  album::BuildReport BuildAlbum(const std::filesystem::path& destination);
  // A build is running exactly while its progress window exists.
  bool BuildInProgress() const { return progressDlg.IsWindow(); }

  std::int32_t totalPictures() const { return pictures->totalPictures(); }
  std::int32_t pictureCapacity() const { return pictures->pictureCapacity(); }
  const album::ViewerImage& viewerImage() const { return viewer; }
  // How the build converts pictures, as the person last chose them.
  const album::ConversionSettings& PictureOptions() const { return pictureOptions; }

  // Handlers, in the order they are connected.
  void OnSysCommand(int commandId);
  void OnMoveTop();
  void OnMoveUp();
  void OnMoveDown();
  void OnMoveBottom();
  void OnDeleteSelected();
  void OnBuildAlbum();
  void OnDestroy();
  void OnListItemChanged();
  // The selection's preview, made off the window's thread, has come.
  void OnPreviewReady(const ui::PreviewResult& result);
  void OnClearAll();
  void OnListKeyDown(int key);
  void OnRomSizeChanged();
  // The close button, Escape: during a build the person is asked first.
  void OnClose();
  void OnAbout();
  // Beyond the template: adding without drag and drop, moving rows from the keyboard and by
  // dragging them.
  void OnAddPictures();
  void OnAddFolder();
  void OnListMoveKey(int key);
  void OnRowsDragged(int beforeRow);
  // Beyond the template: the last removal or move undone (Ctrl+Z, the list's menu).
  void OnUndo();
  // Beyond the template: how pictures are converted.
  void OnPictureOptions();

  // Adds the paths in order, as a drop of them would.
  void AddDroppedPaths(const QStringList& paths);

  // picturelist::PictureListEvents
  void FillStatusChanged() override;
  void RowAdded() override;
  void SelectionChanged() override;

 protected:
  void accept() override;
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The dialog's life, one stage at a time. Building and Closing go back to the stage they
  // interrupted when they end.
  enum class Life {
    Constructed,  // OnInitDialog has not run
    QuitAsked,    // initialised without a viewer: the run is to end with -1
    Running,      // initialised, waiting for the person
    Building,     // from the build's first step to its last
    Closing,      // the dialog is ending on our own request
    Destroyed,    // OnDestroy has run
  };

  void ConnectMessageMap();
  // The Add buttons, their keys and the list's menu, moves by key and by dragging.
  void SetUpListCommands();
  // The Picture Options button and menu item, the preview's choice and its worker.
  void SetUpPictureOptions();
  void SetButtonImages();
  void SetToolTips(bool on);
  // Off while a build runs: whatever would change the list or start another build.
  void EnableListCommands(bool enable);
  // The last run's list, name, size and auto-rotate; and this run's, when the window ends.
  void RestoreWork();
  void SaveWork() const;

  void ReportBuild(const album::BuildReport& report);
  // The selected row's preview, when it is already made; else it is started and the preview
  // says so until it comes.
  void RequestPreview(ui::PictureItem& item, ui::PreviewKind kind);
  // A preview of the row asked for last; a picture's refresh of its entry goes into that row.
  void ShowPreview(const ui::PreviewResult& result);

  QIcon appIcon;
  CDropFileList* pictureList = nullptr;
  CPreviewFrame* previewFrame = nullptr;
  QLineEdit* albumNameEdit = nullptr;
  std::array<QPixmap, 5> buttonImages;  // Top, Up, Del, Down, Bottom
  QPushButton* topButton = nullptr;
  QPushButton* upButton = nullptr;
  QPushButton* delButton = nullptr;
  QPushButton* downButton = nullptr;
  QPushButton* bottomButton = nullptr;
  QCheckBox* autoRotateCheck = nullptr;
  QLabel* infoText = nullptr;
  album::ViewerImage viewer;
  // Where the viewer was read from at start, and every place it was looked for.
  std::filesystem::path viewerFile;
  std::vector<std::filesystem::path> viewerPlaces;
  std::vector<album::ViewerRefusal> viewerRefusals;  // places that held something else, and why
  QLabel* fillText = nullptr;
  CFillGauge* fillGauge = nullptr;
  QComboBox* romSizeCombo = nullptr;
  QPushButton* buildButton = nullptr;
  QPushButton* clearButton = nullptr;
  QPushButton* aboutButton = nullptr;
  QPushButton* addPicturesButton = nullptr;
  QPushButton* addFolderButton = nullptr;
  QAction* addPicturesAction = nullptr;    // Ctrl+O
  QAction* addFolderAction = nullptr;      // Ctrl+Shift+O
  QAction* removeAction = nullptr;         // the list's menu: as the Del button
  QAction* undoAction = nullptr;           // Ctrl+Z
  QCheckBox* asOnHandheldCheck = nullptr;  // the preview shows the record, not the picture
  QCheckBox* unlitScreenCheck = nullptr;   // the record as the original unlit screen shows it
  QPushButton* pictureOptionsButton = nullptr;
  bool previewingOptions = false;  // Picture Options is open: the preview shows the record
  album::ConversionSettings pictureOptions;
  // What follows the album, for cartridge writers that want whole blocks; a checked item of
  // the list's context menu, kept between runs.
  album::RomPadding padding = album::RomPadding::None;
  std::vector<std::pair<QAction*, album::RomPadding>> paddingActions;
  ui::PreviewWorker* previewWorker = nullptr;  // a child, so its results come to this thread
  std::uint64_t previewSerial = 0;             // the row whose preview was asked for last
  QMenu* listMenu = nullptr;                   // the list's context menu
  QMenu* systemMenu = nullptr;                 // the window's own menu (its context menu), with the About item
  ui::CBuildProgressDlg progressDlg;

  ui::WindowPrompter prompter{this};
  std::unique_ptr<ui::ListControlRows> rows;           // each row owns its entry
  std::unique_ptr<picturelist::PictureList> pictures;  // holds totalPictures, pictureCapacity
  std::optional<album::FreeImageLibrary> freeImage;
  Life life = Life::Constructed;
};

}  // namespace ui

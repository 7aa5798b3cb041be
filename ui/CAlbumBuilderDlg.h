// The album builder window (template 102): the picture list, the editing buttons, the preview
// and info text of the selection, the fill status, the cartridge size and the build. The list's
// rules live in picturelist::PictureList and the build in album::BuildAlbum; this class shows
// them and feeds them the person's actions.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CAddImageDlg.h"
#include "CDropFileList.h"
#include "UserPrompts.h"
#include "album/AlbumBuild.h"
#include "album/FreeImageBitmap.h"
#include "album/ViewerImage.h"
#include "picturelist/PictureList.h"

class CPreviewFrame;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;

class CAlbumBuilderDlg : public QDialog,
                         public picturelist::PictureRows,
                         public picturelist::PictureListEvents {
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

  // The list's operations under the names the rest of the program knows.
  static std::int32_t AddPath(CDropFileList& list, const std::string& path, DroppedKind kind);
  // A whole drop: warns once when it fills the list.
  static std::int32_t AddPaths(CDropFileList& list, const std::vector<picturelist::PathToAdd>& paths);
  bool LoadViewerImage();
  std::int32_t ComputeCapacity(int sizeIndex) const;
  bool ProbePictureEntry(picturelist::PictureEntry& entry);
  void UpdateFillStatus();
  void WarnListFull();
  void RefreshSelectionDisplay();
  void ShowSelectionInfo(const picturelist::PictureEntry* entry, bool severalSelected);
  bool ClearPictureList();
  // Lets waiting events run (repaints, clicks, drops) in the middle of a long operation.
  static void PumpMessages();

  // Writes the list as an album to `destination`, showing the progress window meanwhile.
  album::BuildReport BuildAlbum(const std::filesystem::path& destination);
  // A build is running exactly while its progress window exists.
  bool BuildInProgress() const { return progressDlg.IsWindow(); }

  std::int32_t totalPictures() const { return pictures.totalPictures(); }
  std::int32_t pictureCapacity() const { return pictures.pictureCapacity(); }
  const album::ViewerImage& viewerImage() const { return viewer; }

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
  void OnClearAll();
  void OnListKeyDown(int key);
  void OnRomSizeChanged();
  // The close button, Escape: during a build the person is asked first.
  void OnClose();
  void OnAbout();
  void OnOK();

  // picturelist::PictureRows, over the list control: each row owns its entry.
  std::int32_t Count() const override;
  picturelist::PictureEntry& EntryAt(std::int32_t row) const override;
  bool IsSelected(std::int32_t row) const override;
  void Append(std::unique_ptr<picturelist::PictureEntry> entry) override;
  void Move(std::int32_t from, std::int32_t to) override;
  void Remove(std::int32_t row) override;
  void RemoveAll() override;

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

 private:
  void ConnectMessageMap();
  void SetUpListColumns();
  void SetButtonImages();
  void SetToolTips();
  void ClearToolTips();
  // Off while a build runs: whatever would change the list or start another build.
  void EnableListCommands(bool enable);
  void ReportBuild(const album::BuildReport& report);
  std::array<std::pair<QWidget*, const char*>, 12> ToolTipTable() const;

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
  QLabel* fillText = nullptr;
  QProgressBar* fillGauge = nullptr;
  QComboBox* romSizeCombo = nullptr;
  QPushButton* buildButton = nullptr;
  QPushButton* clearButton = nullptr;
  QPushButton* aboutButton = nullptr;
  QMenu* systemMenu = nullptr;  // the window's own menu (its context menu), with the About item
  ui::CAddImageDlg progressDlg;

  ui::WindowPrompter prompter{this};
  picturelist::PictureList pictures{*this, viewer, prompter, *this};  // holds totalPictures, pictureCapacity
  std::optional<album::FreeImageLibrary> freeImage;
  bool initialised = false;
  bool quitRequested = false;  // the run is to end with -1
  bool building = false;       // from the build's first step to its last
  bool closing = false;        // the dialog is ending on our own request
  bool destroyed = false;      // OnDestroy has run

  // What the preview shows was prepared for this row and area; the same selection is shown
  // again without decoding the file again.
  std::uint64_t nextRowSerial = 1;
  std::uint64_t previewSerial = 0;
  QSize previewArea;
};

// Widths of the list's two columns for a client width: "File Name" takes 0.7 of it as a
// single-precision 0.7 truncated, "Type" the rest less a vertical scroll bar.
struct ListColumnWidths {
  int fileName;
  int type;
};
ListColumnWidths ComputeListColumnWidths(int clientWidth, int scrollBarWidth);

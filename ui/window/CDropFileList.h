// The picture list control: a report-style list that takes files and folders dropped from a
// file manager, replaces a shortcut by the path it points to, keeps the paths its settings
// accept and hands each one on, in drop order, to its owner's callback or to AddDroppedPath.
#pragma once

#include <QString>
#include <QTreeWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "picturelist/PictureList.h"

namespace ui {

class CDropFileList;

// The bits of DropSettings::flags.
namespace DropFlag {
enum : std::uint32_t {
  Files = 0x01,
  Folders = 0x02,
  Duplicates = 0x04,       // AddDroppedPath inserts a path even when a row already shows it
  ExtensionFilter = 0x10,  // files only with the settings' extension
  Callback = 0x20,         // accepted paths go to the callback instead of AddDroppedPath
};
}  // namespace DropFlag

using DroppedKind = picturelist::DroppedKind;

// The owner's function for accepted paths; its result is not looked at.
using DropCallback = std::int32_t (*)(CDropFileList& list, const std::string& path, DroppedKind kind);
// The same for all accepted paths of one drop at once, so that the drop is one request; with
// them come the paths the settings refused (not there, or neither file nor folder), so that
// the owner can say what it was not given.
using DropAllCallback = std::int32_t (*)(CDropFileList& list, const std::vector<picturelist::PathToAdd>& paths,
                                         const std::vector<picturelist::PathOutcome>& refused);

struct DropSettings {
  std::uint32_t flags = DropFlag::Files | DropFlag::Folders;
  std::string extension;  // with its leading dot; compared without regard to case
  DropCallback callback = nullptr;
  DropAllCallback callbackAll = nullptr;  // when set, taken instead of callback
};

class CDropFileList : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CDropFileList(QWidget* parent = nullptr);

  // Refused (false, settings unchanged) when the callback flag is set without a callback.
  bool SetDropSettings(const DropSettings& settings);
  const DropSettings& settings() const { return settings_; }

  // The dropped paths, in drop order: each is resolved, classified and handed on.
  void OnDropFiles(const std::vector<std::string>& paths);
  // A line shown in the middle of the list while it has no rows; none when empty.
  void SetEmptyHint(const QString& hint);
  const QString& EmptyHint() const { return emptyHint_; }

  // The row a drop at `point` (viewport coordinates) goes before.
  int DropRow(QPoint point) const;

  // The target stored in a shortcut (a symbolic link, or a desktop entry of type Link to a
  // local file), without checking that it exists; empty for anything else.
  static std::string ResolveShortcut(const std::string& path);
  // Whether the settings accept the path, and as which kind.
  bool ClassifyDroppedPath(const std::string& path, DroppedKind& kind) const;
  // What happens to an accepted path without a callback: a new top row showing the path,
  // unless a row already shows it (any letter case) and duplicates are not wanted. Gives the
  // new row's index, or -1.
  virtual std::int32_t AddDroppedPath(const std::string& path);

 signals:
  // A key was pressed in the list, before the list handles it.
  void keyDown(int key);
  // Ctrl+Up, Ctrl+Down, Ctrl+Home or Ctrl+End (the key is given): move the selected rows.
  void moveKeyPressed(int key);
  // The list's own selected rows were dragged and dropped before row `beforeRow` (the row
  // count for the end). The list moves nothing itself.
  void rowsDragged(int beforeRow);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Rows dragged within the list are moved by the owner: the view takes nothing out and clears
  // nothing when the drag ends (its own ending would blank the moved rows).
  void startDrag(Qt::DropActions supportedActions) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  DropSettings settings_;
  QString emptyHint_;
};

}  // namespace ui

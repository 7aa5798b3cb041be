// The picture list control: a report-style list that takes files and folders dropped from a
// file manager, replaces a shortcut by the path it points to, and tells its owner by a signal
// which paths of the drop are files or folders, in drop order, and which are not.
#pragma once

#include <QString>
#include <QTreeWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "picturelist/PictureList.h"

namespace ui {

using DroppedKind = picturelist::DroppedKind;

// The paths of one drop, shortcuts replaced: the files and folders, and the others (not there,
// or neither file nor folder), each in drop order.
struct SortedDrop {
  std::vector<picturelist::PathToAdd> accepted;
  std::vector<picturelist::PathOutcome> refused;
};

class CDropFileList : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CDropFileList(QWidget* parent = nullptr);

  // The dropped paths, in drop order: each is resolved and classified, and pathsDropped
  // tells the owner of them all at once, so that the drop is one request.
  void OnDropFiles(const std::vector<std::string>& paths);
  // What OnDropFiles does before it tells the owner; the window's Add buttons sort their
  // choice the same way.
  static SortedDrop SortDroppedPaths(const std::vector<std::string>& paths);
  // A line shown in the middle of the list while it has no rows; none when empty.
  void SetEmptyHint(const QString& hint);
  const QString& EmptyHint() const { return emptyHint_; }

  // The row a drop at `point` (viewport coordinates) goes before.
  int DropRow(QPoint point) const;

  // The target stored in a shortcut (a symbolic link, or a desktop entry of type Link to a
  // local file), without checking that it exists; empty for anything else.
  static std::string ResolveShortcut(const std::string& path);
  // Whether the path is a folder or a file, and which.
  static bool ClassifyDroppedPath(const std::string& path, DroppedKind& kind);

 signals:
  // A drop's files and folders, and the paths of it that are neither, when it had any path.
  // The list adds no row itself: the owner decides everything, duplicates included.
  void pathsDropped(const std::vector<picturelist::PathToAdd>& paths,
                    const std::vector<picturelist::PathOutcome>& refused);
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
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  // Rows dragged within the list are moved by the owner: the view takes nothing out and clears
  // nothing when the drag ends (its own ending would blank the moved rows).
  void startDrag(Qt::DropActions supportedActions) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 public:
  // While the list's own rows are dragged over it: the row they would land before (the row
  // count for the end), where a line is drawn; -1 otherwise.
  int DropMarkerRow() const { return dropMarkerRow_; }

 private:
  void SetDropMarker(int row);

  QString emptyHint_;
  int dropMarkerRow_ = -1;
};

}  // namespace ui

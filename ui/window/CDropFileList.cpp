#include "ui/window/CDropFileList.h"

#include <sys/stat.h>

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <filesystem>
#include <optional>

#include "ui/DesktopEntry.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> LocalPaths(const QMimeData* mime) {
  std::vector<std::string> paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  return paths;
}

// The local file a desktop entry of type Link points at, or empty.
std::string DesktopLinkTarget(const std::string& path) {
  // Desktop entries are small; a picture dropped on the list is only peeked at.
  constexpr std::size_t kLargestEntry = 64 * 1024;
  const std::optional<ui::DesktopEntry> entry = ui::DesktopEntry::Read(path, kLargestEntry);
  if (!entry || !entry->StartsWithMainGroup() || entry->Value("Type") != "Link") return {};
  const std::string url = entry->Value("URL");
  if (url.empty()) return {};
  if (url[0] == '/') return url;
  const QUrl target(QString::fromUtf8(url));
  if (!target.isLocalFile()) return {};
  return QFile::encodeName(target.toLocalFile()).toStdString();
}

}  // namespace

CDropFileList::CDropFileList(QWidget* parent) : QTreeWidget(parent) {
  // Report style: rows of columns, no tree decoration, several rows selectable.
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAcceptDrops(true);
  setDropIndicatorShown(false);
  // Rows can be dragged to a new place (startDrag leaves moving them to the owner).
  setDragEnabled(true);
}

void CDropFileList::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

// Rows dragged within the list move; files from elsewhere are copied in; anything else is refused.
void CDropFileList::dragMoveEvent(QDragMoveEvent* event) {
  if (event->source() == this) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
    SetDropMarker(DropRow(event->position().toPoint()));
    return;
  }
  SetDropMarker(-1);
  if (LocalPaths(event->mimeData()).empty()) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void CDropFileList::dragLeaveEvent(QDragLeaveEvent* event) {
  SetDropMarker(-1);
  QTreeWidget::dragLeaveEvent(event);
}

void CDropFileList::SetDropMarker(int row) {
  if (dropMarkerRow_ == row) return;
  dropMarkerRow_ = row;
  viewport()->update();
}

void CDropFileList::dropEvent(QDropEvent* event) {
  SetDropMarker(-1);
  if (event->source() == this) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
    emit rowsDragged(DropRow(event->position().toPoint()));
    return;
  }
  std::vector<std::string> paths = LocalPaths(event->mimeData());
  if (paths.empty()) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  // The file manager is told the drop is done at once; adding a large folder can take long.
  QMetaObject::invokeMethod(
      this, [this, paths = std::move(paths)] { OnDropFiles(paths); }, Qt::QueuedConnection);
}

void CDropFileList::startDrag(Qt::DropActions supportedActions) {
  const QModelIndexList dragged = selectedIndexes();
  if (dragged.isEmpty()) return;
  auto* drag = new QDrag(this);  // deletes itself once the drag is over
  drag->setMimeData(model()->mimeData(dragged));
  drag->exec(supportedActions | Qt::MoveAction, Qt::MoveAction);
}

void CDropFileList::OnDropFiles(const std::vector<std::string>& paths) {
  // Everything about this drop stays local: a nested drop may run while the owner adds.
  const SortedDrop drop = SortDroppedPaths(paths);
  if (!drop.accepted.empty() || !drop.refused.empty()) emit pathsDropped(drop.accepted, drop.refused);
}

SortedDrop CDropFileList::SortDroppedPaths(const std::vector<std::string>& paths) {
  SortedDrop drop;
  for (const std::string& dropped : paths) {
    std::string current = dropped;
    const std::string target = ResolveShortcut(current);
    if (!target.empty()) current = target;
    DroppedKind kind{};
    if (!ClassifyDroppedPath(current, kind)) {
      struct stat status {};
      if (::stat(current.c_str(), &status) != 0)
        drop.refused.push_back({current, picturelist::AddOutcome::NotFound});
      else
        drop.refused.push_back({current, picturelist::AddOutcome::Refused, album::PictureFileStatus::NotAPicture});
      continue;
    }
    drop.accepted.push_back({current, kind});
  }
  return drop;
}

std::string CDropFileList::ResolveShortcut(const std::string& path) {
  if (path.empty()) return {};
  std::error_code ec;
  if (fs::is_symlink(path, ec)) {
    fs::path target = fs::read_symlink(path, ec);
    if (ec || target.empty()) return {};
    // A relative link is relative to the folder that holds it.
    if (target.is_relative()) target = fs::path(path).parent_path() / target;
    return target.string();
  }
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  return DesktopLinkTarget(path);
}

bool CDropFileList::ClassifyDroppedPath(const std::string& path, DroppedKind& kind) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  if (S_ISDIR(status.st_mode)) {
    kind = DroppedKind::Folder;
    return true;
  }
  if (!S_ISREG(status.st_mode)) return false;
  kind = DroppedKind::File;
  return true;
}

void CDropFileList::SetEmptyHint(const QString& hint) {
  emptyHint_ = hint;
  viewport()->update();
}

void CDropFileList::paintEvent(QPaintEvent* event) {
  QTreeWidget::paintEvent(event);
  if (dropMarkerRow_ >= 0 && topLevelItemCount() > 0) {
    // A line between the rows where the dragged rows would land.
    const bool atEnd = dropMarkerRow_ >= topLevelItemCount();
    const QRect row = visualItemRect(topLevelItem(atEnd ? topLevelItemCount() - 1 : dropMarkerRow_));
    const int y = atEnd ? row.bottom() : row.top();
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(0, y, viewport()->width(), y);
  }
  if (topLevelItemCount() > 0 || emptyHint_.isEmpty()) return;
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::PlaceholderText));
  painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, emptyHint_);
}

int CDropFileList::DropRow(QPoint point) const {
  QTreeWidgetItem* over = itemAt(point);
  if (!over) return topLevelItemCount();
  const int row = indexOfTopLevelItem(over);
  return point.y() > visualItemRect(over).center().y() ? row + 1 : row;
}

void CDropFileList::keyPressEvent(QKeyEvent* event) {
  emit keyDown(event->key());
  const int key = event->key();
  if (event->modifiers() == Qt::ControlModifier &&
      (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End)) {
    emit moveKeyPressed(key);
    event->accept();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

}  // namespace ui

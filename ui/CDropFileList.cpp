/*
 * Turns files and folders dropped from a file manager into callback calls or list rows. The drag
 * and drop events accept only data with at least one local path; dropEvent queues OnDropFiles, so
 * the work runs after the event has returned. There each path goes through ResolveShortcut, then
 * through ClassifyDroppedPath, which applies the flags in settings_. What passes goes to a
 * callback or, without the Callback flag, to AddDroppedPath.
 */
#include "CDropFileList.h"

#include <sys/stat.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Gives the paths in the file system's byte encoding, as stat needs them. URLs that aren't local
// are left out, so an empty result makes the event handlers ignore the drag.
std::vector<std::string> LocalPaths(const QMimeData* mime) {
  std::vector<std::string> paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  return paths;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The escapes a desktop-entry string value may hold.
std::string Unescaped(const std::string& value) {
  // A backslash before any other character gives that character alone, so two backslashes become
  // one; a backslash at the very end is kept.
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      default: out += value[i]; break;
    }
  }
  return out;
}

// The local file a desktop entry of type Link points at, or empty.
std::string DesktopLinkTarget(const std::string& path) {
  // Desktop entries are small; a picture dropped on the list is only peeked at.
  constexpr std::streamsize kLargestEntry = 64 * 1024;
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text(static_cast<std::size_t>(kLargestEntry), '\0');
  in.read(text.data(), kLargestEntry);
  // A file shorter than the limit makes read fail at its end, but gcount still tells how much
  // arrived; without the cut the zero padding would be parsed too.
  text.resize(static_cast<std::size_t>(in.gcount()));

  bool inEntry = false;
  bool sawGroup = false;
  std::string type, url;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // The first group has to be the main one; later groups merely switch inEntry off, so their
      // keys can't replace the main Type and URL.
      if (!sawGroup && line != "[Desktop Entry]") return {};
      sawGroup = true;
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    if (!sawGroup) return {};  // not a desktop entry
    if (!inEntry) continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = Trimmed(line.substr(0, equals));
    const std::string value = Unescaped(Trimmed(line.substr(equals + 1)));
    if (key == "Type") type = value;
    if (key == "URL") url = value;
  }
  if (type != "Link" || url.empty()) return {};
  // An absolute path is taken as written, without percent decoding; anything else has to be a file
  // URL, so a link to a web page gives empty.
  if (url[0] == '/') return url;
  const QUrl target(QString::fromUtf8(url));
  if (!target.isLocalFile()) return {};
  return QFile::encodeName(target.toLocalFile()).toStdString();
}

// The extension as the path's last component has it, from its last dot; a space after that
// dot means there is none.
std::string PathExtension(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = std::string::npos;
  // For /a.b/pic.one.jpg the scan starts after the last slash and ends with .jpg; for "pic.jpg
  // old" the space clears the dot and the result is empty.
  for (std::size_t i = nameStart; i < path.size(); ++i) {
    if (path[i] == '.') dot = i;
    else if (path[i] == ' ') dot = std::string::npos;
  }
  return dot == std::string::npos ? std::string() : path.substr(dot);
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
}

bool CDropFileList::SetDropSettings(const DropSettings& settings) {
  // With the Callback flag the single-path callback is required even if callbackAll is given; a
  // refusal leaves the previous settings in force.
  if ((settings.flags & DropFlag::Callback) && !settings.callback) return false;
  settings_ = settings;
  return true;
}

void CDropFileList::dragEnterEvent(QDragEnterEvent* event) {
  if (LocalPaths(event->mimeData()).empty()) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void CDropFileList::dragMoveEvent(QDragMoveEvent* event) {
  if (LocalPaths(event->mimeData()).empty()) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void CDropFileList::dropEvent(QDropEvent* event) {
  // Copied out now, because the mime data belongs to the event and may be gone when the queued
  // call runs.
  std::vector<std::string> paths = LocalPaths(event->mimeData());
  if (paths.empty()) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  // The file manager is told the drop is done at once; adding a large folder can take long.
  QMetaObject::invokeMethod(this, [this, paths = std::move(paths)] { OnDropFiles(paths); }, Qt::QueuedConnection);
}

void CDropFileList::OnDropFiles(const std::vector<std::string>& paths) {
  // Everything about this drop stays local: a nested drop may run while the callback works.
  std::vector<picturelist::PathToAdd> accepted;
  for (const std::string& dropped : paths) {
    std::string current = dropped;
    // Followed one step only: a link that leads to a desktop entry gives the entry's own path, not
    // its target.
    const std::string target = ResolveShortcut(current);
    if (!target.empty()) current = target;
    DroppedKind kind{};
    if (!ClassifyDroppedPath(current, kind)) continue;
    if (settings_.flags & DropFlag::Callback) {
      if (settings_.callbackAll)
        accepted.push_back({current, kind});
      else if (settings_.callback)
        settings_.callback(*this, current, kind);
    } else {
      AddDroppedPath(current);
    }
  }
  // Only the callbackAll branch fills this list, so a drop with nothing acceptable makes no call.
  if (!accepted.empty()) settings_.callbackAll(*this, accepted);
}

std::string CDropFileList::ResolveShortcut(const std::string& path) {
  if (path.empty()) return {};
  std::error_code ec;
  // Tested before stat, which would follow the link and hide it. With /a/pics pointing to ../b the
  // result is /a/../b, not normalised.
  if (fs::is_symlink(path, ec)) {
    fs::path target = fs::read_symlink(path, ec);
    if (ec || target.empty()) return {};
    // A relative link is relative to the folder that holds it.
    if (target.is_relative()) target = fs::path(path).parent_path() / target;
    return target.string();
  }
  struct stat status {};
  // Only regular files are opened and searched for a desktop entry; folders and devices count as
  // no shortcut.
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  return DesktopLinkTarget(path);
}

bool CDropFileList::ClassifyDroppedPath(const std::string& path, DroppedKind& kind) const {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  if ((settings_.flags & DropFlag::Folders) && S_ISDIR(status.st_mode)) {
    kind = DroppedKind::Folder;
    return true;
  }
  if (!(settings_.flags & DropFlag::Files) || !S_ISREG(status.st_mode)) return false;
  // Set before the extension test, so kind means something to the caller only when the result is
  // true.
  kind = DroppedKind::File;
  if (settings_.flags & DropFlag::ExtensionFilter) {
    // The extension includes its dot, so the setting must too. Folders have returned above and are
    // never filtered by extension.
    const QString extension = QString::fromUtf8(PathExtension(path));
    if (extension.compare(QString::fromUtf8(settings_.extension), Qt::CaseInsensitive) != 0) return false;
  }
  return true;
}

std::int32_t CDropFileList::AddDroppedPath(const std::string& path) {
  const QString text = QFile::decodeName(QByteArray::fromStdString(path));
  // A match on the whole text, ignoring case, counts as a duplicate and gives -1 instead of a row.
  if (!(settings_.flags & DropFlag::Duplicates) && !findItems(text, Qt::MatchFixedString, 0).isEmpty()) return -1;
  auto* item = new QTreeWidgetItem(QStringList{text});  // the list owns its rows
  insertTopLevelItem(0, item);
  return indexOfTopLevelItem(item);
}

void CDropFileList::keyPressEvent(QKeyEvent* event) {
  // Emitted before the base class acts, so a directly connected slot still sees the selection as
  // it was before the key.
  emit keyDown(event->key());
  QTreeWidget::keyPressEvent(event);
}

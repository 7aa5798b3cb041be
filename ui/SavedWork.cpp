#include "SavedWork.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace ui {

namespace {

// Named once here; the organisation and application names the program sets pick the file.
const QString kPictures = QStringLiteral("work/pictures");
const QString kAlbumName = QStringLiteral("work/albumName");
const QString kCartridgeSize = QStringLiteral("work/cartridgeSize");
const QString kAutoRotate = QStringLiteral("work/autoRotate");

QString FolderKey(FileDialogKind kind) {
  switch (kind) {
    case FileDialogKind::SaveAs: return QStringLiteral("folders/saveAs");
    case FileDialogKind::AddPictures: return QStringLiteral("folders/addPictures");
    case FileDialogKind::AddFolder: return QStringLiteral("folders/addFolder");
  }
  return {};
}

}  // namespace

std::optional<SavedWork> LoadSavedWork() {
  const QSettings settings;
  if (!settings.contains(kAlbumName)) return std::nullopt;
  SavedWork work;
  work.pictures = settings.value(kPictures).toStringList();
  work.albumName = settings.value(kAlbumName).toString();
  work.cartridgeSize = settings.value(kCartridgeSize).toInt();
  work.autoRotate = settings.value(kAutoRotate, true).toBool();
  return work;
}

void SaveWork(const SavedWork& work) {
  QSettings settings;
  settings.setValue(kPictures, work.pictures);
  settings.setValue(kAlbumName, work.albumName);
  settings.setValue(kCartridgeSize, work.cartridgeSize);
  settings.setValue(kAutoRotate, work.autoRotate);
}

QString LastFolder(FileDialogKind kind) {
  const QString folder = QSettings().value(FolderKey(kind)).toString();
  if (!folder.isEmpty() || kind != FileDialogKind::SaveAs) return folder;
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  return !pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath();
}

void SetLastFolder(FileDialogKind kind, const QString& folder) { QSettings().setValue(FolderKey(kind), folder); }

}  // namespace ui

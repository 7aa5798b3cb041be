/*
 * Asks which pictures or folder to add, starting each dialog in its own remembered folder and
 * updating that only after a choice. A cancelled dialog yields an empty list.
 */
#include "ui/dialogs/AddPicturesDialogs.h"

#include <QFileInfo>

#include "album/picture/PictureFormats.h"
#include "ui/layout/UserPrompts.h"
#include "ui/window/SavedWork.h"

namespace ui {

QString PictureFileFilter() {
  QStringList patterns;
  for (const album::PictureFormat& format : album::PictureFormats()) {
    if (!album::ReadsHere(format)) continue;
    // Formats may share an extension; each pattern is listed once, in the table's order.
    for (const std::string_view extension : album::ExtensionsOf(format))
      if (const QString pattern = QStringLiteral("*.") + QLatin1String(extension.data(), extension.size());
          !patterns.contains(pattern))
        patterns << pattern;
  }
  const QString pictures = patterns.join(u' ');
  // One arg call fills both %1 places: with "*.jpg *.png" the first entry becomes "Pictures and
  // Albums (*.jpg *.png *.gba)".
  return QStringLiteral("Pictures and Albums (%1 *.gba);;Pictures (%1);;Zelvik Albums for GBA (*.gba);;All Files (*)")
      .arg(pictures);
}

QStringList AskPicturesToAdd(QWidget* owner) {
  const QStringList files = Prompts().AskOpenFiles(
      {owner, QStringLiteral("Add Pictures"), LastFolder(FileDialogKind::AddPictures), PictureFileFilter()});
  // The first file's folder stands for the whole selection.
  if (!files.isEmpty()) SetLastFolder(FileDialogKind::AddPictures, QFileInfo(files.first()).absolutePath());
  return files;
}

QStringList AskFolderToAdd(QWidget* owner) {
  const std::optional<QString> folder =
      Prompts().AskFolder({owner, QStringLiteral("Add Folder"), LastFolder(FileDialogKind::AddFolder), QString()});
  if (!folder) return {};
  // Next time it opens beside this one, where its siblings are.
  SetLastFolder(FileDialogKind::AddFolder, QFileInfo(*folder).absolutePath());
  return {*folder};
}

}  // namespace ui

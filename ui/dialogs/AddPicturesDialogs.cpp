#include "ui/dialogs/AddPicturesDialogs.h"

#include <FreeImage.h>

#include <QFileInfo>

#include "album/codecs/ModernDecode.h"
#include "ui/layout/UserPrompts.h"
#include "ui/window/SavedWork.h"

namespace ui {

QString PictureFileFilter() {
  QStringList patterns;
  for (int format = 0; format < FreeImage_GetFIFCount(); ++format) {
    const auto fif = static_cast<FREE_IMAGE_FORMAT>(format);
    if (!FreeImage_FIFSupportsReading(fif)) continue;
    const char* extensions = FreeImage_GetFIFExtensionList(fif);
    for (const QString& extension : QString::fromLatin1(extensions ? extensions : "").split(u',', Qt::SkipEmptyParts))
      if (const QString pattern = QStringLiteral("*.") + extension.trimmed(); !patterns.contains(pattern))
        patterns << pattern;
  }
  for (const char* extension : album::kModernExtensions) patterns << QStringLiteral("*.") + QLatin1String(extension);
  const QString pictures = patterns.join(u' ');
  return QStringLiteral("Pictures and Albums (%1 *.gba);;Pictures (%1);;Zelvik Albums for GBA (*.gba);;All Files (*)")
      .arg(pictures);
}

QStringList AskPicturesToAdd(QWidget* owner) {
  const QStringList files = Prompts().AskOpenFiles(
      {owner, QStringLiteral("Add Pictures"), LastFolder(FileDialogKind::AddPictures), PictureFileFilter()});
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

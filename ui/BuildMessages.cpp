/*
 * Words two notices for the album builder, one for a written album and one for pictures missing
 * since the last session, and shows them through the shared prompts.
 */
#include "BuildMessages.h"

#include <QFileInfo>
#include <QUrl>

#include "UrlLauncher.h"
#include "UserPrompts.h"

namespace ui {

namespace {
// Beyond this many, the notice names the pictures that have gone only by their number.
constexpr qsizetype kGoneNamed = 12;
}  // namespace

void ShowAlbumWritten(QWidget* owner, const QString& albumFile, std::int32_t pictures) {
  const QString count = pictures == 1 ? QStringLiteral("1 picture") : QStringLiteral("%1 pictures").arg(pictures);
  const BoxAnswer answer =
      Prompts().ShowMessage({owner, QStringLiteral("Album Built"),
                             QStringLiteral("The album was written with %1:\n%2").arg(count, albumFile),
                             BoxIcon::Information, BoxButtons::OpenFolderOk, false});
  if (answer != BoxAnswer::OpenFolder) return;
  // absolutePath drops the file name and resolves a relative path, so the folder holding the album
  // is what opens.
  Launcher().OpenWithDesktop(QUrl::fromLocalFile(QFileInfo(albumFile).absolutePath()), nullptr);
}

// Expects at least one path: an empty list would still show a box, counting 0 pictures.
void ShowPicturesGone(QWidget* owner, const QStringList& paths) {
  QString text = paths.size() == 1 ? QStringLiteral("This picture of the last session is gone and left the list:")
                                   : QStringLiteral("These %1 pictures of the last session are gone and left the list:")
                                         .arg(paths.size());
  for (qsizetype i = 0; i < paths.size() && i < kGoneNamed; ++i) text += u'\n' + paths[i];
  // With 15 paths, 12 are listed and "... and 3 more" follows; exactly 12 get no such line.
  if (paths.size() > kGoneNamed) text += QStringLiteral("\n... and %1 more").arg(paths.size() - kGoneNamed);
  Prompts().ShowMessage({owner, QStringLiteral("Pictures not found"), text, BoxIcon::Warning, BoxButtons::Ok, false});
}

}  // namespace ui

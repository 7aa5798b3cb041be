// What the window keeps between runs, in the application's settings: the list, the album name,
// the cartridge size, auto-rotate, and the folders its file dialogs last used.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace ui {

struct SavedWork {
  QStringList pictures;  // the list's paths, in order
  QString albumName;
  int cartridgeSize = 0;  // size index
  bool autoRotate = true;
  // Picture options, once there are some, are kept beside these under "work/pictureOptions/".
};

// Nothing when no run has saved its work yet.
std::optional<SavedWork> LoadSavedWork();
void SaveWork(const SavedWork& work);

enum class FileDialogKind { SaveAs, AddPictures, AddFolder };
// The folder the dialog was last left in; empty when it has not been used. Save As starts in
// the Pictures folder (or home) the first time.
QString LastFolder(FileDialogKind kind);
void SetLastFolder(FileDialogKind kind, const QString& folder);

}  // namespace ui

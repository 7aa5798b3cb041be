// What the window keeps between runs, in the application's settings: the list, the album name,
// the cartridge size, auto-rotate, the preview's choice, the window's size and place, the
// picture options, and the folders its file dialogs last
// used.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "album/ConversionSettings.h"

namespace ui {

struct SavedWork {
  QStringList pictures;  // the list's paths, in order
  QString albumName;
  int cartridgeSize = 0;  // size index
  bool autoRotate = true;
  bool asOnHandheld = false;   // the preview shows the record
  QByteArray windowGeometry;   // the window's size and place (QWidget::saveGeometry); empty: none
};

// Nothing when no run has saved its work yet.
std::optional<SavedWork> LoadSavedWork();
void SaveWork(const SavedWork& work);

// How pictures become records, kept beside the work under "work/pictureOptions/" as soon as
// they are chosen. The classic pipeline when none were kept; a value not understood (a later
// version's word, a hand-edited number) falls back to the classic choice or is clamped.
album::ConversionSettings LoadPictureOptions();
void SavePictureOptions(const album::ConversionSettings& options);

enum class FileDialogKind { SaveAs, AddPictures, AddFolder };
// The folder the dialog was last left in; empty when it has not been used. Save As starts in
// the Pictures folder (or home) the first time.
QString LastFolder(FileDialogKind kind);
void SetLastFolder(FileDialogKind kind, const QString& folder);

}  // namespace ui

// What the window keeps between runs, in the application's settings: the list, the album name,
// the cartridge size, auto-rotate, the preview's choice, the window's size and place, the
// picture options, and the folders its file dialogs last
// used.
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <optional>

#include "album/convert/ConversionSettings.h"
#include "album/format/AlbumLayout.h"

namespace ui {

struct SavedWork {
  QStringList pictures;  // the list's paths, in order
  QString albumName;
  int cartridgeSize = 0;  // size index
  bool autoRotate = true;
  bool asOnHandheld = false;  // the preview shows the record
  bool unlitScreen = false;   // records as the original unlit screen shows them
  QByteArray windowGeometry;  // the window's size and place (QWidget::saveGeometry); empty: none
};

// A settings file that is not a regular file (a named pipe, a device) would stop the window at
// its start, waiting for a writer that never comes. Looked for before every use of the
// settings: where one is found it is left alone, and the settings of this run go to a private
// folder, forgotten at the end. Gives the sentence that tells the person, or nothing.
QString KeepSettingsFromBlocking();
// The settings of this program: every use goes through here, so that none blocks on a file
// that is not a regular file.
QSettings Settings();

// Nothing when no run has saved its work yet.
std::optional<SavedWork> LoadSavedWork();
void SaveWork(const SavedWork& work);

// How pictures become records, kept beside the work under "work/pictureOptions/" as soon as
// they are chosen. The classic pipeline when none were kept; a value not understood (a later
// version's word, a hand-edited number) falls back to the classic choice or is clamped.
album::ConversionSettings LoadPictureOptions();
void SavePictureOptions(const album::ConversionSettings& options);

// The padding after the album ("work/padding": none, 128k or pow2, as on the command line);
// none when not kept or not understood.
album::RomPadding LoadPadding();
void SavePadding(album::RomPadding padding);

// Whether albums carry captions ("work/captions": the album's name, each picture's date taken
// and file name); true when not kept.
bool LoadCaptions();
void SaveCaptions(bool captions);

enum class FileDialogKind { SaveAs, AddPictures, AddFolder };
// The folder the dialog was last left in; empty when it has not been used. Save As starts in
// the Pictures folder (or home) the first time.
QString LastFolder(FileDialogKind kind);
void SetLastFolder(FileDialogKind kind, const QString& folder);

}  // namespace ui

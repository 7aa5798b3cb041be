/*
 * Stores the window's work, the picture options and the last used folders through QSettings, each
 * under a fixed key. Every function opens its own short-lived QSettings, so no state is shared
 * here beyond the key names. Values are checked or given defaults on loading, because the stored
 * settings may be incomplete or edited by hand.
 */
#include "SavedWork.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

namespace ui {

namespace {

// Named once here; the organisation and application names the program sets pick the file.
const QString kPictures = QStringLiteral("work/pictures");
const QString kAlbumName = QStringLiteral("work/albumName");
const QString kCartridgeSize = QStringLiteral("work/cartridgeSize");
const QString kAutoRotate = QStringLiteral("work/autoRotate");
// Shape and colour are stored as words rather than enum numbers, so renumbering the enums doesn't
// change what a saved setting means.
const QString kShape = QStringLiteral("work/pictureOptions/shape");
const QString kColour = QStringLiteral("work/pictureOptions/colour");
const QString kDither = QStringLiteral("work/pictureOptions/ditherPercent");
const QString kBrighten = QStringLiteral("work/pictureOptions/brighten");
const QString kColourManaged = QStringLiteral("work/pictureOptions/colourManaged");

// A string_view need not end in a null character, so its length is passed along.
QString Word(std::string_view name) { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }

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
  // The album name marks that work was saved: SaveWork writes the key even when the name is empty,
  // so an empty list with no name still counts as saved.
  if (!settings.contains(kAlbumName)) return std::nullopt;
  SavedWork work;
  work.pictures = settings.value(kPictures).toStringList();
  work.albumName = settings.value(kAlbumName).toString();
  // A missing or unreadable number gives index 0.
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

album::ConversionSettings LoadPictureOptions() {
  const QSettings settings;
  album::ConversionSettings options;
  // A word that ParseShape doesn't know leaves the default shape in place; colour works the same
  // way.
  options.shape = album::ParseShape(settings.value(kShape).toString().toStdString()).value_or(options.shape);
  options.colour = album::ParseColour(settings.value(kColour).toString().toStdString()).value_or(options.colour);
  // A stored 250 becomes 100 and -5 becomes 0; text that is no number reads as 0, which turns
  // dithering off.
  options.ditherPercent = std::clamp(settings.value(kDither, 0).toInt(), 0, 100);
  options.brighten = settings.value(kBrighten, false).toBool();
  options.colourManaged = settings.value(kColourManaged, false).toBool();
  return options;
}

void SavePictureOptions(const album::ConversionSettings& options) {
  QSettings settings;
  settings.setValue(kShape, Word(album::ShapeName(options.shape)));
  settings.setValue(kColour, Word(album::ColourName(options.colour)));
  settings.setValue(kDither, options.ditherPercent);
  settings.setValue(kBrighten, options.brighten);
  settings.setValue(kColourManaged, options.colourManaged);
}

// Only Save As gets a starting folder when none is stored; the other kinds return the empty string
// for the caller to handle.
QString LastFolder(FileDialogKind kind) {
  const QString folder = QSettings().value(FolderKey(kind)).toString();
  if (!folder.isEmpty() || kind != FileDialogKind::SaveAs) return folder;
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // The system can name a Pictures folder that was never created, so it is used only if it exists,
  // with home as the last resort.
  return !pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath();
}

// Each kind has its own key, so leaving one dialog in a folder doesn't move the others.
void SetLastFolder(FileDialogKind kind, const QString& folder) { QSettings().setValue(FolderKey(kind), folder); }

}  // namespace ui

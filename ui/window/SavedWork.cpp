/*
 * Turns the window's state into QSettings entries and back, in load and save pairs for each group
 * of keys. These functions get their QSettings from Settings(), which first runs
 * KeepSettingsFromBlocking(): that checks the files QSettings would read and, if one could block,
 * points both scopes at a temporary folder before the real object is constructed. The check runs
 * anew on each call, so it also covers a file replaced during the run.
 */
#include "ui/window/SavedWork.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

namespace ui {

namespace {

// Named once here; the organisation and application names the program sets pick the file.
const QString kPictures = QStringLiteral("work/pictures");
const QString kAlbumName = QStringLiteral("work/albumName");
const QString kCartridgeSize = QStringLiteral("work/cartridgeSize");
const QString kAutoRotate = QStringLiteral("work/autoRotate");
const QString kAsOnHandheld = QStringLiteral("work/asOnHandheld");
const QString kUnlitScreen = QStringLiteral("work/unlitScreen");
const QString kWindowGeometry = QStringLiteral("work/windowGeometry");
const QString kShape = QStringLiteral("work/pictureOptions/shape");
const QString kColour = QStringLiteral("work/pictureOptions/colour");
const QString kDither = QStringLiteral("work/pictureOptions/ditherPercent");
const QString kBrighten = QStringLiteral("work/pictureOptions/brighten");
// A key of its own since colour management became the default: the old key mostly holds the
// old default, not a choice.
const QString kColourManaged = QStringLiteral("work/pictureOptions/colourManagement");
const QString kPadding = QStringLiteral("work/padding");
const QString kCaptions = QStringLiteral("work/captions");

// The view need not end in a null character, so its length is passed along.
QString Word(std::string_view name) { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }

QString FolderKey(FileDialogKind kind) {
  switch (kind) {
    case FileDialogKind::SaveAs: return QStringLiteral("folders/saveAs");
    case FileDialogKind::AddPictures: return QStringLiteral("folders/addPictures");
    case FileDialogKind::AddFolder: return QStringLiteral("folders/addFolder");
  }
  return {};
}

// The folder QSettings keeps a scope's files in, learnt from settings of a name no one uses:
// constructing settings reads their files, and ours may be the ones that block.
QString SettingsFolder(QSettings::Scope scope) {
  const QSettings unused(QSettings::NativeFormat, scope,
                         QStringLiteral("zelvik-unused-%1").arg(QCoreApplication::applicationPid()),
                         QStringLiteral("unused"));
  // One path() drops the file name, the other the folder named after the organisation:
  // base/zelvik-unused-42/unused.conf gives base.
  return QFileInfo(QFileInfo(unused.fileName()).path()).path();
}

// The files QSettings reads for this application: its own and its organisation's, the user's
// and the system's.
QStringList SettingsFiles() {
  QString organisation = QCoreApplication::organizationName();
  // QSettings puts this name in place of an empty organisation, so the paths to check must carry
  // it too.
  if (organisation.isEmpty()) organisation = QStringLiteral("Unknown Organization");
  const QString application = QCoreApplication::applicationName();
  QStringList files;
  for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
    const QString folder = SettingsFolder(scope);
    files << folder + '/' + organisation + '/' + application + QStringLiteral(".conf")
          << folder + '/' + organisation + QStringLiteral(".conf");
  }
  return files;
}

// stat() learns the type without opening the file, so the check itself cannot wait on a pipe. It
// follows links: a link to a pipe counts as a pipe. A file that does not exist gives false.
bool WouldBlock(const QString& file) {
  struct stat status {};
  return ::stat(QFile::encodeName(file).constData(), &status) == 0 &&
         (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) || S_ISSOCK(status.st_mode));
}

// The private folder a run's settings go to once a settings file is found unreadable.
QString StandInFolder() {
  // Created on the first call and the same for the rest of the run; QTemporaryDir deletes it when
  // the static is destroyed at exit.
  static const std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>();
  return folder->path();
}

}  // namespace

QString KeepSettingsFromBlocking() {
  static QString told;  // once the settings went to the stand-in, whoever asks later hears why
  for (const QString& file : SettingsFiles()) {
    if (!WouldBlock(file)) continue;
    // setPath() affects only QSettings objects constructed afterwards, so it must come before
    // Settings() makes its own. Both scopes move even for one bad file, because a user-scope
    // QSettings also falls back to the system's files.
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
      QSettings::setPath(QSettings::NativeFormat, scope, StandInFolder());
    told = QStringLiteral(
               "The settings file %1 is not a regular file (a named pipe or a device), so it is not "
               "read. What you do in this run is not kept for the next.")
               .arg(QDir::toNativeSeparators(file));
    return told;
  }
  return SettingsFolder(QSettings::UserScope) == StandInFolder() ? told : QString();
}

QSettings Settings() {
  (void)KeepSettingsFromBlocking();
  // QSettings cannot be copied; returned unnamed, it is constructed directly in the caller.
  return QSettings();
}

std::optional<SavedWork> LoadSavedWork() {
  const QSettings settings = Settings();
  // Options, padding, captions and folders are saved separately, so other keys may exist before
  // any work does. SaveWork() writes this one even when the name is empty, which makes its
  // presence the sign of saved work.
  if (!settings.contains(kAlbumName)) return std::nullopt;
  SavedWork work;
  // The settings file holds a list of one path as a plain string; toStringList() makes it a list
  // of one again.
  work.pictures = settings.value(kPictures).toStringList();
  work.albumName = settings.value(kAlbumName).toString();
  work.cartridgeSize = settings.value(kCartridgeSize).toInt();
  work.autoRotate = settings.value(kAutoRotate, true).toBool();
  work.asOnHandheld = settings.value(kAsOnHandheld, false).toBool();
  work.unlitScreen = settings.value(kUnlitScreen, false).toBool();
  work.windowGeometry = settings.value(kWindowGeometry).toByteArray();
  return work;
}

void SaveWork(const SavedWork& work) {
  // setValue() only collects the changes; the destructor writes out what is still pending when
  // this goes out of scope.
  QSettings settings = Settings();
  settings.setValue(kPictures, work.pictures);
  settings.setValue(kAlbumName, work.albumName);
  settings.setValue(kCartridgeSize, work.cartridgeSize);
  settings.setValue(kAutoRotate, work.autoRotate);
  settings.setValue(kAsOnHandheld, work.asOnHandheld);
  settings.setValue(kUnlitScreen, work.unlitScreen);
  settings.setValue(kWindowGeometry, work.windowGeometry);
}

album::RomPadding LoadPadding() {
  const QString word = Settings().value(kPadding).toString();
  if (word == QStringLiteral("128k")) return album::RomPadding::Multiple128K;
  if (word == QStringLiteral("pow2")) return album::RomPadding::PowerOfTwo;
  // "none", a missing key and an unknown word all end here, so "none" needs no test of its own.
  return album::RomPadding::None;
}

void SavePadding(album::RomPadding padding) {
  // These words must stay the ones LoadPadding() compares with, or a saved choice reads back as
  // None.
  const char* word = padding == album::RomPadding::Multiple128K ? "128k"
                     : padding == album::RomPadding::PowerOfTwo ? "pow2"
                                                                : "none";
  Settings().setValue(kPadding, QString::fromLatin1(word));
}

bool LoadCaptions() { return Settings().value(kCaptions, true).toBool(); }

void SaveCaptions(bool captions) { Settings().setValue(kCaptions, captions); }

album::ConversionSettings LoadPictureOptions() {
  const QSettings settings = Settings();
  album::ConversionSettings options;
  // A word the parser does not recognise leaves the default that `options` was constructed with.
  options.shape = album::ParseShape(settings.value(kShape).toString().toStdString()).value_or(options.shape);
  options.colour = album::ParseColour(settings.value(kColour).toString().toStdString()).value_or(options.colour);
  // A stored 250 becomes 100 and -5 becomes 0; text that is no number reads as 0.
  options.ditherPercent = std::clamp(settings.value(kDither, 0).toInt(), 0, 100);
  options.brighten = settings.value(kBrighten, false).toBool();
  options.colourManaged = settings.value(kColourManaged, options.colourManaged).toBool();
  return options;
}

void SavePictureOptions(const album::ConversionSettings& options) {
  QSettings settings = Settings();
  settings.setValue(kShape, Word(album::ShapeName(options.shape)));
  settings.setValue(kColour, Word(album::ColourName(options.colour)));
  settings.setValue(kDither, options.ditherPercent);
  settings.setValue(kBrighten, options.brighten);
  settings.setValue(kColourManaged, options.colourManaged);
}

QString LastFolder(FileDialogKind kind) {
  const QString folder = Settings().value(FolderKey(kind)).toString();
  // Only Save As goes on to a fallback; the other dialogs get the empty string.
  if (!folder.isEmpty() || kind != FileDialogKind::SaveAs) return folder;
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // Emptiness is tested first because QDir takes an empty path for the current directory.
  return !pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath();
}

void SetLastFolder(FileDialogKind kind, const QString& folder) { Settings().setValue(FolderKey(kind), folder); }

}  // namespace ui

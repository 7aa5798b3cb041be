// The album builder window's build: Save As, the build with its progress window and the list's
// commands off meanwhile, and what is told afterwards.
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <filesystem>

#include "album/base/EveryCore.h"
#include "album/base/TextFormat.h"
#include "album/format/Captions.h"
#include "ui/LocalText.h"
#include "ui/SavedWorkingDirectory.h"
#include "ui/dialogs/CBuildProgressDlg.h"
#include "ui/dialogs/CViewerNotFoundDlg.h"
#include "ui/layout/UserPrompts.h"
#include "ui/window/BuildMessages.h"
#include "ui/window/CAlbumBuilderDlg.h"
#include "ui/window/SavedWork.h"
#include "ui/window/WindowBuildProgress.h"

namespace ui {

namespace {

// Beyond this many, a message names the pictures left out of an album only by their number.
constexpr std::size_t kLeftOutNamed = 12;

}  // namespace

void CAlbumBuilderDlg::OnBuildAlbum() {
  if (life == Life::Building) return;
  if (rows->Count() == 0) {
    ui::Prompts().ShowMessage({this, QStringLiteral("No Picture"), QStringLiteral("There is no Picture in your List"),
                               ui::BoxIcon::Error, ui::BoxButtons::Ok, false});
    return;
  }
  // The bytes written are those read at start; the file must still be there all the same.
  if (std::error_code ec; !std::filesystem::exists(viewerFile, ec)) {
    ui::Prompts().Beep();
    CViewerNotFoundDlg notFound({viewerFile});
    ui::Prompts().RunModal(notFound);
    return;
  }

  // Said before the person picks a file, not after.
  if (album::CountAlbumPictures(*pictures, viewer) > pictureCapacity()) {
    album::WarnOverCapacity(prompter, pictureCapacity());
    return;
  }

  const QString albumName = albumNameEdit->text();
  const ui::SavedWorkingDirectory workingDirectory;
  const std::optional<QString> chosen = ui::Prompts().AskSaveFile(
      {this, QStringLiteral("Save As"), albumName, QStringLiteral("Zelvik Albums for GBA(*.gba);;All Files (*.*)"),
       QStringLiteral("gba"), ui::LastFolder(ui::FileDialogKind::SaveAs)});
  if (!chosen) return;
  workingDirectory.Restore();
  const album::BuildReport report = BuildAlbum(std::filesystem::path(ui::ToLocal(*chosen)));
  // Where an album was written, and under what name, is what the next Save As proposes; a
  // folder the album could not be written to is not.
  if (report.ok()) {
    ui::SetLastFolder(ui::FileDialogKind::SaveAs, QFileInfo(*chosen).absolutePath());
    albumNameEdit->setText(QFileInfo(*chosen).completeBaseName());
  }
  RefreshSelectionDisplay();
  ReportBuild(report);
  if (report.complete()) ui::ShowAlbumWritten(this, *chosen, report.written);
}

album::BuildReport CAlbumBuilderDlg::BuildAlbum(const std::filesystem::path& destination) {
  // The commands that would change the list are off for the whole build, whatever its outcome.
  const QPointer<QWidget> hadFocus = focusWidget();
  life = Life::Building;
  EnableListCommands(false);
  const auto buildOver = qScopeGuard([this, hadFocus] {
    if (life == Life::Building) life = Life::Running;
    EnableListCommands(true);
    if (hadFocus && isVisible()) hadFocus->setFocus();  // disabling the Build button moved it
  });

  ui::WindowBuildProgress progress(
      progressDlg, *this, [this] { return autoRotateCheck->isChecked(); }, album::EveryCore(), pictureOptions);
  progress.SetPadding(padding);
  // The album-name field names the album on the handheld too, unless captions are left out.
  if (ui::LoadCaptions())
    progress.SetCaptionsName(album::AlbumNameFor(destination, albumNameEdit->text().toStdString()));
  return album::BuildAlbum(destination, *pictures, viewer, pictureCapacity(), progress, prompter);
}

void CAlbumBuilderDlg::EnableListCommands(bool enable) {
  for (QWidget* control : std::initializer_list<QWidget*>{topButton, upButton, delButton, downButton, bottomButton,
                                                          clearButton, romSizeCombo, buildButton, addPicturesButton,
                                                          addFolderButton, pictureOptionsButton})
    control->setEnabled(enable);
  // Their keys too.
  for (QAction* action : {addPicturesAction, addFolderAction}) action->setEnabled(enable);
  // The list itself stays live: its selection still shows the preview.
  pictureList->setAcceptDrops(enable);
  pictureList->viewport()->setAcceptDrops(enable);
}

void CAlbumBuilderDlg::ReportBuild(const album::BuildReport& report) {
  // Stopped is the person's own doing; too many pictures the engine has told already.
  if (report.outcome == album::BuildOutcome::Stopped || report.outcome == album::BuildOutcome::OverCapacity) return;
  if (report.complete()) return;

  std::string text = album::DescribeBuild(report);
  auto name = [&text](const std::vector<album::LeftOutPicture>& named, const char* one, const char* several) {
    if (named.empty()) return;
    text += named.size() == 1 ? std::string(one) : album::FormatText(several, static_cast<long>(named.size()));
    for (std::size_t i = 0; i < named.size() && i < kLeftOutNamed; ++i)
      text += "\n" + named[i].path + " (" + named[i].reason + ")";
    if (named.size() > kLeftOutNamed)
      text += album::FormatText("\n... and %ld more", static_cast<long>(named.size() - kLeftOutNamed));
  };
  name(report.leftOut, "\n\nThis picture was left out:", "\n\nThese %ld pictures were left out:");
  name(report.damaged, "\n\nThis picture is damaged:", "\n\nThese %ld pictures are damaged:");
  const QString caption = !report.ok()              ? QStringLiteral("Album not written")
                          : !report.leftOut.empty() ? QStringLiteral("Pictures left out")
                                                    : QStringLiteral("Damaged pictures");
  ui::Prompts().ShowMessage({this, caption, ui::FromLocal(text),
                             report.ok() ? ui::BoxIcon::Warning : ui::BoxIcon::Error, ui::BoxButtons::Ok, false});
}

}  // namespace ui

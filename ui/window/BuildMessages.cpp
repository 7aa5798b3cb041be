/*
 * Words the album window's message boxes and turns the button pressed into a result. The notice of
 * a written album acts on its answer itself, by opening the folder, while the notice of lost
 * pictures only informs. The summary of an add leaves the list as it is: it returns the follow-up
 * chosen, and the caller carries it out. Every box goes through Prompts(), and long runs of names
 * are cut at kGoneNamed.
 */
#include "ui/window/BuildMessages.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <algorithm>

#include "album/format/AlbumLayout.h"
#include "picturelist/CartridgeSizeText.h"

#include "ui/LocalText.h"
#include "ui/UrlLauncher.h"
#include "ui/layout/UserPrompts.h"

namespace ui {

namespace {
// Beyond this many, the notice names the pictures that have gone only by their number.
constexpr qsizetype kGoneNamed = 12;
}  // namespace

void ShowAlbumWritten(QWidget* owner, const QString& albumFile, std::int32_t pictures) {
  const QString count = pictures == 1 ? QStringLiteral("1 picture") : QStringLiteral("%1 pictures").arg(pictures);
  const BoxAnswer answer = Prompts().ShowMessage(
      {owner, QStringLiteral("Album Built"), QStringLiteral("The album was written with %1:\n%2").arg(count, albumFile),
       BoxIcon::Information, BoxButtons::OpenFolderOk, false});
  if (answer != BoxAnswer::OpenFolder) return;
  const QString folder = QFileInfo(albumFile).absolutePath();
  // The desktop may have nothing to show folders with: the person is told where to look.
  auto sayItFailed = [owner = QPointer<QWidget>(owner), folder] {
    // The owner is held weakly because the launcher may call this later; if the window has been
    // destroyed by then, data() gives null.
    Prompts().ShowMessage({owner.data(), QStringLiteral("Open Folder"),
                           QStringLiteral("No program could be started to show the folder:\n%1").arg(folder),
                           BoxIcon::Warning, BoxButtons::Ok, false});
  };
  // A false return is reported here; the callback is for a failure the launcher reports itself.
  if (!Launcher().OpenWithDesktop(QUrl::fromLocalFile(folder), sayItFailed)) sayItFailed();
}

void ShowPicturesGone(QWidget* owner, const QStringList& paths) {
  QString text =
      paths.size() == 1
          ? QStringLiteral("This picture of the last session is gone and left the list:")
          : QStringLiteral("These %1 pictures of the last session are gone and left the list:").arg(paths.size());
  for (qsizetype i = 0; i < paths.size() && i < kGoneNamed; ++i) text += u'\n' + paths[i];
  if (paths.size() > kGoneNamed) text += QStringLiteral("\n... and %1 more").arg(paths.size() - kGoneNamed);
  Prompts().ShowMessage({owner, QStringLiteral("Pictures not found"), text, BoxIcon::Warning, BoxButtons::Ok, false});
}

AddChoice ShowAddSummary(QWidget* owner, const AddSummary& summary, const picturelist::PictureList& list) {
  using picturelist::AddOutcome;
  // A full list is reported even when notAdded is empty. Otherwise no box appears, and the result
  // is the same as for a plain OK.
  if (summary.notAdded.empty() && !summary.listFull) return {};
  std::vector<const picturelist::PathOutcome*> named;
  std::int32_t noRoom = 0, listed = 0;
  // Files without room or already listed are only counted, as each group gets one sentence and
  // perhaps a button; the others are named with their reason.
  for (const picturelist::PathOutcome& item : summary.notAdded) {
    if (item.outcome == AddOutcome::ListFull)
      ++noRoom;
    else if (item.outcome == AddOutcome::AlreadyListed)
      ++listed;
    else
      named.push_back(&item);
  }

  QString text;
  if (summary.listFull) {
    // The full list's own warning, as it always read.
    text = QStringLiteral(
               "You've already reached the maximum amount of pictures (%1 Pics)\n"
               "Please remove some pictures to add new ones\n\n")
               .arg(list.pictureCapacity());
  }
  text += QStringLiteral("%1 added, %2 not added.").arg(summary.added).arg(summary.notAdded.size());
  if (!named.empty()) {
    const auto count = static_cast<qsizetype>(named.size());
    text += count == 1 ? QStringLiteral("\n\nThis was not added to the list:")
                       : QStringLiteral("\n\nThese %1 were not added to the list:").arg(count);
    for (qsizetype i = 0; i < count && i < kGoneNamed; ++i)
      text += QStringLiteral("\n%1: %2")
                  .arg(FromLocal(named[i]->path), QString::fromStdString(picturelist::DescribeOutcome(*named[i])));
    // With 20 not added, 3 for lack of room and 2 already listed, 15 remain to name: 12 are shown,
    // then "... and 3 more".
    if (count > kGoneNamed) text += QStringLiteral("\n... and %1 more").arg(count - kGoneNamed);
  }

  // These two grow in step: the button at position i stands for choices[i].
  QStringList actions;
  std::vector<AddChoice> choices;
  if (noRoom > 0) {
    text += noRoom == 1 ? QStringLiteral("\n\n1 was left out because the list is full.")
                        : QStringLiteral("\n\n%1 were left out because the list is full.").arg(noRoom);
    // Asks about the files left out, not the whole list. When no size would do, no switch button
    // is offered.
    if (const std::optional<int> size = list.SizeHolding(noRoom)) {
      const std::string_view sizeText = picturelist::CartridgeSizeText(*size);
      const QString sizeName = QString::fromUtf8(sizeText.data(), static_cast<qsizetype>(sizeText.size()));
      text += QStringLiteral(" A cartridge of %1 would hold them all.").arg(sizeName);
      actions.push_back(QStringLiteral("Switch to %1").arg(sizeName));
      choices.push_back({AddFollowUp::SwitchSize, *size});
    } else {
      text += QStringLiteral(" Not even the largest cartridge would hold them all.");
    }
  }
  if (listed > 0) {
    text += listed == 1 ? QStringLiteral("\n\n1 is already in the list and was skipped.")
                        : QStringLiteral("\n\n%1 are already in the list and were skipped.").arg(listed);
    actions.push_back(QStringLiteral("Add Again"));
    // The 0 is a filler: the caller reads the size index only for SwitchSize.
    choices.push_back({AddFollowUp::AddAgain, 0});
  }
  const BoxAnswer answer = Prompts().ShowMessage(
      {owner, summary.listFull ? QStringLiteral("Too Many Pictures") : QStringLiteral("Not added"), text,
       BoxIcon::Warning, BoxButtons::Ok, false, actions});
  // Action1 is whichever button was added first, so it means Add Again when no switch was offered.
  if (answer == BoxAnswer::Action1 && !choices.empty()) return choices[0];
  if (answer == BoxAnswer::Action2 && choices.size() > 1) return choices[1];
  return {};
}

}  // namespace ui

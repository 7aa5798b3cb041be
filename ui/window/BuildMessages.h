// What the window tells the person around the list and the build, beyond the boxes the engine
// asks for.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "picturelist/PictureList.h"

class QWidget;

namespace ui {

// After a build that wrote every picture: the album's file and its picture count, with
// "Open Folder" (the folder shown through the desktop) and OK.
void ShowAlbumWritten(QWidget* owner, const QString& albumFile, std::int32_t pictures);

// At start, the rows of the last run whose files have gone: one notice naming them.
void ShowPicturesGone(QWidget* owner, const QStringList& paths);

// What one request to add (a drop, Add Pictures, Add Folder, the paths given at start) did.
struct AddSummary {
  std::int32_t added = 0;                          // files that went on the list
  std::vector<picturelist::PathOutcome> notAdded;  // every other file met, and the paths refused
  bool listFull = false;                           // the list was or became full
};

// What the person chose from the summary besides OK.
enum class AddFollowUp {
  None,
  SwitchSize,  // to the cartridge size given, which holds the list and those left out for room
  AddAgain,    // the files already on the list, once more
};
struct AddChoice {
  AddFollowUp followUp = AddFollowUp::None;
  int sizeIndex = 0;  // SwitchSize
};

// After a request to add that filled the list or left inputs out: one message. A full list's
// warning heads it; then how many were added and how many not; each input left out for a
// reason of its own by name; those left out for want of room and those already on the list by
// their number, with a button for the cartridge size that would hold them all and one to add
// the listed files again. Nothing is shown when every file went on a list with room left.
AddChoice ShowAddSummary(QWidget* owner, const AddSummary& summary, const picturelist::PictureList& list);

}  // namespace ui

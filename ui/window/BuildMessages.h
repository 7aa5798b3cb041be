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

// After one request to add (a drop, Add Pictures, Add Folder, the paths given at start) that
// left inputs out: one warning naming each and why; for those left out for want of room, how
// many they are and which cartridge size would hold them all.
void ShowNotAdded(QWidget* owner, const std::vector<picturelist::PathOutcome>& notAdded,
                  const picturelist::PictureList& list);

}  // namespace ui

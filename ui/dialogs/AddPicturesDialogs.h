// The questions behind "Add Pictures..." and "Add Folder...": each opens where it was last
// left and gives the chosen paths, to be added as a drop of them would be.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

// The file types of the pictures read here (the table of formats' extensions), albums, both
// together and all files, as a Qt filter text.
QString PictureFileFilter();

QStringList AskPicturesToAdd(QWidget* owner);
QStringList AskFolderToAdd(QWidget* owner);

}  // namespace ui

// Tells the person that viewer.bin, which heads every album, is missing, and where to get it.
// Given the places it was looked for, it lists them under the template's controls, each
// file that was there but is no viewer program with the reason. "Choose Viewer..." asks for a
// viewer program kept elsewhere: one that passes the checks is kept for the next starts and
// the dialog ends with kViewerChosen; a file that fails them is refused with a message saying
// why, and the dialog stays.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <filesystem>
#include <vector>

#include "album/programs/ViewerLocation.h"

class QLabel;

namespace ui {

class CHyperLink;

class CViewerNotFoundDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CViewerNotFoundDlg(QWidget* parent = nullptr);
  explicit CViewerNotFoundDlg(const std::vector<std::filesystem::path>& places,
                              const std::vector<album::ViewerRefusal>& refusals = {}, QWidget* parent = nullptr);

  // The result of a run that ended with a viewer chosen (OK gives QDialog::Accepted).
  static constexpr int kViewerChosen = 2;

  void OnChooseViewer();

 private:
  void ShowPlaces(const std::vector<std::filesystem::path>& places, const std::vector<album::ViewerRefusal>& refusals);
  // A plain text under what the dialog shows so far; the dialog grows to hold it.
  QLabel* AddBelow(const QString& text, const QString& name);

  CHyperLink* link;              // 1023
  QPixmap bitmap;                // IDB_SHRUG
  QLabel* picture;               // 1024
  QLabel* adviceText = nullptr;  // below the template: what to do
  QLabel* placesText = nullptr;  // below that, when places were given
};

// Where the notice's link points: the project's address when it is on the web or is there;
// otherwise, in a build tree, the source's README at its section on the viewer.
QString ViewerHelpAddress();

// What the person can do, under the design's own lines.
inline constexpr char kViewerAdvice[] =
    "viewer.bin is made by building the programs (cmake --build), comes with the\n"
    "zelvik-album-viewer package, or can be picked with Choose Viewer...";

}  // namespace ui

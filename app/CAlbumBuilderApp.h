// The window program: starts the framework, switches the splash window on and runs the main
// window modally; the program ends when that run does.
#pragma once

#include <QApplication>
#include <string>
#include <vector>

class CAlbumBuilderApp {
 public:
  CAlbumBuilderApp(int& argc, char** argv);

  // Paths to add to the list once the window is up, in order, as a drop of them would.
  void OpenOnStart(std::vector<std::string> paths) { startPaths_ = std::move(paths); }

  // Runs the main window to its end and gives the program's exit code: -1 when the main
  // window asked to quit so (the viewer was missing), otherwise 0.
  int InitInstance();

 private:
  QApplication framework_;
  std::vector<std::string> startPaths_;
};

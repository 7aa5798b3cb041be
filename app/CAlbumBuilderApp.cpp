#include "CAlbumBuilderApp.h"

#include "ui/CAlbumBuilderDlg.h"
#include "ui/CSplashWindow.h"
#include "ui/PumpMessages.h"

CAlbumBuilderApp::CAlbumBuilderApp(int& argc, char** argv) : framework_(argc, argv) {
  // The main window's modal run is the program's only loop: nothing else ends it.
  QApplication::setQuitOnLastWindowClosed(false);
}

int CAlbumBuilderApp::InitInstance() {
  using namespace ui;
  CSplashWindow::Enable(true);
  // Names where the window keeps its work between runs (the application's name is the program's).
  QCoreApplication::setOrganizationName(QStringLiteral("zelvik"));

  {
    CAlbumBuilderDlg dialog;
    dialog.exec();  // its window is destroyed (image library shut down) before it returns
  }
  return PostedQuitCode().value_or(0);
}

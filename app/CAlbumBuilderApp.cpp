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
  // Names where settings would be kept; none are read or written.
  QCoreApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));

  {
    CAlbumBuilderDlg dialog;
    dialog.exec();  // its window is destroyed (image library shut down) before it returns
  }
  return PostedQuitCode().value_or(0);
}

#include "app/CAlbumBuilderApp.h"

#include <QEvent>

#include "album/base/ProcessSetup.h"
#include "ui/dialogs/CSplashWindow.h"
#include "ui/layout/PumpMessages.h"
#include "ui/window/CAlbumBuilderDlg.h"
#include "ui/window/CDropFileList.h"

namespace {

// Hands the paths to the window's list when the window first appears (after the splash; never
// when the viewer is missing), so they go in exactly as a drop on the list would.
class DropOnShow : public QObject {
 public:
  explicit DropOnShow(std::vector<std::string> paths) : paths_(std::move(paths)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && !paths_.empty()) {
      watched->removeEventFilter(this);
      if (auto* list = watched->findChild<ui::CDropFileList*>()) {
        // After the show has finished, from the window's own loop.
        QMetaObject::invokeMethod(
            list, [list, paths = std::move(paths_)] { list->OnDropFiles(paths); }, Qt::QueuedConnection);
      }
    }
    return false;
  }

 private:
  std::vector<std::string> paths_;
};

}  // namespace

CAlbumBuilderApp::CAlbumBuilderApp(int& argc, char** argv) : framework_(argc, argv) {
  // The main window's modal run is the program's only loop: nothing else ends it.
  QApplication::setQuitOnLastWindowClosed(false);
}

int CAlbumBuilderApp::InitInstance() {
  using namespace ui;
  CSplashWindow::Enable(true);
  // Names where the window keeps its work between runs (the application's name is the program's).
  QCoreApplication::setOrganizationName(QStringLiteral("zelvik"));
  // A file-size limit reached while an album is written is a failed build, not the window's end.
  album::TakeWriteSignalsAsErrors();

  {
    ui::CAlbumBuilderDlg dialog;
    DropOnShow dropOnShow(std::move(startPaths_));
    startPaths_.clear();
    dialog.installEventFilter(&dropOnShow);
    dialog.exec();  // its window is destroyed (image library shut down) before it returns
  }
  return PostedQuitCode().value_or(0);
}

// The window program's start and end, run through its application object: the title picture
// alone first, then the window; the exit code of a normal close and of a start without
// viewer.bin.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "ScriptedUserPrompts.h"
#include "WindowTestSupport.h"
#include "app/CAlbumBuilderApp.h"
#include "ui/CAlbumBuilderDlg.h"
#include "ui/CSplashWindow.h"
#include "ui/CViewerNotFoundDlg.h"

namespace {

CAlbumBuilderApp* application = nullptr;

// Notes the windows of the run as they are shown.
class ShowWatcher : public QObject {
 public:
  std::function<void(QWidget&)> onShow;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show && object->isWidgetType() && onShow) onShow(static_cast<QWidget&>(*object));
    return false;
  }
};

class AlbumBuilderApp : public ::testing::Test {
 protected:
  AlbumBuilderApp() { qApp->installEventFilter(&shows); }
  ~AlbumBuilderApp() override { qApp->removeEventFilter(&shows); }

  uitest::TemporaryWorkingDirectory work;
  uitest::ScriptedUserPrompts prompts;
  ShowWatcher shows;
};

// Runs first: the quit request of the run without viewer.bin stays for the rest of the process.
TEST_F(AlbumBuilderApp, SplashStandsAloneThenTheWindowAndAClosedWindowEndsWithZero) {
  uitest::WriteViewer("viewer.bin", 65536);
  QElapsedTimer clock;
  bool splashShown = false, windowHiddenUnderSplash = false;
  bool splashGoneWhenWindowShown = false;
  qint64 windowShownAfter = -1;
  shows.onShow = [&](QWidget& widget) {
    if (dynamic_cast<ui::CSplashWindow*>(&widget)) {
      splashShown = true;
      windowHiddenUnderSplash = widget.parentWidget() && !widget.parentWidget()->isVisible();
    }
    if (auto* dialog = qobject_cast<CAlbumBuilderDlg*>(&widget); dialog && windowShownAfter < 0) {
      windowShownAfter = clock.elapsed();
      splashGoneWhenWindowShown = ui::CSplashWindow::Instance() == nullptr;
      QTimer::singleShot(0, dialog, [dialog] { dialog->close(); });
    }
  };
  clock.start();
  EXPECT_EQ(application->InitInstance(), 0);
  EXPECT_TRUE(splashShown);
  EXPECT_TRUE(windowHiddenUnderSplash);
  EXPECT_TRUE(splashGoneWhenWindowShown);
  EXPECT_GE(windowShownAfter, 2000);  // the splash stood alone for the whole hold
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(prompts.beeps, 0);
}

TEST_F(AlbumBuilderApp, WithoutViewerTheNoticeIsShownAndTheProgramEndsWithMinusOne) {
  int notices = 0;
  prompts.onModal = [&](QDialog& dialog) {
    if (dynamic_cast<CViewerNotFoundDlg*>(&dialog)) ++notices;
    return int(QDialog::Accepted);
  };
  std::vector<QString> shown;
  shows.onShow = [&](QWidget& widget) {
    if (widget.isWindow()) shown.push_back(QString::fromUtf8(widget.metaObject()->className()));
  };
  EXPECT_EQ(application->InitInstance(), -1);
  EXPECT_EQ(prompts.beeps, 1);
  EXPECT_EQ(notices, 1);
  EXPECT_TRUE(shown.empty()) << shown.front().toStdString();  // neither the window nor the splash
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  CAlbumBuilderApp app(argc, argv);
  application = &app;
  // The window's kept work goes to a folder of the test's own, not the person's settings.
  const QTemporaryDir settingsFolder;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
  return RUN_ALL_TESTS();
}

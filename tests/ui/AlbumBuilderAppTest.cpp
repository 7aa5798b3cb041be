// The window program's start and end, run through its application object: the title picture
// alone first, then the window; the exit code of a normal close and of a start without
// viewer.bin.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "app/BuilderArguments.h"
#include "app/CAlbumBuilderApp.h"
#include "support/ChildProcess.h"
#include "support/ScriptedUserPrompts.h"
#include "support/TestSupport.h"
#include "ui/dialogs/CSplashWindow.h"
#include "ui/dialogs/CViewerNotFoundDlg.h"
#include "ui/window/CAlbumBuilderDlg.h"
#include "ui/window/CDropFileList.h"

namespace {

namespace fs = std::filesystem;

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

  testing_support::TemporaryWorkingDirectory work;
  testing_support::ScriptedUserPrompts prompts;
  ShowWatcher shows;
};

// Runs first: the quit request of the run without viewer.bin stays for the rest of the process.
TEST_F(AlbumBuilderApp, SplashStandsAloneThenTheWindowAndAClosedWindowEndsWithZero) {
  testing_support::WriteFileBytes("viewer.bin", testing_support::MakeViewerBytes(65536));
  QElapsedTimer clock;
  bool splashShown = false, windowHiddenUnderSplash = false;
  bool splashGoneWhenWindowShown = false;
  qint64 windowShownAfter = -1;
  shows.onShow = [&](QWidget& widget) {
    if (dynamic_cast<ui::CSplashWindow*>(&widget)) {
      splashShown = true;
      windowHiddenUnderSplash = widget.parentWidget() && !widget.parentWidget()->isVisible();
    }
    if (auto* dialog = qobject_cast<ui::CAlbumBuilderDlg*>(&widget); dialog && windowShownAfter < 0) {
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

// Paths given to the program go in as a drop of them would, in their order, once the window is
// there: a picture, a folder walked, and a path that is not there, skipped and named.
TEST_F(AlbumBuilderApp, PathsGivenAtStartAreAddedInOrderOnceTheWindowIsUp) {
  testing_support::WriteFileBytes("viewer.bin", testing_support::MakeViewerBytes(65536));
  fs::create_directories("holiday");
  testing_support::SaveOneColourPicture("holiday/beach.png", 60, 40);
  testing_support::SaveOneColourPicture("holiday/hill.png", 40, 60);
  testing_support::SaveOneColourPicture("zebra.png", 60, 40);
  const BuilderArguments arguments = ParseBuilderArguments({"zebra.png", "gone.png", "holiday"});
  ASSERT_EQ(arguments.action, BuilderArguments::Action::Run);
  application->OpenOnStart(arguments.paths);

  int rowsWhenShown = -1;
  QStringList rows;
  shows.onShow = [&](QWidget& widget) {
    auto* dialog = qobject_cast<ui::CAlbumBuilderDlg*>(&widget);
    if (!dialog || rowsWhenShown >= 0) return;
    auto* list = dialog->findChild<ui::CDropFileList*>();
    rowsWhenShown = list->topLevelItemCount();
    // Closes once the rows are in (or after a generous wait, to fail rather than hang).
    auto* poll = new QTimer(dialog);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, dialog, [&, dialog, list, poll, started] {
      if (list->topLevelItemCount() < 3 && started->elapsed() < 20000) return;
      poll->stop();
      for (int i = 0; i < list->topLevelItemCount(); ++i) rows.push_back(list->topLevelItem(i)->text(0));
      dialog->close();
    });
    poll->start(10);
  };
  EXPECT_EQ(application->InitInstance(), 0);
  EXPECT_EQ(rowsWhenShown, 0) << "added after the window is up";
  EXPECT_EQ(rows, QStringList({QStringLiteral("ZEBRA.PNG"), QStringLiteral("BEACH.PNG"), QStringLiteral("HILL.PNG")}));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("Not added"));
  EXPECT_EQ(prompts.messages[0].text.toStdString(), "3 added, 1 not added.\n\nThis was not added to the list:\n" +
                                                        (fs::current_path() / "gone.png").string() + ": not found");
}

TEST(BuilderArgumentsTest, HelpVersionPathsAndWrongOptions) {
  using Action = BuilderArguments::Action;
  const std::string here = fs::current_path().string();
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {{}, Action::Run, {}},
      {{"a.jpg", "/abs/b", "-"}, Action::Run, {here + "/a.jpg", "/abs/b", here + "/-"}},
      {{"--help"}, Action::Help, {}},
      {{"-h", "a.jpg"}, Action::Help, {here + "/a.jpg"}},
      {{"--version"}, Action::Version, {}},
      {{"--version", "--help"}, Action::Help, {}},
      {{"--bogus", "--version"}, Action::Version, {}},  // answered even after a wrong option
      {{"--bogus"}, Action::Usage, {}},
      {{"--", "--help", "-x"}, Action::Run, {here + "/--help", here + "/-x"}},
      // The framework's own options and their values are left to it, with one dash or two.
      {{"-platform", "offscreen", "a.jpg", "--style", "fusion", "-reverse"}, Action::Run, {here + "/a.jpg"}},
      {{"-qmljsdebugger=port:1", "-platform"}, Action::Run, {}},
      {{"-platformx", "a.jpg"}, Action::Usage, {here + "/a.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const BuilderArguments parsed = ParseBuilderArguments(c.args);
    EXPECT_EQ(parsed.action, c.action);
    EXPECT_EQ(parsed.paths, c.paths);
  }
  EXPECT_EQ(ParseBuilderArguments({"--bogus"}).error, "unknown option '--bogus'");
}

// The program answers these before it starts the framework, so without any display at all.
TEST(BuilderProgramTest, HelpVersionAndWrongOptionsNeedNoDisplay) {
  struct Case {
    const char* option;
    int status;
    const char* out;  // begins so
    const char* err;  // contains this
  };
  const Case cases[] = {
      {"--help", 0, "Usage: zelvik-album-builder", ""},
      {"--version", 0, "zelvik-album-builder ", ""},
      {"--bogus", 2, "",
       "zelvik-album-builder: unknown option '--bogus'\nTry 'zelvik-album-builder --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const testing_support::ProgramRun run = testing_support::RunProgram({ZELVIK_BUILDER_PROGRAM, c.option}, [] {
      for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) ::unsetenv(name);
    });
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(std::string_view(run.out).starts_with(c.out)) << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    if (c.status == 0) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.err.find("Usage:"), std::string::npos) << "one line, not the whole usage";
    }
  }
}

TEST_F(AlbumBuilderApp, WithoutViewerTheNoticeIsShownAndTheProgramEndsWithMinusOne) {
  int notices = 0;
  QString places;
  prompts.onModal = [&](QDialog& dialog) {
    if (dynamic_cast<ui::CViewerNotFoundDlg*>(&dialog)) {
      ++notices;
      if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("viewerPlaces"))) places = label->text();
    }
    return int(QDialog::Accepted);
  };
  std::vector<QString> shown;
  shows.onShow = [&](QWidget& widget) {
    if (widget.isWindow()) shown.push_back(QString::fromUtf8(widget.metaObject()->className()));
  };
  EXPECT_EQ(application->InitInstance(), -1);
  EXPECT_EQ(prompts.beeps, 1);
  EXPECT_EQ(notices, 1);
  // The notice names where it looked, the working folder first.
  EXPECT_TRUE(places.startsWith(QStringLiteral("Looked for it in:\n  ") +
                                QString::fromStdString((fs::current_path() / "viewer.bin").string())))
      << places.toStdString();
  EXPECT_TRUE(shown.empty()) << shown.front().toStdString();  // neither the window nor the splash
}

// The window takes its viewer through the same checks and search as the command line: a file
// that is no viewer is named in the notice with its reason.
TEST_F(AlbumBuilderApp, AViewerFileThatIsNoViewerIsNamedWithItsReason) {
  using testing_support::Bytes;
  Bytes badComplement = testing_support::MakeViewerBytes(3000);
  badComplement[0xBD] ^= 0x01;
  const std::string html = "<html>404</html>";
  struct Case {
    const char* name;
    Bytes bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"a web page", Bytes(html.begin(), html.end()), "it is too short to hold a cartridge header (16 bytes)"},
      {"an empty file", {}, "it is empty"},
      {"a wrong complement", badComplement, "its header is wrong (the complement byte does not match)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::WriteFileBytes("viewer.bin", c.bytes);
    QString places;
    prompts.onModal = [&](QDialog& dialog) {
      if (dynamic_cast<ui::CViewerNotFoundDlg*>(&dialog))
        if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("viewerPlaces"))) places = label->text();
      return int(QDialog::Accepted);
    };
    EXPECT_EQ(application->InitInstance(), -1);
    EXPECT_TRUE(places.contains(QString::fromStdString((fs::current_path() / "viewer.bin").string() +
                                                       " (not a viewer program: " + c.reason + ")")))
        << places.toStdString();
  }
}

// A junk viewer.bin in the working folder does not stop the next place's viewer being used;
// the window says which file it passed over and why.
TEST_F(AlbumBuilderApp, AJunkViewerInTheWorkingFolderIsPassedOverWithAWarning) {
  const std::string html = "<html>404</html>";
  testing_support::WriteFileBytes("viewer.bin", testing_support::Bytes(html.begin(), html.end()));
  fs::create_directory("good");
  testing_support::WriteFileBytes("good/viewer.bin", testing_support::MakeViewerBytes(3000));
  ::setenv("ZELVIK_VIEWER", "good/viewer.bin", 1);
  shows.onShow = [&](QWidget& widget) {
    if (auto* dialog = qobject_cast<ui::CAlbumBuilderDlg*>(&widget))
      QTimer::singleShot(0, dialog, [dialog] { dialog->close(); });
  };
  const int result = application->InitInstance();
  ::unsetenv("ZELVIK_VIEWER");
  EXPECT_EQ(result, 0);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(prompts.messages[0].text.startsWith(
      QString::fromStdString("viewer.bin in " + fs::current_path().string() +
                             " is not a viewer program: it is too short to hold a cartridge header (16 bytes).")))
      << prompts.messages[0].text.toStdString();
  EXPECT_TRUE(prompts.messages[0].text.contains(QString::fromStdString((fs::current_path() / "good").string())))
      << prompts.messages[0].text.toStdString();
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

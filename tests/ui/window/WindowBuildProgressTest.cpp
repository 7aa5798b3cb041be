// Builds through the progress window: what the window shows, in order, while the engine
// writes an album; when the auto-rotate box is read, with one conversion at a time and with
// several; the window's life from one build to the next; a build stopped by the window going
// away while events run between rows.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "album/base/FreeImageBitmap.h"
#include "album/build/AlbumBuild.h"
#include "album/format/ViewerImage.h"
#include "picturelist/PictureList.h"
#include "picturelist/PictureRows.h"
#include "res/ResourceIds.h"
#include "support/ScriptedUserPrompts.h"
#include "support/TestSupport.h"
#include "tools/SamplePictures.h"
#include "ui/dialogs/CBuildProgressDlg.h"
#include "ui/layout/UserPrompts.h"
#include "ui/window/WindowBuildProgress.h"

namespace {

namespace fs = std::filesystem;

// What the progress window shows after one call of the build.
struct Shown {
  std::string call;
  bool exists = false;
  bool visible = false;
  QString top;
  QString status;
  int value = 0;
  int minimum = 0;
  int maximum = 0;
  QRect frame;
};

// Passes each call on to the window's progress and notes what the window shows afterwards.
class WatchedProgress : public album::BuildProgress {
 public:
  WatchedProgress(album::BuildProgress& shown, ui::CBuildProgressDlg& dlg) : shown_(shown), dlg_(dlg) {}

  // A reading of the auto-rotate box: what it gave, and how many calls had been noted before.
  struct Read {
    bool on;
    std::size_t atCall;
  };

  std::vector<Shown> log;
  std::vector<Read> reads;
  std::function<void(const std::string& call)> after;  // runs after each call is noted

  bool AutoRotate() override {
    const bool on = shown_.AutoRotate();
    reads.push_back({on, log.size()});
    return on;
  }
  unsigned ConversionThreads() const override { return shown_.ConversionThreads(); }
  void SetStatusLine(std::string_view text) override {
    Note("SetStatusLine", [&] { shown_.SetStatusLine(text); });
  }
  void Begin(std::int32_t total) override {
    Note("Begin", [&] { shown_.Begin(total); });
  }
  void SetTopLine(std::string_view text) override {
    Note("SetTopLine", [&] { shown_.SetTopLine(text); });
  }
  void Advance(std::int32_t amount) override {
    Note("Advance", [&] { shown_.Advance(amount); });
  }
  bool GoOn() override {
    bool goOn = false;
    Note("GoOn", [&] { goOn = shown_.GoOn(); });
    return goOn;
  }
  void RowDone() override {
    Note("RowDone", [&] { shown_.RowDone(); });
  }
  void End() override {
    Note("End", [&] { shown_.End(); });
  }

  std::vector<QString> Lines(const std::string& call, QString Shown::*line) const {
    std::vector<QString> lines;
    for (const Shown& s : log)
      if (s.call == call) lines.push_back(s.*line);
    return lines;
  }
  const Shown& First(const std::string& call) const {
    for (const Shown& s : log)
      if (s.call == call) return s;
    throw std::runtime_error("no call " + call);
  }
  std::size_t FirstIndex(const std::string& call) const {
    for (std::size_t i = 0; i < log.size(); ++i)
      if (log[i].call == call) return i;
    throw std::runtime_error("no call " + call);
  }
  std::size_t IndexOf(const std::string& call, QString Shown::*line, const QString& text) const {
    for (std::size_t i = 0; i < log.size(); ++i)
      if (log[i].call == call && log[i].*line == text) return i;
    throw std::runtime_error("no " + call + " " + text.toStdString());
  }
  const Shown& AtTopLine(const QString& top) const {
    for (const Shown& s : log)
      if (s.call == "SetTopLine" && s.top == top) return s;
    throw std::runtime_error("no top line " + top.toStdString());
  }

 private:
  template <typename Call>
  void Note(const std::string& name, Call call) {
    call();
    Shown s;
    s.call = name;
    if (QDialog* window = dlg_.window()) {
      s.exists = true;
      s.visible = window->isVisible();
      s.top = window->findChild<QLabel*>(QString::number(res::IDC_PROGRESS_TOP))->text();
      s.status = window->findChild<QLabel*>(QString::number(res::IDC_PROGRESS_STATUS))->text();
      const auto* bar = window->findChild<QProgressBar*>(QString::number(res::IDC_PROGRESS_BAR));
      s.value = bar->value();
      s.minimum = bar->minimum();
      s.maximum = bar->maximum();
      s.frame = window->frameGeometry();
    }
    log.push_back(s);
    if (after) after(name);
  }

  album::BuildProgress& shown_;
  ui::CBuildProgressDlg& dlg_;
};

class WindowBuildTest : public ::testing::Test {
 protected:
  WindowBuildTest() {
    mainWindow.setGeometry(40, 30, 640, 480);
    mainWindow.show();
    list.SetCartridgeSize(4);
  }

  // A picture file in the working directory.
  std::string Picture(const char* name, int width, int height, std::uint32_t seed) {
    const fs::path file = folder.path() / name;
    EXPECT_TRUE(tools::SaveSamplePicture({name, width, height, FIF_PNG}, seed, file));
    return file.string();
  }

  void Add(const std::string& path) {
    const std::int32_t rowsBefore = rows.Count();
    EXPECT_TRUE(list.AddPath(path, picturelist::DroppedKind::File).AllAdded()) << path;
    ASSERT_EQ(rows.Count(), rowsBefore + 1) << path;
  }

  album::BuildReport Build(const fs::path& destination) {
    return album::BuildAlbum(destination, list, viewer, list.pictureCapacity(), watched, prompter);
  }

  testing_support::TemporaryWorkingDirectory folder;
  album::FreeImageLibrary freeImage;
  album::ViewerImage viewer = testing_support::MakeViewer(700);
  testing_support::ScriptedUserPrompts prompts;
  QWidget mainWindow;
  ui::WindowPrompter prompter{&mainWindow};
  picturelist::PlainPictureRows rows;
  picturelist::PictureListEvents events;
  picturelist::PictureList list{rows, viewer, prompter, events};
  ui::CBuildProgressDlg progressDlg;
  bool autoRotate = true;
  // One conversion at a time: the box is read as each picture is converted, on its turn.
  ui::WindowBuildProgress windowProgress{progressDlg, mainWindow, [this] { return autoRotate; }, 1};
  WatchedProgress watched{windowProgress, progressDlg};
};

TEST_F(WindowBuildTest, ShowsTheTextsOfEachRowInOrder) {
  // An album of two pictures to put on the list.
  Add(Picture("x.png", 90, 60, 1));
  Add(Picture("y.png", 90, 60, 2));
  const fs::path album = folder.path() / "TWO.gba";
  ASSERT_TRUE(Build(album).ok());
  list.ClearPictureList();
  watched.log.clear();

  // Two portrait pictures around it; the box is switched off after the first row, and the
  // second picture is cropped rather than turned.
  const std::string first = Picture("first.png", 40, 60, 3);
  const std::string last = Picture("last.png", 40, 60, 4);
  Add(first);
  Add(album.string());
  Add(last);
  watched.after = [&](const std::string& call) {
    if (call == "RowDone") autoRotate = false;
  };
  const album::BuildReport report = Build(folder.path() / "OUT.gba");
  ASSERT_TRUE(report.ok()) << album::DescribeBuild(report);
  EXPECT_EQ(report.written, 4);

  // Right after the start: both lines empty, the bar at 0 of the total, over the main window.
  const Shown& begun = watched.First("Begin");
  EXPECT_TRUE(begun.exists);
  EXPECT_TRUE(begun.visible);
  EXPECT_EQ(begun.top, "");
  EXPECT_EQ(begun.status, "");
  EXPECT_EQ(begun.minimum, 0);
  EXPECT_EQ(begun.maximum, 4);
  EXPECT_EQ(begun.value, 0);
  EXPECT_LE((begun.frame.center() - mainWindow.frameGeometry().center()).manhattanLength(), 4);

  const std::vector<QString> topLines = {
      QString::fromStdString("Picture (0000/0003) : " + first),
      QString::fromStdString("Album : " + album.string()),
      QString::fromStdString("Picture (0002/0003) : " + last),
      "Closing Album",
  };
  EXPECT_EQ(watched.Lines("SetTopLine", &Shown::top), topLines);

  const std::vector<QString> statusLines = {
      "Loading",
      "Converting to 24 bits",
      "Rotate",
      "Rescale to GBA resolution",
      "Color Quantize",
      "Generate Thumb",
      "Output to Album",
      "Transfering Pictures",
      "Transfering Thumbs",
      "Loading",
      "Converting to 24 bits",
      "Crop",
      "Rescale to GBA resolution",
      "Color Quantize",
      "Generate Thumb",
      "Output to Album",
      "Writing Thumbs",
  };
  EXPECT_EQ(watched.Lines("SetStatusLine", &Shown::status), statusLines);

  // The box was read for each portrait picture as it was converted: on at the first, off
  // (switched after the first row) at the last.
  ASSERT_EQ(watched.reads.size(), 2u);
  EXPECT_TRUE(watched.reads[0].on);
  EXPECT_FALSE(watched.reads[1].on);
  EXPECT_EQ(watched.reads[0].atCall, watched.IndexOf("SetStatusLine", &Shown::status, "Converting to 24 bits") + 1);
  EXPECT_EQ(watched.log[watched.reads[1].atCall - 1].status, "Converting to 24 bits");
  EXPECT_EQ(watched.log[watched.reads[1].atCall - 1].top, topLines[2]);

  // The bar counts the album's pictures when its row is done, and is full at the end.
  EXPECT_EQ(watched.AtTopLine(topLines[2]).value, 3);
  EXPECT_EQ(watched.AtTopLine("Closing Album").value, 4);
  EXPECT_FALSE(progressDlg.IsWindow());
}

TEST_F(WindowBuildTest, WithSeveralThreadsTheBoxIsReadAsEachConversionStarts) {
  ui::WindowBuildProgress threaded(
      progressDlg, mainWindow, [this] { return autoRotate; }, 3);
  WatchedProgress watchedThreaded(threaded, progressDlg);
  std::vector<std::string> paths;
  for (int i = 0; i < 5; ++i) {
    paths.push_back(Picture(("p" + std::to_string(i) + ".png").c_str(), 40, 60, 20u + static_cast<std::uint32_t>(i)));
    Add(paths.back());
  }
  // The box is switched after every row; the pictures ahead are being converted meanwhile.
  std::vector<bool> boxAtRow;
  watchedThreaded.after = [&](const std::string& call) {
    if (call == "SetTopLine") boxAtRow.push_back(autoRotate);
    if (call == "RowDone") autoRotate = !autoRotate;
  };
  const album::BuildReport report =
      album::BuildAlbum(folder.path() / "OUT.gba", list, viewer, list.pictureCapacity(), watchedThreaded, prompter);
  ASSERT_TRUE(report.ok()) << album::DescribeBuild(report);
  EXPECT_EQ(report.written, 5);

  // One reading per picture, in list order, each taken when that picture's conversion started.
  ASSERT_EQ(watchedThreaded.reads.size(), 5u);
  std::vector<QString> turns;
  for (const QString& status : watchedThreaded.Lines("SetStatusLine", &Shown::status))
    if (status == "Rotate" || status == "Crop") turns.push_back(status);
  ASSERT_EQ(turns.size(), 5u);
  bool readAhead = false;
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(turns[i], watchedThreaded.reads[i].on ? "Rotate" : "Crop");
    if (watchedThreaded.reads[i].on != boxAtRow[i]) readAhead = true;
  }
  // The second picture was started before the first row was done, and at least one picture
  // was turned as the box stood at its start rather than at its turn.
  EXPECT_LE(watchedThreaded.reads[1].atCall, watchedThreaded.FirstIndex("RowDone"));
  EXPECT_TRUE(readAhead);

  // Each picture's steps come on the status line in full, when its row's turn comes.
  const std::vector<QString> statusLines = watchedThreaded.Lines("SetStatusLine", &Shown::status);
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const std::vector<QString> steps(statusLines.begin() + static_cast<std::ptrdiff_t>(7 * i),
                                     statusLines.begin() + static_cast<std::ptrdiff_t>(7 * i + 7));
    EXPECT_EQ(steps, (std::vector<QString>{"Loading", "Converting to 24 bits", turns[i], "Rescale to GBA resolution",
                                           "Color Quantize", "Generate Thumb", "Output to Album"}));
  }
}

TEST_F(WindowBuildTest, AlbumIsTheSameWhateverTheNumberOfThreads) {
  Add(Picture("wide.png", 120, 80, 30));
  Add(Picture("tall.png", 60, 100, 31));
  Add(Picture("square.png", 70, 70, 32));
  Add(Picture("tall2.png", 50, 90, 33));
  testing_support::Bytes first;
  for (const unsigned threads : {1u, 2u, 4u}) {
    SCOPED_TRACE(threads);
    ui::WindowBuildProgress progress(
        progressDlg, mainWindow, [] { return true; }, threads);
    EXPECT_EQ(progress.ConversionThreads(), threads);
    const fs::path out = folder.path() / ("threads-" + std::to_string(threads) + ".gba");
    ASSERT_TRUE(album::BuildAlbum(out, list, viewer, list.pictureCapacity(), progress, prompter).ok());
    if (first.empty()) {
      first = testing_support::ReadFileBytes(out);
    } else {
      EXPECT_TRUE(testing_support::ReadFileBytes(out) == first);
    }
  }
  // The window's own count: every core, and never none.
  EXPECT_EQ(ui::WindowBuildProgress(progressDlg, mainWindow, {}, 0).ConversionThreads(), 1u);
}

TEST_F(WindowBuildTest, WindowLivesForOneBuildAndComesAnewForTheNext) {
  Add(Picture("one.png", 60, 40, 5));
  int windowsDestroyed = 0;
  watched.after = [&](const std::string& call) {
    if (call == "Begin") QObject::connect(progressDlg.window(), &QObject::destroyed, [&] { ++windowsDestroyed; });
  };

  for (int build = 1; build <= 2; ++build) {
    SCOPED_TRACE(build);
    watched.log.clear();
    ASSERT_TRUE(Build(folder.path() / "ONE.gba").ok());

    const Shown& begun = watched.First("Begin");
    EXPECT_TRUE(begun.exists && begun.visible);
    EXPECT_EQ(begun.maximum, 1);
    EXPECT_EQ(begun.value, 0);
    EXPECT_EQ(watched.AtTopLine("Closing Album").value, 1);
    for (const char* call : {"GoOn", "RowDone"}) EXPECT_TRUE(watched.First(call).exists) << call;

    EXPECT_FALSE(progressDlg.IsWindow());
    EXPECT_EQ(windowsDestroyed, build);
    for (QWidget* widget : QApplication::topLevelWidgets())
      EXPECT_NE(widget->objectName(), "CBuildProgressDlg") << "a progress window is left over";
  }
  EXPECT_EQ(testing_support::TemporaryFilesLeft(folder.path()), std::vector<std::string>{});
}

// Enter does nothing; Escape and the close requests ask first: answered No the build goes
// on, answered Yes it stops as Cancel stops it, and no album is written.
TEST_F(WindowBuildTest, EscapeAndCloseDuringABuildAskThenCancel) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    rows.RemoveAll();
    Add(Picture("a.png", 60, 40, 6));
    Add(Picture("b.png", 60, 40, 7));
    prompts.messages.clear();
    prompts.answers = {ui::BoxAnswer::No, ui::BoxAnswer::No, yes ? ui::BoxAnswer::Yes : ui::BoxAnswer::No};
    bool tried = false;
    watched.after = [&](const std::string& call) {
      if (call != "Begin") return;
      // Runs while the build lets events through before its first row.
      QTimer::singleShot(0, [&] {
        QDialog* window = progressDlg.window();
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(window, key);
        window->close();
        window->windowHandle()->close();
        tried = true;
      });
    };

    const fs::path out = folder.path() / "OUT.gba";
    fs::remove(out);
    const album::BuildReport report = Build(out);
    EXPECT_TRUE(tried);
    EXPECT_EQ(prompts.messages.size(), 3u);
    for (const ui::MessageBoxRequest& message : prompts.messages)
      EXPECT_EQ(message.caption, QStringLiteral("Build in progress"));
    if (yes) {
      EXPECT_EQ(report.outcome, album::BuildOutcome::Stopped) << album::DescribeBuild(report);
      EXPECT_FALSE(fs::exists(out));
    } else {
      EXPECT_TRUE(report.ok()) << album::DescribeBuild(report);
      EXPECT_EQ(report.written, 2);
      EXPECT_TRUE(fs::exists(out));
    }
  }
}

TEST_F(WindowBuildTest, WindowDestroyedWhileEventsRunStopsTheBuildBeforeTheNextRow) {
  const std::string first = Picture("a.png", 60, 40, 8);
  Add(first);
  Add(Picture("b.png", 60, 40, 9));
  Add(Picture("c.png", 60, 40, 10));

  struct Case {
    const char* name;
    bool destinationExists;
  };
  for (const Case& c : {Case{"new destination", false}, Case{"existing destination", true}}) {
    SCOPED_TRACE(c.name);
    const fs::path out = folder.path() / (std::string(c.name) + ".gba");
    const std::string before = "an album written earlier";
    if (c.destinationExists) std::ofstream(out, std::ios::binary) << before;
    watched.log.clear();
    // The close handler's part: once the first row is done, the window goes while the
    // build lets events run.
    watched.after = [&](const std::string& call) {
      if (call == "RowDone" && watched.Lines("RowDone", &Shown::top).size() == 1)
        QTimer::singleShot(0, [&] { progressDlg.DestroyWindow(); });
    };

    const album::BuildReport report = Build(out);
    EXPECT_EQ(report.outcome, album::BuildOutcome::Stopped);
    EXPECT_EQ(watched.Lines("SetTopLine", &Shown::top),
              std::vector<QString>{QString::fromStdString("Picture (0000/0003) : " + first)});
    EXPECT_EQ(watched.Lines("GoOn", &Shown::top).size(), 2u);
    EXPECT_EQ(testing_support::TemporaryFilesLeft(folder.path()), std::vector<std::string>{});
    EXPECT_EQ(fs::exists(out), c.destinationExists);
    if (c.destinationExists) {
      EXPECT_EQ(testing_support::ReadFileBytes(out), testing_support::Bytes(before.begin(), before.end()));
    }
    EXPECT_FALSE(progressDlg.IsWindow());
  }
}

}  // namespace

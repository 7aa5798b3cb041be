// Building from the window: the checks before a build, the Save As question, the album it
// writes (the same bytes as the command line), what the window shows and refuses while a
// build runs, what it says about pictures left out, and closing the window during a build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <fstream>
#include <functional>
#include <memory>

#include "album/format/AlbumLayout.h"
#include "album/format/AlbumTrailer.h"
#include "album/format/Captions.h"
#include "res/ResourceIds.h"
#include "support/FakeUrlLauncher.h"
#include "tests/ui/window/AlbumBuilderWindowFixture.h"
#include "tools/HostilePictures.h"
#include "tools/SamplePictures.h"
#include "ui/dialogs/BuildProgressTemplate.h"
#include "ui/dialogs/CViewerNotFoundDlg.h"
#include "ui/layout/DialogTemplate.h"
#include "ui/window/CAlbumBuilderDlg.h"

namespace {

namespace fs = std::filesystem;
using ui::BoxAnswer;
using ui::BoxIcon;

// The size of the caption block the window's build writes after an album's trailer.
std::int64_t CaptionBytes(const fs::path& file, std::int32_t pictures) {
  const auto captions = album::ReadAlbumCaptions(file, kUsualViewer, pictures);
  EXPECT_TRUE(captions.has_value()) << file;
  return captions ? captions->blockBytes : 0;
}

// Calls back each time the main window paints: the build repaints it after every row, and
// the progress window then shows that row.
class PaintWatcher : public QObject {
 public:
  std::function<void()> onPaint;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && onPaint) onPaint();
    return false;
  }
};

// What the progress window showed at one moment.
struct ProgressShown {
  QString top;
  QString status;
  int value = 0;
  int maximum = 0;
};

class BuildFromWindow : public AlbumBuilderWindowFixture {
 protected:
  ~BuildFromWindow() override { window.reset(); }  // before the paint watcher it knows

  // No list from the window before.
  void Open(std::size_t viewerSize = kUsualViewer) {
    AlbumBuilderWindowFixture::Open(viewerSize);
    window->installEventFilter(&paints);
  }

  // A photo-like picture; portrait when higher than wide.
  fs::path Photo(const fs::path& name, int width, int height, std::uint32_t seed) {
    fs::create_directories(At(name).parent_path());
    const FREE_IMAGE_FORMAT format = name.extension() == ".jpg" ? FIF_JPEG : FIF_PNG;
    EXPECT_TRUE(tools::SaveSamplePicture({"sample", width, height, format}, seed, At(name)));
    return name;
  }
  fs::path Album(const fs::path& name, int count) {
    std::vector<fs::path> inputs;
    for (int i = 0; i < count; ++i)
      inputs.push_back(At(Photo("album-sources/" + name.stem().string() + std::to_string(i) + ".png", 90, 60,
                                static_cast<std::uint32_t>(100 + i))));
    EXPECT_TRUE(testing_support::BuildTestAlbum(At(name), inputs, album::ReadViewerImage("viewer.bin").image));
    return name;
  }
  // Answers the Save As question with `destination` and presses Build.
  void BuildTo(const fs::path& destination) {
    prompts.savePaths.push_back(QString::fromStdString(At(destination).string()));
    Click(res::IDC_BUILD);
  }

  QDialog* ProgressWindow() { return window->findChild<QDialog*>(QStringLiteral("CBuildProgressDlg")); }
  ProgressShown Progress() {
    QDialog* progress = ProgressWindow();
    const auto* bar = progress->findChild<QProgressBar*>(QString::number(res::IDC_PROGRESS_BAR));
    return {progress->findChild<QLabel*>(QString::number(res::IDC_PROGRESS_TOP))->text(),
            progress->findChild<QLabel*>(QString::number(res::IDC_PROGRESS_STATUS))->text(), bar->value(),
            bar->maximum()};
  }
  // Calls `during` at each paint of the main window while the progress window is up.
  void WhileBuilding(std::function<void()> during) {
    paints.onPaint = [this, during = std::move(during)] {
      if (ProgressWindow()) during();
    };
  }

  PaintWatcher paints;
};

// --- before the build -----------------------------------------------------------------------

TEST_F(BuildFromWindow, EmptyListIsRefusedEvenWithoutTheViewer) {
  for (const bool viewerThere : {true, false}) {
    SCOPED_TRACE(viewerThere ? "viewer.bin there" : "viewer.bin gone");
    window.reset();
    prompts.messages.clear();
    Open();
    if (!viewerThere) fs::remove("viewer.bin");
    Click(res::IDC_BUILD);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("No Picture"));
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("There is no Picture in your List"));
    EXPECT_EQ(prompts.messages[0].icon, BoxIcon::Error);
    EXPECT_EQ(prompts.messages[0].buttons, ui::BoxButtons::Ok);
    EXPECT_EQ(prompts.messages[0].owner, window.get());
    EXPECT_EQ(prompts.beeps, 0);
    EXPECT_TRUE(prompts.modalDialogs.empty());
    EXPECT_TRUE(prompts.saveRequests.empty());
  }
}

TEST_F(BuildFromWindow, ViewerGoneShowsTheNoticeAndBuildsNothing) {
  Open();
  Drop({Photo("a.png", 60, 40, 1)});
  fs::remove("viewer.bin");
  const QWidget* noticeOwner = window.get();
  int notices = 0;
  prompts.onModal = [&](QDialog& dialog) {
    if (dynamic_cast<ui::CViewerNotFoundDlg*>(&dialog)) ++notices;
    noticeOwner = dialog.parentWidget();
    return int(QDialog::Accepted);
  };
  Click(res::IDC_BUILD);
  EXPECT_EQ(prompts.beeps, 1);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(noticeOwner, nullptr);
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(prompts.saveRequests.empty());
  EXPECT_EQ(testing_support::TemporaryFilesLeft(work.path()), std::vector<std::string>{});
  EXPECT_TRUE(Control<QPushButton>(res::IDC_BUILD).isEnabled());
}

TEST_F(BuildFromWindow, SaveAsProposesTheAlbumNameAndTheWorkingDirectoryComesBack) {
  struct Case {
    const char* name;
    bool chosen;
  };
  for (const Case& c : {Case{"cancelled", false}, Case{"chosen", true}}) {
    SCOPED_TRACE(c.name);
    window.reset();
    prompts.saveRequests.clear();
    Open();
    Drop({Photo("a.png", 60, 40, 2)});
    Control<QLineEdit>(res::IDC_ALBUM_NAME).setText(QStringLiteral("Holiday 2024"));
    // The dialog moves the working directory, as browsing in it may.
    const fs::path elsewhere = At(std::string("elsewhere-") + c.name);
    fs::create_directories(elsewhere);
    prompts.onSaveAs = [&] { fs::current_path(elsewhere); };
    prompts.savePaths = {c.chosen ? std::optional<QString>(QString::fromStdString(At("Holiday 2024.gba").string()))
                                  : std::nullopt};
    bool builtInPlace = false;
    WhileBuilding([&] { builtInPlace = fs::current_path() == work.path(); });
    Click(res::IDC_BUILD);

    ASSERT_EQ(prompts.saveRequests.size(), 1u);
    const ui::SaveFileRequest& request = prompts.saveRequests[0];
    EXPECT_EQ(request.owner, window.get());
    EXPECT_EQ(request.initialName, QStringLiteral("Holiday 2024"));
    EXPECT_EQ(request.filter, QStringLiteral("Zelvik Albums for GBA(*.gba);;All Files (*.*)"));
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("gba"));
    EXPECT_EQ(fs::current_path(), work.path());
    EXPECT_EQ(fs::exists(At("Holiday 2024.gba")), c.chosen);
    EXPECT_EQ(builtInPlace, c.chosen);  // the build ran in the directory from before
    EXPECT_EQ(testing_support::TemporaryFilesLeft(work.path()), std::vector<std::string>{});
    EXPECT_EQ(testing_support::TemporaryFilesLeft(elsewhere), std::vector<std::string>{});
    EXPECT_EQ(prompts.messages.size(), c.chosen ? 1u : 0u);  // the album built
    prompts.onSaveAs = nullptr;
  }
}

// The real Save As dialog, answered from a timer: it opens in the working directory even
// when a folder there has the album's name, proposes the name, and adds the suffix.
TEST(SaveAsDialog, OpensInTheWorkingDirectoryWithTheNameProposed) {
  testing_support::TemporaryWorkingDirectory work;
  fs::create_directory("MyAlbum");  // the photos' folder, named like the album
  struct Seen {
    QString directory, name, suffix;
    QStringList filters;
    bool confirmsReplacing = false;
  };
  for (const bool choose : {false, true}) {
    SCOPED_TRACE(choose ? "chosen" : "cancelled");
    Seen seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        // Only once the name field has the focus, as when a person types: unfocused, it leaves
        // the proposed folder selected, and accepting then opens that folder instead.
        if (!dialog || !dialog->isVisible() || !dialog->findChild<QLineEdit*>()->hasFocus()) continue;
        poll.stop();
        seen = {dialog->directory().absolutePath(), dialog->findChild<QLineEdit*>()->text(), dialog->defaultSuffix(),
                dialog->nameFilters(), !dialog->testOption(QFileDialog::DontConfirmOverwrite)};
        if (choose) {
          dialog->findChild<QLineEdit*>()->setText(QStringLiteral("Holiday"));
          static_cast<QDialog*>(dialog)->accept();
        } else {
          static_cast<QDialog*>(dialog)->reject();
        }
      }
    });
    poll.start(20);
    const std::optional<QString> chosen = ui::Prompts().AskSaveFile(
        {nullptr, QStringLiteral("Save As"), QStringLiteral("MyAlbum"),
         QStringLiteral("Zelvik Albums for GBA(*.gba);;All Files (*.*)"), QStringLiteral("gba"), QString()});
    EXPECT_EQ(seen.directory.toStdString(), work.path().string());
    EXPECT_EQ(seen.name.toStdString(), "MyAlbum");
    EXPECT_EQ(seen.suffix.toStdString(), "gba");
    EXPECT_EQ(seen.filters.join(";;").toStdString(), "Zelvik Albums for GBA(*.gba);;All Files (*.*)");
    EXPECT_TRUE(seen.confirmsReplacing);
    EXPECT_EQ(chosen.has_value(), choose);
    if (choose) {
      EXPECT_EQ(chosen->toStdString(), (work.path() / "Holiday.gba").string());
    }
  }
}

// --- the album ------------------------------------------------------------------------------

TEST_F(BuildFromWindow, AlbumIsByteForByteTheCommandLinesOne) {
  struct Case {
    const char* name;
    bool autoRotate;
  };
  for (const Case& c : {Case{"portraits turned", true}, Case{"portraits upright", false}}) {
    SCOPED_TRACE(c.name);
    window.reset();
    prompts.messages.clear();
    Open();
    // A folder of landscape and portrait photos with a sub-folder, an earlier album, a picture.
    Photo("photos/harbour.jpg", 320, 240, 11);
    Photo("photos/tower.jpg", 180, 320, 12);
    Photo("photos/more/meadow.png", 300, 200, 13);
    Photo("photos/more/lighthouse.png", 150, 260, 14);
    Album("Earlier.gba", 3);
    Photo("pebble.png", 200, 200, 15);
    Drop({"photos", "Earlier.gba", "pebble.png"});
    ASSERT_EQ(window->totalPictures(), 8);
    Control<QCheckBox>(res::IDC_AUTO_ROTATE).setChecked(c.autoRotate);

    // The album-name field, as it was when the build began, is the album's name, as --name is.
    const std::string name = Control<QLineEdit>(res::IDC_ALBUM_NAME).text().toStdString();
    BuildTo("window.gba");
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("Album Built")) << Messages().front().toStdString();

    std::vector<std::string> arguments = {ZELVIK_ALBUM_PROGRAM, "build", "--name=" + name, "-o", "cli.gba"};
    if (!c.autoRotate) arguments.push_back("--no-rotate");
    arguments.insert(arguments.end(), {"photos", "Earlier.gba", "pebble.png"});
    // In the working directory; a run that blocks ends after two minutes instead of hanging.
    const testing_support::ProgramRun cli = testing_support::RunProgram(arguments, [] { ::alarm(120); });
    ASSERT_EQ(cli.status, 0) << cli.err;

    const testing_support::Bytes fromWindow = testing_support::ReadFileBytes(At("window.gba"));
    ASSERT_GT(static_cast<std::int64_t>(fromWindow.size()),
              album::AlbumEnd(kUsualViewer, 8) + album::kAlbumTrailerSize);
    const auto captions = album::ReadAlbumCaptions(At("window.gba"), kUsualViewer, 8);
    ASSERT_TRUE(captions.has_value());
    EXPECT_EQ(captions->albumName, name);
    EXPECT_TRUE(fromWindow == testing_support::ReadFileBytes(At("cli.gba")));
    EXPECT_EQ(testing_support::TemporaryFilesLeft(work.path()), std::vector<std::string>{});
  }
}

TEST_F(BuildFromWindow, ProgressWindowNamesEachRowInTurn) {
  Open();
  Photo("first.jpg", 120, 80, 21);
  Album("Two.gba", 2);
  Photo("last.png", 80, 120, 22);
  Drop({"first.jpg", "Two.gba", "last.png"});
  std::vector<ProgressShown> shown;
  WhileBuilding([&] {
    const ProgressShown now = Progress();
    if (shown.empty() || shown.back().top != now.top) shown.push_back(now);
  });
  BuildTo("three.gba");

  const std::vector<QString> expected = {
      QString::fromStdString("Picture (0000/0003) : " + At("first.jpg").string()),
      QString::fromStdString("Album : " + At("Two.gba").string()),
      QString::fromStdString("Picture (0002/0003) : " + At("last.png").string()),
  };
  std::vector<QString> tops;
  std::vector<int> values;
  for (const ProgressShown& s : shown) {
    if (s.top.isEmpty()) continue;  // between the start and the first row
    tops.push_back(s.top);
    values.push_back(s.value);
    EXPECT_EQ(s.maximum, 4);
  }
  EXPECT_EQ(tops, expected);
  EXPECT_EQ(values, (std::vector<int>{1, 3, 4}));  // the album counts its two pictures
  EXPECT_EQ(ProgressWindow(), nullptr);
  EXPECT_TRUE(fs::exists(At("three.gba")));
}

// --- while a build runs ---------------------------------------------------------------------

TEST_F(BuildFromWindow, ListCommandsAreOffWhileABuildRunsAndOnAfterWhateverTheOutcome) {
  const std::vector<int> listCommands = {res::IDC_TOP,    res::IDC_UP,    res::IDC_DEL,      res::IDC_DOWN,
                                         res::IDC_BOTTOM, res::IDC_CLEAR, res::IDC_ROM_SIZE, res::IDC_BUILD};
  struct Case {
    const char* name;
    std::size_t viewer;
    bool overFull;   // a 2 MB cartridge for seven pictures
    bool filesGone;  // the pictures are deleted before the build
    bool albumWritten;
  };
  const Case cases[] = {
      {"written", kUsualViewer, false, false, true},
      {"no picture converted", kUsualViewer, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.reset();
    fs::remove(At("out.gba"));
    Open(c.viewer);
    std::vector<fs::path> photos;
    for (int i = 0; i < 3; ++i) photos.push_back(Photo("p" + std::to_string(i) + ".png", 90, 60, 30 + i));
    Drop(photos);
    if (c.overFull) {
      Drop({Album("Four.gba", 4)});
      auto& combo = Control<QComboBox>(res::IDC_ROM_SIZE);
      combo.setFocus();
      for (int i = 0; i < 4; ++i) QTest::keyClick(&combo, Qt::Key_Up);
      ASSERT_EQ(window->pictureCapacity(), 4);
    }
    if (c.filesGone)
      for (const fs::path& photo : photos) fs::remove(At(photo));
    List().setFocus();
    prompts.messages.clear();

    // Looked at once, the first time the test has its turn during the build: at the first
    // paint after a row, or at the engine's message when there are too many pictures.
    bool looked = false;
    std::vector<int> enabledDuring;
    bool listLive = false, boxLive = false, dropsTaken = false, rowsKept = false, previewFollows = false;
    auto lookDuring = [&] {
      if (looked) return;
      looked = true;
      for (const int id : listCommands)
        if (Control<QWidget>(id).isEnabled()) enabledDuring.push_back(id);
      listLive = List().isEnabled();
      dropsTaken = List().viewport()->acceptDrops();
      auto& box = Control<QCheckBox>(res::IDC_AUTO_ROTATE);
      QTest::mouseClick(&box, Qt::LeftButton);
      boxLive = box.isEnabled() && !box.isChecked();
      QTest::mouseClick(&box, Qt::LeftButton);

      // What would change the list does nothing: the Delete key, a drop, the buttons.
      const int rows = List().topLevelItemCount();
      List().topLevelItem(0)->setSelected(true);
      QTest::keyClick(&List(), Qt::Key_Delete);
      Drop({photos[0]});
      // A drop delivered late (the list hands its paths on after the drop event) is refused too.
      List().OnDropFiles({At(photos[0]).string()});
      Click(res::IDC_CLEAR);
      Click(res::IDC_BOTTOM);
      rowsKept = List().topLevelItemCount() == rows && List().topLevelItem(0)->isSelected();
      // The selection still shows its picture's infos.
      List().clearSelection();
      List().topLevelItem(1)->setSelected(true);
      previewFollows =
          Control<QLabel>(res::IDC_INFO_TEXT).text().contains(QString::fromStdString(At(photos[1]).string()));
      List().clearSelection();
    };
    // Not inside the paint itself: when the build next lets events run.
    WhileBuilding([&] { QTimer::singleShot(0, window.get(), lookDuring); });
    prompts.onMessage = [&](const ui::MessageBoxRequest& request) {
      if (request.caption == QStringLiteral("Too many \u00A8pictures")) lookDuring();
    };
    BuildTo("out.gba");
    prompts.onMessage = nullptr;

    ASSERT_TRUE(looked);
    EXPECT_TRUE(enabledDuring.empty()) << "control " << enabledDuring.front() << " was on";
    EXPECT_TRUE(listLive);
    EXPECT_FALSE(dropsTaken);
    EXPECT_TRUE(boxLive);
    EXPECT_TRUE(rowsKept);
    EXPECT_TRUE(previewFollows);
    EXPECT_TRUE(prompts.answers.empty());
    for (const int id : listCommands) EXPECT_TRUE(Control<QWidget>(id).isEnabled()) << "control " << id << " after";
    EXPECT_TRUE(List().viewport()->acceptDrops());
    EXPECT_EQ(fs::exists(At("out.gba")), c.albumWritten);
    EXPECT_EQ(List().topLevelItemCount(), c.overFull ? 4 : 3);
  }
}

TEST_F(BuildFromWindow, PicturesLeftOutAreNamedWithTheReason) {
  struct Case {
    const char* name;
    std::function<void()> spoil;  // what happens to the files (in the working directory) once on the list
    std::size_t viewer;
    QString caption;
    BoxIcon icon;
    std::vector<QString> lines;  // the message's text, line by line
    bool written;
  };
  auto missing = [] { fs::remove("b.png"); };
  auto unreadable = [] { std::ofstream("b.png", std::ios::binary) << "no longer a PNG"; };
  // Cut after it was added: taken as far as it decodes.
  auto cut = [] { fs::resize_file("c.jpg", fs::file_size("c.jpg") * 6 / 10); };
  auto allGone = [] {
    for (const char* name : {"a.png", "b.png", "c.jpg"}) fs::remove(name);
  };
  const std::string a = At("a.png").string(), b = At("b.png").string(), c = At("c.jpg").string();
  const Case cases[] = {
      {"a file gone",
       missing,
       kUsualViewer,
       "Pictures left out",
       BoxIcon::Warning,
       {"Album written with 2 pictures", "",
        "This picture was left out:", QString::fromStdString(b + " (the file is missing)")},
       true},
      {"a file that no longer loads",
       unreadable,
       kUsualViewer,
       "Pictures left out",
       BoxIcon::Warning,
       {"Album written with 2 pictures", "",
        "This picture was left out:", QString::fromStdString(b + " (the picture could not be loaded)")},
       true},
      {"a damaged file",
       cut,
       kUsualViewer,
       "Damaged pictures",
       BoxIcon::Warning,
       {"Album written with 3 pictures, 1 of them damaged and taken as far as it decodes", "",
        "This picture is damaged:",
        QString::fromStdString(c + " (damaged: Premature end of JPEG file, taken as far as it decodes)")},
       true},
      {"every file gone",
       allGone,
       kUsualViewer,
       "Album not written",
       BoxIcon::Error,
       {"Not one picture could be put in the album; nothing was written", "",
        "These 3 pictures were left out:", QString::fromStdString(a + " (the file is missing)"),
        QString::fromStdString(b + " (the file is missing)"), QString::fromStdString(c + " (the file is missing)")},
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    window.reset();
    fs::remove(At("out.gba"));
    Open(k.viewer);
    Drop({Photo("a.png", 90, 60, 41), Photo("b.png", 90, 60, 42), Photo("c.jpg", 60, 90, 43)});
    k.spoil();
    prompts.messages.clear();
    BuildTo("out.gba");
    ASSERT_EQ(prompts.messages.size(), 1u);
    const ui::MessageBoxRequest& message = prompts.messages[0];
    EXPECT_EQ(message.caption, k.caption);
    EXPECT_EQ(message.icon, k.icon);
    EXPECT_EQ(message.owner, window.get());
    EXPECT_EQ(message.text.split('\n'), QStringList(k.lines.begin(), k.lines.end()));
    EXPECT_EQ(fs::exists(At("out.gba")), k.written);
  }
}

// A picture that crashes, hangs or bombs FreeImage's readers costs that picture: the window
// lives on, its row thumbnail and the build read it in the reader process, a bomb is asked
// about at once (and declined here), and the album holds the other picture.
TEST_F(BuildFromWindow, HostilePicturesCostThemselvesOnly) {
  for (const tools::HostilePicture& picture : tools::HostilePictures()) {
    SCOPED_TRACE(picture.file);
    window.reset();
    fs::remove(At("out.gba"));
    Open();
    tools::WriteBytes(At(picture.file), picture.bytes);
    prompts.messages.clear();
    Drop({Photo("a.png", 90, 60, 41), picture.file});
    const bool listed = List().topLevelItemCount() == 2;
    // A bomb's size is read from its header: the question comes, answered No.
    if (picture.kind == tools::HostileKind::Bomb) {
      EXPECT_FALSE(listed);
    }
    prompts.messages.clear();
    BuildTo("out.gba");
    ASSERT_TRUE(fs::exists(At("out.gba")));
    ASSERT_EQ(prompts.messages.size(), 1u);
    const QStringList lines = prompts.messages[0].text.split('\n');
    // Written with the one good picture: said plainly, or with the one left out named.
    EXPECT_TRUE(lines.value(0) == "Album written with 1 picture" ||
                lines.value(0) == "The album was written with 1 picture:")
        << lines.join('|').toStdString();
    if (listed) {
      EXPECT_TRUE(lines.last().contains(QStringLiteral("could not be read: the reader failed")))
          << lines.join('|').toStdString();
    }
  }
}

// Said before the Save As question, which then does not come.
TEST_F(BuildFromWindow, TooManyPicturesIsToldOnceBeforeSaveAs) {
  Open(kLargeViewer);
  Drop({Album("Seven.gba", 7)});
  auto& combo = Control<QComboBox>(res::IDC_ROM_SIZE);
  combo.setFocus();
  for (int i = 0; i < 4; ++i) QTest::keyClick(&combo, Qt::Key_Up);
  ASSERT_EQ(window->pictureCapacity(), 4);
  prompts.messages.clear();
  BuildTo("out.gba");
  EXPECT_EQ(Messages(),
            std::vector<QString>{QStringLiteral("Too many \u00A8pictures | Maximum Album Size of 4 Pictures")});
  EXPECT_EQ(prompts.messages[0].icon, BoxIcon::Warning);
  EXPECT_TRUE(prompts.saveRequests.empty());
  EXPECT_TRUE(Control<QPushButton>(res::IDC_BUILD).isEnabled());
  EXPECT_FALSE(fs::exists(At("out.gba")));
  EXPECT_EQ(testing_support::TemporaryFilesLeft(work.path()), std::vector<std::string>{});
}

// --- closing --------------------------------------------------------------------------------

TEST_F(BuildFromWindow, ClosingDuringABuildAsksFirst) {
  struct Case {
    const char* name;
    bool escape;  // Escape in the list, otherwise the window's close button
    BoxAnswer answer;
    bool destinationThere;
  };
  const Case cases[] = {
      {"close, no", false, BoxAnswer::No, false},
      {"escape, no", true, BoxAnswer::No, true},
      {"close, yes", false, BoxAnswer::Yes, false},
      {"escape, yes", true, BoxAnswer::Yes, false},
      {"close, yes, album there", false, BoxAnswer::Yes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.reset();
    fs::remove(At("out.gba"));
    Open();
    Drop({Photo("a.png", 120, 80, 51), Photo("b.png", 120, 80, 52), Photo("c.png", 120, 80, 53)});
    const std::string before = "an album from last week";
    if (c.destinationThere) std::ofstream(At("out.gba"), std::ios::binary) << before;
    prompts.messages.clear();
    prompts.answers = {c.answer};

    // Once the first row is done, the person closes the window; the build sees the request
    // when it lets events run before the next row.
    std::vector<QString> rowsShown;
    WhileBuilding([&] {
      const QString top = Progress().top;
      if (top.isEmpty() || (!rowsShown.empty() && rowsShown.back() == top)) return;
      rowsShown.push_back(top);
      if (rowsShown.size() != 1) return;
      QTimer::singleShot(0, window.get(), [&] {
        if (c.escape) {
          QTest::keyClick(&List(), Qt::Key_Escape);
        } else {
          window->close();
        }
      });
    });
    bool buildReturned = false, openAfterBuild = false;
    QTimer::singleShot(0, window.get(), [&] {
      BuildTo("out.gba");
      buildReturned = true;
      openAfterBuild = window->isVisible();
      window->close();  // no build now: no question
    });
    const int result = window->exec();

    EXPECT_TRUE(buildReturned);
    // The question, and after a build that went on to its end, the album built.
    ASSERT_EQ(prompts.messages.size(), c.answer == BoxAnswer::No ? 2u : 1u);
    const ui::MessageBoxRequest& question = prompts.messages[0];
    EXPECT_EQ(question.caption, QStringLiteral("Build in progress"));
    EXPECT_EQ(question.text, QStringLiteral("Build is in progress\nAre you sure you want to quit ?"));
    EXPECT_EQ(question.icon, BoxIcon::Question);
    EXPECT_EQ(question.buttons, ui::BoxButtons::YesNo);
    EXPECT_TRUE(question.defaultNo);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(testing_support::TemporaryFilesLeft(work.path()), std::vector<std::string>{});
    if (c.answer == BoxAnswer::No) {
      // The build went on to the end and the window stayed open.
      EXPECT_TRUE(openAfterBuild);
      EXPECT_EQ(rowsShown.size(), 3u);
      EXPECT_EQ(static_cast<std::int64_t>(testing_support::ReadFileBytes(At("out.gba")).size()),
                album::AlbumEnd(kUsualViewer, 3) + album::kAlbumTrailerSize + CaptionBytes(At("out.gba"), 3));
    } else {
      // Stopped before the second row; the window ended with the build.
      EXPECT_FALSE(openAfterBuild);
      EXPECT_EQ(rowsShown.size(), 1u);
      EXPECT_EQ(fs::exists(At("out.gba")), c.destinationThere);
      if (c.destinationThere) {
        EXPECT_EQ(testing_support::ReadFileBytes(At("out.gba")), testing_support::Bytes(before.begin(), before.end()));
      }
    }
  }
}

TEST_F(BuildFromWindow, ClosingWithoutABuildAsksNothing) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "escape" : "close");
    window.reset();
    Open();
    QTimer::singleShot(0, window.get(), [&] {
      if (escape) {
        QTest::keyClick(&List(), Qt::Key_Escape);
      } else {
        window->close();
      }
    });
    EXPECT_EQ(window->exec(), QDialog::Rejected);
    EXPECT_TRUE(prompts.messages.empty());
  }
}

TEST_F(BuildFromWindow, WhenTheModalRunEndsTheWindowHasLetGoOfEverything) {
  Open();
  Drop({Photo("a.png", 60, 40, 61), Album("Two.gba", 2)});
  ASSERT_EQ(window->totalPictures(), 3);
  QTimer::singleShot(0, window.get(), [&] { window->close(); });
  window->exec();
  EXPECT_EQ(List().topLevelItemCount(), 0);
  EXPECT_EQ(window->totalPictures(), 0);
  EXPECT_TRUE(window->viewerImage().bytes.empty());
  EXPECT_EQ(window->viewerImage().rawSize, 0u);
  EXPECT_EQ(window->viewerImage().paddedSize, 0u);
  EXPECT_TRUE(List().toolTip().isEmpty());
  EXPECT_TRUE(Control<QPushButton>(res::IDC_BUILD).toolTip().isEmpty());
}

// --- stopping, and after the build -----------------------------------------------------------

// Cancel on the progress window stops the build before its next row, as the close question's
// Yes does, but the window stays with its list and the album that was there is untouched.
TEST_F(BuildFromWindow, CancelFromTheProgressWindowKeepsTheOldAlbumAndTheList) {
  Open();
  Drop({Photo("a.png", 120, 80, 71), Photo("b.png", 120, 80, 72), Photo("c.png", 120, 80, 73)});
  const std::string before = "an album from last week";
  std::ofstream(At("out.gba"), std::ios::binary) << before;
  prompts.messages.clear();
  std::vector<QString> rowsShown;
  WhileBuilding([&] {
    const QString top = Progress().top;
    if (top.isEmpty() || (!rowsShown.empty() && rowsShown.back() == top)) return;
    rowsShown.push_back(top);
    if (rowsShown.size() == 1) {
      QTimer::singleShot(0, window.get(), [this] {
        auto* cancel = ProgressWindow()->findChild<QPushButton*>(QString::number(res::IDCANCEL));
        QTest::mouseClick(cancel, Qt::LeftButton);
      });
    }
  });
  BuildTo("out.gba");
  EXPECT_EQ(rowsShown.size(), 1u);
  EXPECT_EQ(testing_support::ReadFileBytes(At("out.gba")), testing_support::Bytes(before.begin(), before.end()));
  EXPECT_EQ(testing_support::TemporaryFilesLeft(work.path()), std::vector<std::string>{});
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(ProgressWindow(), nullptr);
  EXPECT_EQ(List().topLevelItemCount(), 3);
  EXPECT_EQ(window->totalPictures(), 3);
  EXPECT_TRUE(prompts.messages.empty()) << "stopping was the person's own doing";
  EXPECT_TRUE(Control<QPushButton>(res::IDC_BUILD).isEnabled());

  // The next build runs to its end.
  BuildTo("out.gba");
  EXPECT_EQ(static_cast<std::int64_t>(testing_support::ReadFileBytes(At("out.gba")).size()),
            album::AlbumEnd(kUsualViewer, 3) + album::kAlbumTrailerSize + CaptionBytes(At("out.gba"), 3));
}

// A build that wrote every picture says so, naming the file and the count; Open Folder shows
// the folder through the desktop.
TEST_F(BuildFromWindow, AfterABuildTheAlbumIsNamedWithOpenFolder) {
  struct Case {
    const char* name;
    ui::BoxAnswer answer;
    bool folderOpened;
    bool desktopStarts;  // the desktop's opener could be started
    bool failsLater;     // and then ended with an error (nothing to show folders with)
  };
  fs::create_directories(At("albums"));
  const Case cases[] = {
      {"OK", ui::BoxAnswer::Ok, false, true, false},
      {"Open Folder", ui::BoxAnswer::OpenFolder, true, true, false},
      {"Open Folder, no opener", ui::BoxAnswer::OpenFolder, true, false, false},
      {"Open Folder, opener fails", ui::BoxAnswer::OpenFolder, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.reset();
    Open();
    testing_support::FakeUrlLauncher launcher;
    launcher.desktopOpens = c.desktopStarts;
    Drop({Photo("a.png", 90, 60, 81), Album("Two.gba", 2)});
    prompts.messages.clear();
    prompts.openFolderAnswer = c.answer;
    BuildTo("albums/Holiday.gba");
    if (c.failsLater) launcher.DesktopOpenerFails();
    // When nothing could show the folder, the person is told which folder it was.
    const bool told = !c.desktopStarts || c.failsLater;
    ASSERT_EQ(prompts.messages.size(), told ? 2u : 1u);
    if (told) {
      EXPECT_EQ(prompts.messages[1].caption, QStringLiteral("Open Folder"));
      EXPECT_EQ(prompts.messages[1].text.toStdString(),
                "No program could be started to show the folder:\n" + At("albums").string());
      EXPECT_EQ(prompts.messages[1].icon, BoxIcon::Warning);
      EXPECT_EQ(prompts.messages[1].owner, window.get());
    }
    const ui::MessageBoxRequest& message = prompts.messages[0];
    EXPECT_EQ(message.caption, QStringLiteral("Album Built"));
    EXPECT_EQ(message.text.toStdString(),
              "The album was written with 3 pictures:\n" + At("albums/Holiday.gba").string());
    EXPECT_EQ(message.buttons, ui::BoxButtons::OpenFolderOk);
    EXPECT_EQ(message.icon, BoxIcon::Information);
    EXPECT_EQ(message.owner, window.get());
    EXPECT_EQ(launcher.desktopOpened,
              c.folderOpened ? std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(At("albums").string()))}
                             : std::vector<QUrl>{});
  }
}

// Save As opens where the last album went, under the name it was written with; the first time
// in the Pictures folder, or home. A save that failed changes neither.
TEST_F(BuildFromWindow, SaveAsOpensInTheFolderLastSavedTo) {
  Open();
  Drop({Photo("a.png", 90, 60, 91)});
  prompts.saveRequests.clear();
  Click(res::IDC_BUILD);  // cancelled
  ASSERT_EQ(prompts.saveRequests.size(), 1u);
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  EXPECT_EQ(prompts.saveRequests[0].directory, QDir(pictures).exists() ? pictures : QDir::homePath());

  fs::create_directories(At("albums"));
  BuildTo("albums/first.gba");
  ASSERT_TRUE(fs::exists(At("albums/first.gba")));
  prompts.saveRequests.clear();
  BuildTo("nowhere/second.gba");  // a folder that is not there: nothing written
  EXPECT_FALSE(fs::exists(At("nowhere")));
  ASSERT_EQ(prompts.saveRequests.size(), 1u);
  EXPECT_EQ(prompts.saveRequests[0].initialName, QStringLiteral("first")) << "the name last used";
  prompts.saveRequests.clear();
  Click(res::IDC_BUILD);  // cancelled
  ASSERT_EQ(prompts.saveRequests.size(), 1u);
  EXPECT_EQ(prompts.saveRequests[0].initialName, QStringLiteral("first"));
  EXPECT_EQ(prompts.saveRequests[0].directory.toStdString(), At("albums").string()) << "not the failed one's";
  window.reset();  // and in the next run too
  Open();
  Drop({Photo("a.png", 90, 60, 91)});
  prompts.saveRequests.clear();
  Click(res::IDC_BUILD);
  ASSERT_EQ(prompts.saveRequests.size(), 1u);
  EXPECT_EQ(prompts.saveRequests[0].directory.toStdString(), At("albums").string());
}

}  // namespace

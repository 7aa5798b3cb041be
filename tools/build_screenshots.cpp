// Drives the album builder window as a person would, with the real message boxes and Save As
// dialog, and saves screenshots of the whole screen along the way: the window with pictures
// and an album on the list, the Save As dialog, the progress window twice during a build of a
// folder of photos, the window after it, and the question asked when the window is closed
// during a second build (answered No, then Yes). Run it under a real X server from a folder
// holding viewer.bin:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/build-screenshots OUT_DIR
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "album/base/FreeImageBitmap.h"
#include "res/ResourceIds.h"
#include "support/FileDrops.h"
#include "support/TemporaryFolder.h"
#include "tools/SamplePictures.h"
#include "tools/ScreenshotScene.h"
#include "tools/ToolArguments.h"
#include "ui/layout/DialogTemplate.h"
#include "ui/window/CAlbumBuilderDlg.h"

namespace fs = std::filesystem;
using screenshots::SelectRow;
using screenshots::Settle;

namespace {

fs::path out;

// The whole screen, as the X server has it.
void Screenshot(const char* name) {
  QCoreApplication::processEvents();
  const fs::path file = out / name;
  QProcess::execute(QStringLiteral("import"), {"-window", "root", QString::fromStdString(file.string())});
  std::printf("%s\n", file.c_str());
  std::fflush(stdout);
}

// Runs `act` on the first top-level widget of type T that appears (a modal box runs its own
// loop, so this polls from a timer).
template <typename T>
void WhenShown(std::function<void(T&)> act) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* found = qobject_cast<T*>(widget);
      if (!found || !found->isVisible()) continue;
      poll->deleteLater();
      poll->stop();
      QTimer::singleShot(300, found, [found, act] { act(*found); });  // let it paint first
      return;
    }
  });
  poll->start(50);
}

// Calls back after each row the build has written (the build repaints the window then).
class RowWatcher : public QObject {
 public:
  explicit RowWatcher(ui::CAlbumBuilderDlg& window) : window_(window) { window.installEventFilter(this); }
  std::function<void(const QString& topLine)> onRow;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint || !onRow) return false;
    auto* progress = window_.findChild<QDialog*>(QStringLiteral("CBuildProgressDlg"));
    if (!progress) return false;
    const QString top = progress->findChild<QLabel*>(QString::number(res::IDC_PROGRESS_TOP))->text();
    if (top == last_) return false;
    last_ = top;
    // Not inside the paint: when the build next lets events run.
    QTimer::singleShot(0, &window_, [this, top] {
      if (onRow) onRow(top);
    });
    return false;
  }

 private:
  ui::CAlbumBuilderDlg& window_;
  QString last_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const tools::ToolArguments arguments =
      tools::ParseToolArguments(argc, argv,
                                {"build-screenshots", "[DIR]",
                                 "Drive the album builder window as a person would and save screenshots of the\n"
                                 "whole screen into DIR (default: the working folder). Run it under an X server\n"
                                 "from a folder holding viewer.bin.\n"});
  if (!arguments.folder) return arguments.status;
  out = fs::absolute(*arguments.folder);
  fs::create_directories(out);
  const fs::path viewerFile = fs::absolute("viewer.bin");
  if (!fs::exists(viewerFile)) {
    std::fprintf(stderr, "run this from a folder holding viewer.bin\n");
    return 2;
  }

  testing_support::TemporaryWorkingDirectory work;
  fs::copy_file(viewerFile, "viewer.bin");
  {
    album::FreeImageLibrary freeImage;
    // A folder of full-size photos, so that the build takes a moment; an earlier album.
    const auto& samples = tools::DefaultSamples();
    fs::create_directories("Photos/Day 2");
    std::uint32_t seed = 1;
    for (int round = 0; round < 4; ++round)
      for (const auto& sample : samples) {
        const fs::path folder = round < 2 ? "Photos" : "Photos/Day 2";
        tools::SaveSamplePicture(sample, seed++, folder / (std::to_string(round) + "-" + sample.name));
      }
    screenshots::MakeGardenAndSummerAlbum(seed);
  }

  ui::CAlbumBuilderDlg window;
  window.show();
  Settle();
  auto& list = *ui::FindControl<ui::CDropFileList>(window, res::IDC_PICTURE_LIST);
  auto& build = *ui::FindControl<QPushButton>(window, res::IDC_BUILD);
  testing_support::DropFiles(*list.viewport(), {work.path() / "garden.png", work.path() / "Summer.gba"});
  testing_support::DropFiles(*list.viewport(), {work.path() / "Photos"});
  SelectRow(list, 1);
  Settle();
  Screenshot("1-window.png");
  SelectRow(list, 0);

  // The first build, to its end.
  RowWatcher rows(window);
  int row = 0;
  rows.onRow = [&](const QString& top) {
    ++row;
    if (row == 4) Screenshot("3-building-a.png");
    if (row == 16) Screenshot("4-building-b.png");
    std::printf("row %d: %s\n", row, qPrintable(top));
  };
  WhenShown<QFileDialog>([](QFileDialog& dialog) {
    Screenshot("2-save-as.png");
    static_cast<QDialog&>(dialog).accept();  // MyAlbum, and the default suffix makes it MyAlbum.gba
  });
  build.click();
  Settle();
  Screenshot("5-built.png");
  std::printf("MyAlbum.gba: %s, %lld bytes; temporary file left: %s\n",
              fs::exists("MyAlbum.gba") ? "written" : "missing",
              fs::exists("MyAlbum.gba") ? static_cast<long long>(fs::file_size("MyAlbum.gba")) : 0LL,
              testing_support::TemporaryFilesLeft(".").empty() ? "no" : "yes");
  if (fs::exists("MyAlbum.gba"))
    fs::copy_file("MyAlbum.gba", out / "MyAlbum.gba", fs::copy_options::overwrite_existing);

  // The second build: the window is closed during it; No first, then Yes.
  ui::FindControl<QLineEdit>(window, res::IDC_ALBUM_NAME)->setText(QStringLiteral("Second"));
  row = 0;
  int answered = 0;
  rows.onRow = [&](const QString& top) {
    ++row;
    std::printf("row %d: %s\n", row, qPrintable(top));
    if (row != 5 && row != 10) return;
    WhenShown<QMessageBox>([&](QMessageBox& question) {
      std::printf("question: %s | %s\n", qPrintable(question.windowTitle()), qPrintable(question.text()));
      if (answered++ == 0) {
        Screenshot("6-close-question.png");
        question.button(QMessageBox::No)->click();
      } else {
        question.button(QMessageBox::Yes)->click();
      }
    });
    window.close();  // as the window's close button does
  };
  WhenShown<QFileDialog>([](QFileDialog& dialog) { static_cast<QDialog&>(dialog).accept(); });
  QTimer::singleShot(0, &build, [&] { build.click(); });
  const int result = window.exec();
  Screenshot("7-after-close.png");
  std::printf("window ended with %d after %d rows; Second.gba %s; temporary file left: %s\n", result, row,
              fs::exists("Second.gba") ? "written" : "not written",
              testing_support::TemporaryFilesLeft(".").empty() ? "no" : "yes");
  return 0;
}

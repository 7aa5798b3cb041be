// Shows the album builder window with sample pictures, a folder and an album dropped on it,
// and saves what it shows: window-picture.png (a picture selected), window-album.png (the
// album selected), window-2mb.png (a 2 MB cartridge chosen), then window-yellow.png,
// window-orange.png and window-red.png as the album is dropped again and again. Run it under
// a real X server (xvfb-run) to look at the window as a person sees it.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "album/base/FreeImageBitmap.h"
#include "res/ResourceIds.h"
#include "support/FileBytes.h"
#include "support/FileDrops.h"
#include "support/ScriptedUserPrompts.h"
#include "support/TemporaryFolder.h"
#include "support/ViewerBytes.h"
#include "tools/SamplePictures.h"
#include "tools/ScreenshotScene.h"
#include "tools/ToolArguments.h"
#include "ui/layout/DialogTemplate.h"
#include "ui/window/CAlbumBuilderDlg.h"

namespace fs = std::filesystem;

using screenshots::SelectRow;
using screenshots::Settle;

namespace {

void Save(QWidget& window, const fs::path& file) {
  Settle();
  window.grab().save(QString::fromStdString(file.string()));
  std::printf("%s\n", file.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const tools::ToolArguments arguments =
      tools::ParseToolArguments(argc, argv,
                                {"window-screenshot", "[DIR]",
                                 "Show the album builder window with sample pictures, a folder and an album dropped\n"
                                 "on it and save what it shows into DIR (default: the working folder).\n"});
  if (!arguments.folder) return arguments.status;
  const album::FreeImageLibrary freeImage;
  const fs::path out = screenshots::OutputFolder(*arguments.folder);
  const screenshots::ViewerWorkFolder folder;
  const testing_support::TemporaryWorkingDirectory& work = folder.work;
  const auto& samples = tools::DefaultSamples();
  fs::create_directories("Holiday/Beach");
  std::uint32_t seed = 1;
  for (const auto& sample : samples) tools::SaveSamplePicture(sample, seed++, fs::path("Holiday") / sample.name);
  tools::SaveSamplePicture(samples[0], seed++, "Holiday/Beach/sunset.jpg");
  tools::SaveSamplePicture(samples[3], seed++, "Holiday/Beach/dunes.png");
  screenshots::MakeGardenAndSummerAlbum(seed);

  testing_support::ScriptedUserPrompts prompts;
  ui::CAlbumBuilderDlg window;
  window.show();
  Settle();
  auto& list = *ui::FindControl<ui::CDropFileList>(window, res::IDC_PICTURE_LIST);
  testing_support::DropFiles(*list.viewport(), {work.path() / "garden.png", work.path() / "Summer.gba"});
  testing_support::DropFiles(*list.viewport(), {work.path() / "Holiday"});
  SelectRow(list, 0);
  Save(window, out / "window-picture.png");
  SelectRow(list, 1);
  Save(window, out / "window-album.png");

  // Pick the 2 MB cartridge with the keyboard, as a person would.
  auto& combo = *ui::FindControl<QComboBox>(window, res::IDC_ROM_SIZE);
  combo.setFocus();
  for (int i = 0; i < 4; ++i) QTest::keyClick(&combo, Qt::Key_Up);
  SelectRow(list, 3);
  Save(window, out / "window-2mb.png");

  // Fill the small cartridge: the gauge turns yellow, orange, then red.
  for (int i = 0; i < 5; ++i) testing_support::DropFiles(*list.viewport(), {work.path() / "Summer.gba"});
  Save(window, out / "window-yellow.png");
  testing_support::DropFiles(*list.viewport(), {work.path() / "Summer.gba"});
  Save(window, out / "window-orange.png");
  testing_support::DropFiles(*list.viewport(), {work.path() / "Summer.gba"});
  Save(window, out / "window-red.png");
  for (const auto& message : prompts.messages)
    std::printf("message: %s | %s\n", qPrintable(message.caption), qPrintable(message.text));
  return 0;
}

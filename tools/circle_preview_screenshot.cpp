// Shows the album builder window with a round picture selected, in a preview area far from
// square, and saves what a person sees: circle-preview.png (the whole window) and
// circle-preview-area.png (the preview alone). Prints the drawn circle's width and height as
// measured on the screenshot; ends with 1 when they differ by more than a pixel. Run it under a
// real X server (tests/ui/circle_preview.sh starts one).
#include <QApplication>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "album/base/FreeImageBitmap.h"
#include "res/ResourceIds.h"
#include "support/FileBytes.h"
#include "support/FileDrops.h"
#include "support/ScriptedUserPrompts.h"
#include "support/TemporaryFolder.h"
#include "support/ViewerBytes.h"
#include "tools/ScreenshotScene.h"
#include "tools/ToolArguments.h"
#include "ui/layout/DialogTemplate.h"
#include "ui/window/CAlbumBuilderDlg.h"
#include "ui/window/CPreviewFrame.h"

namespace fs = std::filesystem;

namespace {

// An 800x800 picture: a white disc on dark blue, as a round lamp on a night sky.
void SaveCircle(const fs::path& file) {
  QImage picture(800, 800, QImage::Format_RGB32);
  picture.fill(qRgb(20, 30, 90));
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 800; ++x) {
      const double dx = x + 0.5 - 400, dy = y + 0.5 - 400;
      if (dx * dx + dy * dy <= 380.0 * 380.0) picture.setPixel(x, y, qRgb(250, 250, 250));
    }
  picture.save(QString::fromStdString(file.string()));
}

// The bounding box of the light pixels.
QRect LightPart(const QImage& shot) {
  int left = shot.width(), top = shot.height(), right = -1, bottom = -1;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (qGray(shot.pixel(x, y)) > 160) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const tools::ToolArguments arguments =
      tools::ParseToolArguments(argc, argv,
                                {"circle-preview-screenshot", "[DIR]",
                                 "Show a round picture's preview in a wide preview area and save the window and the\n"
                                 "preview area into DIR (default: the working folder).\n"});
  if (!arguments.folder) return arguments.status;
  const album::FreeImageLibrary freeImage;
  const fs::path out = screenshots::OutputFolder(*arguments.folder);
  const screenshots::ViewerWorkFolder folder;
  const testing_support::TemporaryWorkingDirectory& work = folder.work;
  SaveCircle(work.path() / "lamp.png");

  testing_support::ScriptedUserPrompts prompts;
  ui::CAlbumBuilderDlg window;
  window.show();
  window.resize(1260, 520);  // a wide window: the preview area is wider than tall
  screenshots::Settle();
  auto& list = *ui::FindControl<ui::CDropFileList>(window, res::IDC_PICTURE_LIST);
  auto& preview = *ui::FindControl<ui::CPreviewFrame>(window, res::IDC_PREVIEW);
  testing_support::DropFiles(*list.viewport(), {work.path() / "lamp.png"});
  screenshots::SelectRow(list, 0);
  if (!QTest::qWaitFor([&] { return preview.Notice().isEmpty() && !preview.Placement().isEmpty(); }, 20000)) {
    std::fprintf(stderr, "circle-preview-screenshot: the preview did not appear\n");
    return 1;
  }
  screenshots::Settle();

  window.grab().save(QString::fromStdString((out / "circle-preview.png").string()));
  const QImage area = preview.grab(preview.contentsRect()).toImage();
  area.save(QString::fromStdString((out / "circle-preview-area.png").string()));
  const QRect circle = LightPart(area);
  std::printf("preview area %d x %d, picture placed at %d,%d %d x %d, circle drawn %d x %d\n", area.width(),
              area.height(), preview.Placement().x(), preview.Placement().y(), preview.Placement().width(),
              preview.Placement().height(), circle.width(), circle.height());
  std::printf("%s\n%s\n", (out / "circle-preview.png").c_str(), (out / "circle-preview-area.png").c_str());
  const bool round =
      !circle.isEmpty() && std::abs(circle.width() - circle.height()) <= 1 && area.width() != area.height();
  std::printf(round ? "the circle is drawn round\n" : "the circle is NOT drawn round\n");
  return round ? 0 : 1;
}

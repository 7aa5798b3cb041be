// Screenshots of the small dialogs, the progress window and the artwork, for a person to look at:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/dialog-screenshots OUT_DIR
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>
#include <cstdio>

#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "tools/ToolArguments.h"
#include "ui/dialogs/CAboutDlg.h"
#include "ui/dialogs/CBuildProgressDlg.h"
#include "ui/dialogs/CHyperLink.h"
#include "ui/dialogs/CPictureOptionsDlg.h"
#include "ui/dialogs/CViewerNotFoundDlg.h"
#include "ui/layout/DialogUnits.h"

namespace {

// Opening a link here only marks it visited; no browser starts.
class NoBrowser : public ui::UrlLauncher {
 public:
  bool OpenWithDesktop(const QUrl&, std::function<void()>) override { return true; }
  QString DefaultBrowserCommand() override { return {}; }
  QString FindProgram(const QString&) override { return {}; }
  bool StartDetached(const QString&, const QStringList&) override { return false; }
};

// Lets the window system map and paint a window before it is grabbed.
void Settle(QWidget& window) {
  window.show();
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
}

bool Save(QWidget& window, const QDir& folder, const QString& name) {
  Settle(window);
  const bool saved = window.grab().save(folder.filePath(name));
  std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(folder.filePath(name)));
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zelvik Album Builder"));
  QApplication::setWindowIcon(res::LoadIcon(res::IDR_MAINFRAME));
  const tools::ToolArguments arguments =
      tools::ParseToolArguments(argc, argv,
                                {"dialog-screenshots", "[DIR]",
                                 "Save screenshots of the small dialogs, the progress window and the artwork into\n"
                                 "DIR (default: the working folder).\n"});
  if (!arguments.folder) return arguments.status;
  const QDir folder(QString::fromStdString(arguments.folder->string()));
  bool ok = true;

  ui::CAboutDlg about;
  ok &= Save(about, folder, QStringLiteral("about.png"));
  // The same box with the project link focused and the library link visited.
  NoBrowser noBrowser;
  ui::SetLauncher(&noBrowser);
  about.activateWindow();
  if (auto* link = about.findChild<ui::CHyperLink*>(QString::number(res::IDC_LIBRARY_LINK))) link->OpenLink();
  if (auto* link = about.findChild<ui::CHyperLink*>(QString::number(res::IDC_PROJECT_LINK))) link->setFocus();
  ok &= Save(about, folder, QStringLiteral("about-focused-link.png"));

  ui::CViewerNotFoundDlg viewer;
  ok &= Save(viewer, folder, QStringLiteral("viewer-not-found.png"));

  ui::CPictureOptionsDlg options(album::ConversionSettings::Best());
  ok &= Save(options, folder, QStringLiteral("picture-options.png"));

  // The build progress window as a build shows it, then with a path wider than its lines.
  QWidget owner;
  owner.setGeometry(100, 100, 700, 400);
  ui::CBuildProgressDlg progress;
  progress.Create(&owner);
  progress.ResetProgress(12);
  progress.SetTopLine(QStringLiteral("Picture (0004/0012) : garden.png"));
  progress.SetStatusLine(QStringLiteral("Quantizing"));
  progress.SetPos(4);
  ok &= Save(*progress.window(), folder, QStringLiteral("progress.png"));
  progress.SetTopLine(
      QStringLiteral("Picture (0011/0012) : /home/someone/Pictures/Holiday 2025/Beach and dunes/"
                     "sunset over the sea at the end of the day.jpg"));
  progress.SetStatusLine(QStringLiteral("Transfering Pictures"));
  progress.SetPos(11);
  ok &= Save(*progress.window(), folder, QStringLiteral("progress-long-path.png"));
  progress.DestroyWindow();

  QLabel splash;
  splash.setPixmap(res::LoadBitmap(res::IDB_SPLASH));
  splash.setWindowFlags(Qt::FramelessWindowHint);
  ok &= Save(splash, folder, QStringLiteral("splash.png"));

  // The list buttons as the main window lays them out (19 x 18 units), and the Build button.
  QWidget buttons;
  buttons.setFont(ui::DialogFont());
  const ui::DialogUnits units;
  const int tiles[] = {res::IDB_TOP, res::IDB_UP, res::IDB_DEL, res::IDB_DOWN, res::IDB_BOTTOM};
  int x = 4;
  for (const int id : tiles) {
    auto* button = new QPushButton(&buttons);
    button->setIcon(QIcon(res::LoadBitmap(id)));
    button->setIconSize(QSize(24, 24));
    button->setGeometry(QRect(QPoint(x, 4), units.ToPixels(0, 0, 19, 18).size()));
    x += button->width() + 4;
  }
  auto* build = new QPushButton(&buttons);
  build->setIcon(res::LoadIcon(res::IDR_MAINFRAME));
  build->setIconSize(QSize(32, 32));
  build->setGeometry(QRect(QPoint(x + 8, 4), units.ToPixels(0, 0, 38, 31).size()));
  buttons.resize(build->geometry().right() + 5, build->geometry().bottom() + 5);
  ok &= Save(buttons, folder, QStringLiteral("buttons.png"));

  ui::SetLauncher(nullptr);
  return ok ? 0 : 1;
}

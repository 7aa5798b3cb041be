// Opens a folder (the Album Built box's Open Folder) and a link through the desktop's opener,
// then quits while both openers still run. Whatever the window would tell the person after
// that is printed as "TOLD caption" instead of shown, for OpenersAtQuitTest to see.
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "ui/dialogs/CHyperLink.h"
#include "ui/layout/UserPrompts.h"
#include "ui/window/BuildMessages.h"

namespace {

class PrintedPrompts : public ui::UserPrompts {
 public:
  ui::BoxAnswer ShowMessage(const ui::MessageBoxRequest& request) override {
    if (request.buttons == ui::BoxButtons::OpenFolderOk) return ui::BoxAnswer::OpenFolder;
    std::fprintf(stderr, "TOLD %s\n", request.caption.toUtf8().constData());
    return ui::BoxAnswer::Ok;
  }
  void Beep() override {}
  int RunModal(QDialog&) override { return 0; }
  std::optional<QString> AskSaveFile(const ui::SaveFileRequest&) override { return std::nullopt; }
  QStringList AskOpenFiles(const ui::OpenFilesRequest&) override { return {}; }
  std::optional<QString> AskFolder(const ui::OpenFilesRequest&) override { return std::nullopt; }
};

}  // namespace

int main(int argc, char** argv) {
  PrintedPrompts prompts;  // outlives the application: the openers end as it goes
  ui::SetPrompts(&prompts);
  QApplication app(argc, argv);
  ui::ShowAlbumWritten(nullptr, QStringLiteral("/tmp/Album.gba"), 1);
  ui::CHyperLink link;
  link.setText(QStringLiteral("https://example.invalid/"));
  link.Bind();
  link.OpenLink();
  QTimer::singleShot(500, &app, &QCoreApplication::quit);
  return app.exec();
}

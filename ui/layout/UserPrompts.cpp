/*
 * Turns request structs into modal Qt dialogs and their results into plain answers. Callers reach
 * the service through Prompts(), which hands out an installed replacement if there is one and the
 * Qt version otherwise. WindowPrompter sits on top of it: it converts the engine's UTF-8 text and
 * sends its questions and warnings down the same route, so a replacement answers those as well.
 */
#include "ui/layout/UserPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

QMessageBox::Icon ToQtIcon(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::Error: return QMessageBox::Critical;
    case BoxIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

class QtUserPrompts : public UserPrompts {
 public:
  BoxAnswer ShowMessage(const MessageBoxRequest& request) override {
    QMessageBox box(ToQtIcon(request.icon), request.caption, request.text, QMessageBox::NoButton, request.owner);
    // Stays null unless the request asks for the folder button, which keeps the check after exec()
    // from matching in other boxes.
    QPushButton* openFolder = nullptr;
    if (request.buttons == BoxButtons::YesNo) {
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(request.defaultNo ? QMessageBox::No : QMessageBox::Yes);
    } else {
      box.setStandardButtons(QMessageBox::Ok);
      box.setDefaultButton(QMessageBox::Ok);
      if (request.buttons == BoxButtons::OpenFolderOk)
        openFolder = box.addButton(QStringLiteral("Open Folder"), QMessageBox::ActionRole);
    }
    const int answer = box.exec();
    // For a custom button exec() gives an opaque value, so the button itself is compared.
    if (openFolder && box.clickedButton() == openFolder) return BoxAnswer::OpenFolder;
    if (request.buttons != BoxButtons::YesNo) return BoxAnswer::Ok;
    // Anything other than Yes, such as closing the box, counts as No.
    return answer == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
  }

  void Beep() override { QApplication::beep(); }

  int RunModal(QDialog& dialog) override { return dialog.exec(); }

  std::optional<QString> AskSaveFile(const SaveFileRequest& request) override {
    // Opens in the working directory (or where the person last went); the initial name is
    // only the proposed file name, even when a folder of that name is at hand.
    QFileDialog dialog(request.owner, request.caption, request.directory, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Lets the person name a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.selectFile(request.initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
  }

  QStringList AskOpenFiles(const OpenFilesRequest& request) override {
    return QFileDialog::getOpenFileNames(request.owner, request.caption, request.directory, request.filter);
  }

  std::optional<QString> AskFolder(const OpenFilesRequest& request) override {
    const QString folder = QFileDialog::getExistingDirectory(request.owner, request.caption, request.directory);
    // Qt reports a cancelled folder dialog as an empty string.
    if (folder.isEmpty()) return std::nullopt;
    return folder;
  }
};

UserPrompts* installed = nullptr;

}  // namespace

UserPrompts& Prompts() {
  static QtUserPrompts real;
  // Chosen anew on each call, so a reference held across SetPrompts may still be the old service.
  return installed ? *installed : real;
}

// Only the pointer is kept: a replacement must stay alive for as long as it is installed.
void SetPrompts(UserPrompts* prompts) { installed = prompts; }

bool WindowPrompter::AskYesNo(album::QuestionId, std::string_view caption, std::string_view text) {
  // A string_view need not end in a null character, so the length goes along with the pointer.
  return Prompts().ShowMessage({owner_, QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
                                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), BoxIcon::Question,
                                BoxButtons::YesNo, false}) == BoxAnswer::Yes;
}

void WindowPrompter::Warn(std::string_view caption, std::string_view text) {
  Prompts().ShowMessage({owner_, QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
                         QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), BoxIcon::Warning,
                         BoxButtons::Ok, false});
}

}  // namespace ui

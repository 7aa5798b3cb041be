/*
 * Puts the window's questions to the person through Qt's own dialogs, behind a service that can be
 * swapped. Callers go through Prompts(), which picks the installed replacement or the built-in Qt
 * one at each call. WindowPrompter turns the engine's UTF-8 questions and warnings into message
 * box requests for that same service, and remembers a "to all" answer between questions.
 */
#include "ui/layout/UserPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace ui {

namespace {

// There is no default case, so a compiler can warn when a new BoxIcon is not handled; None leaves
// the switch for the final return.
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
  // Buttons added by hand have no standard code in exec()'s result, so they are recognised by
  // pointer first. Only then is the result read as a standard button.
  BoxAnswer ShowMessage(const MessageBoxRequest& request) override {
    QMessageBox box(ToQtIcon(request.icon), request.caption, request.text, QMessageBox::NoButton, request.owner);
    QPushButton* openFolder = nullptr;
    const bool yesNo = request.buttons == BoxButtons::YesNo || request.buttons == BoxButtons::YesNoToAll;
    if (request.buttons == BoxButtons::YesNoToAll) {
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll);
      box.setDefaultButton(request.defaultNo ? QMessageBox::No : QMessageBox::Yes);
    } else if (yesNo) {
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(request.defaultNo ? QMessageBox::No : QMessageBox::Yes);
    } else {
      box.setStandardButtons(QMessageBox::Ok);
      box.setDefaultButton(QMessageBox::Ok);
      if (request.buttons == BoxButtons::OpenFolderOk)
        openFolder = box.addButton(QStringLiteral("Open Folder"), QMessageBox::ActionRole);
    }
    std::vector<QPushButton*> actions;
    for (const QString& action : request.actions) actions.push_back(box.addButton(action, QMessageBox::ActionRole));
    const int answer = box.exec();
    // openFolder stays null unless the box offered that button; the null test keeps a null
    // clickedButton() from matching it.
    if (openFolder && box.clickedButton() == openFolder) return BoxAnswer::OpenFolder;
    for (std::size_t i = 0; i < actions.size() && i < 2; ++i)
      if (box.clickedButton() == actions[i]) return i == 0 ? BoxAnswer::Action1 : BoxAnswer::Action2;
    if (!yesNo) return BoxAnswer::Ok;
    switch (answer) {
      case QMessageBox::Yes: return BoxAnswer::Yes;
      case QMessageBox::YesToAll: return BoxAnswer::YesToAll;
      case QMessageBox::NoToAll: return BoxAnswer::NoToAll;
      // Anything but an explicit yes or a "to all" answer counts as No.
      default: return BoxAnswer::No;
    }
  }

  void Beep() override { QApplication::beep(); }

  int RunModal(QDialog& dialog) override { return dialog.exec(); }

  std::optional<QString> AskSaveFile(const SaveFileRequest& request) override {
    // Opens in the working directory (or where the person last went); the initial name is
    // only the proposed file name, even when a folder of that name is at hand.
    QFileDialog dialog(request.owner, request.caption, request.directory, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // With the suffix "gba", a typed "holiday" comes back as "holiday.gba".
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

// Not owned: whoever installs a replacement must keep it alive until SetPrompts is called again.
UserPrompts* installed = nullptr;

}  // namespace

UserPrompts& Prompts() {
  static QtUserPrompts real;
  return installed ? *installed : real;
}

void SetPrompts(UserPrompts* prompts) { installed = prompts; }

bool WindowPrompter::AskYesNo(album::QuestionId id, std::string_view caption, std::string_view text) {
  // A folder from a high-resolution camera holds many large pictures: one answer may do for
  // all of them.
  const bool forEach = id == album::QuestionId::LargePicture;
  // This tests whether an answer is remembered, not whether it was yes. After No to All the
  // optional holds false, so the next large picture returns false without a box; after NewRequest
  // it is empty and the box appears again.
  if (forEach && largeToAll_) return *largeToAll_;
  const BoxAnswer answer =
      Prompts().ShowMessage({owner_, QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
                             QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), BoxIcon::Question,
                             forEach ? BoxButtons::YesNoToAll : BoxButtons::YesNo, false});
  // A plain Yes or No is not stored, so it settles this one picture and the next one asks again.
  if (forEach && (answer == BoxAnswer::YesToAll || answer == BoxAnswer::NoToAll))
    largeToAll_ = answer == BoxAnswer::YesToAll;
  return answer == BoxAnswer::Yes || answer == BoxAnswer::YesToAll;
}

void WindowPrompter::Warn(std::string_view caption, std::string_view text) {
  // The views need not end in a null character, so their sizes are passed along. The answer is
  // dropped, since the box has only OK.
  Prompts().ShowMessage({owner_, QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
                         QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), BoxIcon::Warning,
                         BoxButtons::Ok, false});
}

}  // namespace ui

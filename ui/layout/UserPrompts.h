// Every message box, beep, modal dialog and file question of the window goes through one
// replaceable service, so tests can answer them without a modal loop blocking.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "album/build/Prompter.h"

class QDialog;
class QWidget;

namespace ui {

enum class BoxIcon { None, Information, Question, Warning, Error };
// YesNoToAll: a question asked of each of several items, with "Yes to All" and "No to All"
// for the rest of them.
enum class BoxButtons { Ok, YesNo, OpenFolderOk, YesNoToAll };
enum class BoxAnswer { Ok, Yes, No, OpenFolder, YesToAll, NoToAll, Action1, Action2 };

struct MessageBoxRequest {
  QWidget* owner = nullptr;
  QString caption;
  QString text;
  BoxIcon icon = BoxIcon::None;
  BoxButtons buttons = BoxButtons::Ok;
  bool defaultNo = false;  // No is the default button of a Yes/No box
  // Up to two buttons of a box with OK, beside it; chosen, they answer Action1 and Action2.
  QStringList actions = {};
};

struct SaveFileRequest {
  QWidget* owner = nullptr;
  QString caption;
  QString initialName;    // proposed file name
  QString filter;         // Qt filter text, ";;" between entries
  QString defaultSuffix;  // added when the person types none
  QString directory;      // where the dialog opens; empty: the working directory
};

struct OpenFilesRequest {
  QWidget* owner = nullptr;
  QString caption;
  QString directory;  // where the dialog opens
  QString filter;     // Qt filter text, ";;" between entries
};

class UserPrompts {
 public:
  virtual ~UserPrompts() = default;
  virtual BoxAnswer ShowMessage(const MessageBoxRequest& request) = 0;
  virtual void Beep() = 0;
  // Runs a dialog modally and gives its result.
  virtual int RunModal(QDialog& dialog) = 0;
  // The chosen path (the person confirmed replacing an existing file), or nothing if cancelled.
  virtual std::optional<QString> AskSaveFile(const SaveFileRequest& request) = 0;
  // Existing files, several at once; empty if cancelled.
  virtual QStringList AskOpenFiles(const OpenFilesRequest& request) = 0;
  // An existing folder (the request's filter is not used), or nothing if cancelled.
  virtual std::optional<QString> AskFolder(const OpenFilesRequest& request) = 0;
};

// The service in use: the real one unless a test has installed its own.
UserPrompts& Prompts();
// Installs a replacement (nullptr goes back to the real one). The caller keeps ownership.
void SetPrompts(UserPrompts* prompts);

// The engine's questions and warnings as message boxes owned by a window.
class WindowPrompter : public album::Prompter {
 public:
  explicit WindowPrompter(QWidget* owner) : owner_(owner) {}
  // The large-picture question offers Yes to All and No to All; such an answer holds until
  // NewRequest.
  bool AskYesNo(album::QuestionId id, std::string_view caption, std::string_view text) override;
  void Warn(std::string_view caption, std::string_view text) override;
  // A new request to add begins (a drop, the Add buttons, the paths given at start).
  void NewRequest() { largeToAll_.reset(); }

 private:
  QWidget* owner_;
  std::optional<bool> largeToAll_;
};

}  // namespace ui

// A UserPrompts for window tests: records every box, beep and dialog, and answers from a
// script instead of showing anything.
#pragma once

#include <QDialog>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/layout/UserPrompts.h"

namespace testing_support {

class ScriptedUserPrompts : public ui::UserPrompts {
 public:
  ScriptedUserPrompts() { ui::SetPrompts(this); }
  ~ScriptedUserPrompts() override { ui::SetPrompts(nullptr); }

  // Answers for the Yes/No boxes, in order; when they run out the answer is No.
  std::deque<ui::BoxAnswer> answers;
  // Answers for Save As questions, in order; when they run out the question is cancelled.
  std::deque<std::optional<QString>> savePaths;
  // Called with each modal dialog before it is "closed"; the result given back is its return.
  std::function<int(QDialog&)> onModal = [](QDialog&) { return int(QDialog::Accepted); };

  std::vector<ui::MessageBoxRequest> messages;
  std::vector<ui::SaveFileRequest> saveRequests;
  // Answers for the Add Pictures and Add Folder questions, in order; when they run out the
  // question is cancelled.
  std::deque<QStringList> openAnswers;
  std::deque<QString> folderAnswers;
  std::vector<ui::OpenFilesRequest> openRequests;  // both kinds, in order
  // The answer to boxes that offer Open Folder.
  ui::BoxAnswer openFolderAnswer = ui::BoxAnswer::Ok;
  // Answers for boxes with action buttons beside OK, in order; when they run out, OK.
  std::deque<ui::BoxAnswer> actionAnswers;
  std::vector<QString> modalDialogs;  // object names (or class names) of the dialogs run
  int beeps = 0;
  // Called while the Save As question or a message box is up, before it is answered.
  std::function<void()> onSaveAs;
  std::function<void(const ui::MessageBoxRequest&)> onMessage;

  // Every box shown so far as "caption | text".
  std::vector<QString> MessageTexts() const {
    std::vector<QString> texts;
    for (const auto& message : messages) texts.push_back(message.caption + " | " + message.text);
    return texts;
  }

  ui::BoxAnswer ShowMessage(const ui::MessageBoxRequest& request) override {
    if (onMessage) onMessage(request);
    messages.push_back(request);
    if (request.buttons == ui::BoxButtons::Ok && !request.actions.isEmpty() && !actionAnswers.empty()) {
      const ui::BoxAnswer answer = actionAnswers.front();
      actionAnswers.pop_front();
      return answer;
    }
    if (request.buttons == ui::BoxButtons::Ok) return ui::BoxAnswer::Ok;
    if (request.buttons == ui::BoxButtons::OpenFolderOk) return openFolderAnswer;
    if (answers.empty()) return ui::BoxAnswer::No;
    const ui::BoxAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Beep() override { ++beeps; }
  int RunModal(QDialog& dialog) override {
    modalDialogs.push_back(dialog.objectName().isEmpty() ? QString::fromUtf8(dialog.metaObject()->className())
                                                         : dialog.objectName());
    return onModal(dialog);
  }
  std::optional<QString> AskSaveFile(const ui::SaveFileRequest& request) override {
    if (onSaveAs) onSaveAs();
    saveRequests.push_back(request);
    if (savePaths.empty()) return std::nullopt;
    const bool chosen = savePaths.front().has_value();
    const QString path = savePaths.front().value_or(QString());
    savePaths.pop_front();
    return chosen ? std::optional<QString>(path) : std::nullopt;
  }
  QStringList AskOpenFiles(const ui::OpenFilesRequest& request) override {
    openRequests.push_back(request);
    if (openAnswers.empty()) return {};
    QStringList files = openAnswers.front();
    openAnswers.pop_front();
    return files;
  }
  std::optional<QString> AskFolder(const ui::OpenFilesRequest& request) override {
    openRequests.push_back(request);
    if (folderAnswers.empty()) return std::nullopt;
    QString folder = folderAnswers.front();
    folderAnswers.pop_front();
    return folder;
  }
};

}  // namespace testing_support

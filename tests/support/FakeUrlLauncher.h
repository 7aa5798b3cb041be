// A UrlLauncher for tests: records what would have been opened or started, starts nothing.
#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <utility>
#include <vector>

#include "ui/dialogs/CHyperLink.h"

namespace testing_support {

class FakeUrlLauncher : public ui::UrlLauncher {
 public:
  FakeUrlLauncher() { ui::SetLauncher(this); }
  ~FakeUrlLauncher() override { ui::SetLauncher(nullptr); }

  bool desktopOpens = true;
  QString browserCommand;
  // What FindProgram answers; by default a file that exists and can be run.
  QString programFile = QCoreApplication::applicationFilePath();
  bool startSucceeds = true;

  std::vector<QUrl> desktopOpened;
  std::vector<QString> programsLookedUp;
  std::vector<std::pair<QString, QStringList>> started;
  std::function<void()> desktopFailure;

  bool OpenWithDesktop(const QUrl& url, std::function<void()> failedLater) override {
    desktopOpened.push_back(url);
    desktopFailure = std::move(failedLater);
    return desktopOpens;
  }
  // The desktop's opener, started earlier, ends with an error now.
  void DesktopOpenerFails() {
    if (auto failed = std::exchange(desktopFailure, nullptr)) failed();
  }
  QString DefaultBrowserCommand() override { return browserCommand; }
  QString FindProgram(const QString& program) override {
    programsLookedUp.push_back(program);
    return programFile;
  }
  bool StartDetached(const QString& program, const QStringList& arguments) override {
    started.emplace_back(program, arguments);
    return startSucceeds;
  }
};

}  // namespace testing_support

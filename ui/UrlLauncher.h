// How a web address is opened: the desktop's opener first, then the default browser's command
// run without a shell. The hyperlink control and the tests go through here.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QUrl;

namespace ui {

// What opening an address needs from the desktop. Tests install their own so no browser starts.
class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  // Hands the address to the desktop's opener; false when it could not be started. When it
  // starts but fails afterwards (it exits with an error: no browser, say), `failedLater` runs,
  // on this thread.
  virtual bool OpenWithDesktop(const QUrl& url, std::function<void()> failedLater) = 0;
  // The default web browser's command line, e.g. "firefox %u"; empty when none is known.
  virtual QString DefaultBrowserCommand() = 0;
  // The file a program name stands for (searched on PATH when it has no slash); empty if none.
  virtual QString FindProgram(const QString& program) = 0;
  // Starts the program with these arguments, detached and without a shell.
  virtual bool StartDetached(const QString& program, const QStringList& arguments) = 0;
};

// The launcher in use: the desktop's unless a test has installed its own.
UrlLauncher& Launcher();
// Installs a replacement (nullptr goes back to the desktop's). The caller keeps ownership.
void SetLauncher(UrlLauncher* launcher);

// The Exec command of a desktop entry's [Desktop Entry] group, its escapes undone; empty if none.
QString DesktopEntryExec(const QString& entryText);

// OpenUrl's results: above 32 the address was opened; otherwise one of the codes that the
// hyperlink's error message explains. Desktop and process failures map onto them like this:
inline constexpr int kLinkOpened = 33;           // the desktop or the browser took it
inline constexpr int kNoBrowser = 31;            // desktop refused it and no browser is known
inline constexpr int kBadBrowserCommand = 27;    // the browser command is empty once cut
inline constexpr int kBrowserNotFound = 2;       // the browser program isn't there
inline constexpr int kBrowserNotExecutable = 5;  // it is there but can't be run by us
inline constexpr int kBrowserDidNotStart = 0;    // starting it failed

// A browser command ready to start: the program and its arguments, the address last.
struct BrowserLaunch {
  QString program;
  QStringList arguments;
  bool operator==(const BrowserLaunch&) const = default;
};

// Opens an address with the desktop; if that fails, with the default browser's command. When
// the desktop's opener fails only after it started, the browser's command is tried then, and
// if that fails too, `failedLater` gets its code.
int OpenUrl(const QString& url, const std::function<void(int code)>& failedLater = {});

// Cuts a browser command at the address placeholder ("%1", "%u", "%U", "%f", "%F", "%s", also
// in quotes) and splits it into program and arguments, the address appended as one argument;
// nothing when no program is left.
std::optional<BrowserLaunch> MakeBrowserLaunch(const QString& command, const QString& url);

}  // namespace ui

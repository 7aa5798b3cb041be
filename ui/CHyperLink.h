// A static text that is a web link: drawn in link colours and underlined, shrunk to its text,
// a hand pointer and the address as tooltip; a click, or the space bar while it has the focus,
// opens the address in the browser.
#pragma once

#include <QColor>
#include <QLabel>
#include <QStringList>
#include <optional>

class QUrl;

namespace ui {

// What opening an address needs from the desktop. Tests install their own so no browser starts.
class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  // Hands the address to the desktop's URL handler; false when that failed.
  virtual bool OpenWithDesktop(const QUrl& url) = 0;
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

}  // namespace ui

class CHyperLink : public QLabel {
  Q_OBJECT

 public:
  // Style flags.
  static constexpr unsigned HLS_UNDERLINE = 0x01;        // the font is underlined
  static constexpr unsigned HLS_HOVER_COLOUR = 0x02;     // hover colour while the pointer is over it
  static constexpr unsigned HLS_FIT_TO_TEXT = 0x04;      // Bind shrinks the control to its text
  static constexpr unsigned HLS_OPEN_ON_PRESS = 0x08;    // open on button press, not release
  static constexpr unsigned HLS_FOCUS_ON_CLICK = 0x10;   // a click gives it the keyboard focus
  static constexpr unsigned HLS_NO_HAND_CURSOR = 0x20;   // leave the pointer shape alone
  static constexpr unsigned HLS_NO_FOCUS_COLOUR = 0x40;  // never use the focus colour
  static constexpr unsigned kDefaultStyle = HLS_UNDERLINE | HLS_FIT_TO_TEXT | HLS_FOCUS_ON_CLICK;

  static const QColor colourNormal;   // not visited yet
  static const QColor colourFocused;  // armed: focused or pressed
  static const QColor colourVisited;  // opened at least once
  static const QColor colourHover;    // pointer over it, with HLS_HOVER_COLOUR

  // OpenUrl's results: above 32 the address was opened; otherwise one of the codes that
  // ShowOpenError explains. Desktop and process failures map onto them like this:
  static constexpr int kOpened = 33;               // the desktop or the browser took it
  static constexpr int kNoBrowser = 31;            // desktop refused it and no browser is known
  static constexpr int kBadBrowserCommand = 27;    // the browser command is empty once cut
  static constexpr int kBrowserNotFound = 2;       // the browser program isn't there
  static constexpr int kBrowserNotExecutable = 5;  // it is there but can't be run by us
  static constexpr int kBrowserDidNotStart = 0;    // starting it failed

  // A browser command ready to start: the program and its arguments, the address last.
  struct BrowserLaunch {
    QString program;
    QStringList arguments;
    bool operator==(const BrowserLaunch&) const = default;
  };

  explicit CHyperLink(QWidget* parent = nullptr);

  // Makes the static placed by its dialog a link: the address is its text (or its text the
  // address), the font is underlined, it is fitted to its text, and it gets the hand pointer and
  // the address as tooltip. Run once, after the text, alignment and geometry are set.
  void Bind();

  // Shrinks (or grows) the control to its text in its font. Horizontally centred text keeps the
  // centre, right-aligned text the right edge, other text the left edge; vertically centred text
  // keeps the middle, other text the top edge.
  void FitToText();

  // Opens the address; marks the link visited, or beeps and says why it couldn't.
  void OpenLink();

  // Opens an address with the desktop; if that fails, with the default browser's command.
  static int OpenUrl(const QString& url);

  // Cuts a browser command at the address placeholder ("%1", "%u", "%U", "%f", "%F", "%s", also
  // in quotes) and splits it into program and arguments, the address appended as one argument;
  // nothing when no program is left.
  static std::optional<BrowserLaunch> MakeBrowserLaunch(const QString& command, const QString& url);

  // "Can't open link:" and the reason for `code`, in a warning box captioned with the
  // application's title.
  static void ShowOpenError(int code, QWidget* owner = nullptr);

  unsigned LinkStyle() const { return linkStyle; }
  void SetLinkStyle(unsigned style);  // before Bind
  const QString& Url() const { return url; }
  void SetUrl(const QString& address);  // before Bind; otherwise the text is the address
  bool IsArmed() const { return armed; }
  bool IsHovering() const { return hovering; }
  bool IsVisited() const { return visited; }
  // The colour the text is drawn in now.
  QColor TextColour() const;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Refresh();  // applies the text colour and repaints

  bool armed = false;
  bool hovering = false;
  bool visited = false;
  unsigned linkStyle = kDefaultStyle;
  QString url;
};

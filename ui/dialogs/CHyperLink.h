// A static text that is a web link: drawn in link colours and underlined, shrunk to its text,
// a hand pointer and the address as tooltip; a click, or the space bar while it has the focus,
// opens the address in the browser.
#pragma once

#include <QColor>
#include <QLabel>
#include <QStringList>
#include <optional>

#include "ui/UrlLauncher.h"

namespace ui {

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

  // The link's colours where they can be read on the window's background; on a dark one the
  // palette's link colours stand in for them.
  static const QColor colourNormal;   // not visited yet
  static const QColor colourFocused;  // armed: focused or pressed
  static const QColor colourVisited;  // opened at least once
  static const QColor colourHover;    // pointer over it, with HLS_HOVER_COLOUR

  // OpenUrl's results (ui/UrlLauncher.h): above 32 the address was opened, otherwise a code
  // that ShowOpenError explains.
  static constexpr int kOpened = ui::kLinkOpened;
  static constexpr int kNoBrowser = ui::kNoBrowser;
  static constexpr int kBadBrowserCommand = ui::kBadBrowserCommand;
  static constexpr int kBrowserNotFound = ui::kBrowserNotFound;
  static constexpr int kBrowserNotExecutable = ui::kBrowserNotExecutable;
  static constexpr int kBrowserDidNotStart = ui::kBrowserDidNotStart;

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

  // Opening an address, as ui::OpenUrl does it.
  static int OpenUrl(const QString& url, const std::function<void(int code)>& failedLater = {});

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
  void changeEvent(QEvent* event) override;

 private:
  void Refresh();  // applies the text colour and repaints
  void ReportOpenFailure(int code);

  bool armed = false;
  bool hovering = false;
  bool visited = false;
  unsigned linkStyle = kDefaultStyle;
  QString url;
};

}  // namespace ui

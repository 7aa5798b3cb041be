/*
 * Shows a label that opens an address in a browser and colours itself by its state. Bind prepares
 * text, font, size, cursor and tooltip once the address and style are set; after that the mouse,
 * focus and key handlers change hovering, armed and visited, and Refresh turns these into a
 * colour. OpenLink passes the address to OpenUrl, which tries the desktop first and then starts a
 * browser program itself, returning a code that is either success or the key to an error message.
 * Access to the system goes through the replaceable UrlLauncher, whose default implementation is
 * here.
 */
#include "CHyperLink.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "ui/UserPrompts.h"

namespace ui {

namespace {

// Reads the desktop entry file of the default browser named by xdg-settings.
QString XdgDefaultBrowserCommand() {
  const QString xdgSettings = QStandardPaths::findExecutable(QStringLiteral("xdg-settings"));
  if (xdgSettings.isEmpty()) return {};
  QProcess query;
  query.start(xdgSettings, {QStringLiteral("get"), QStringLiteral("default-web-browser")});
  // Blocks the calling thread for up to five seconds. A failed start, a timeout, a crash or a
  // nonzero exit code gives an empty command, and the caller moves on to its next choice.
  if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
    query.kill();
    return {};
  }
  const QString desktopId = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
  if (desktopId.isEmpty()) return {};
  const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
  QFile entry(path);
  if (path.isEmpty() || !entry.open(QIODevice::ReadOnly)) return {};
  return DesktopEntryExec(QString::fromUtf8(entry.readAll()));
}

class DesktopUrlLauncher : public UrlLauncher {
 public:
  bool OpenWithDesktop(const QUrl& url) override { return QDesktopServices::openUrl(url); }

  // The freedesktop default browser first, then $BROWSER (its first command), then Debian's
  // system-wide choice.
  QString DefaultBrowserCommand() override {
    if (QString command = XdgDefaultBrowserCommand(); !command.isEmpty()) return command;
    // The variable may hold several commands separated by colons: "one:two" gives "one". If the
    // first is blank, the fallbacks below are tried.
    const QString browserVariable = qEnvironmentVariable("BROWSER").section(u':', 0, 0).trimmed();
    if (!browserVariable.isEmpty()) return browserVariable;
    for (const char* fallback : {"x-www-browser", "sensible-browser"}) {
      if (!QStandardPaths::findExecutable(QString::fromLatin1(fallback)).isEmpty()) return QString::fromLatin1(fallback);
    }
    return {};
  }

  // A name with a slash is taken as a path, relative to the current folder if need be, and only
  // has to exist; OpenUrl checks afterwards that it is an executable file. A bare name is searched
  // for in PATH.
  QString FindProgram(const QString& program) override {
    if (program.contains(u'/')) {
      const QFileInfo file(program);
      return file.exists() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
  }

  bool StartDetached(const QString& program, const QStringList& arguments) override {
    return QProcess::startDetached(program, arguments);
  }
};

// Not owned: whoever installs a launcher must keep it alive until it is replaced. Null selects the
// desktop launcher.
UrlLauncher* installedLauncher = nullptr;

}  // namespace

UrlLauncher& Launcher() {
  static DesktopUrlLauncher desktop;
  return installedLauncher ? *installedLauncher : desktop;
}

void SetLauncher(UrlLauncher* launcher) { installedLauncher = launcher; }

// Returns the first Exec value of the main group, or empty if there is none. Exec lines in other
// groups, such as those of additional actions, are passed over.
QString DesktopEntryExec(const QString& entryText) {
  bool inMainGroup = false;
  for (const QString& rawLine : entryText.split(u'\n')) {
    const QString line = rawLine.trimmed();
    if (line.startsWith(u'[')) {
      inMainGroup = line == u"[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) continue;
    const qsizetype equals = line.indexOf(u'=');
    // The whole key is compared, so TryExec doesn't match.
    if (equals < 0 || line.left(equals).trimmed() != u"Exec") continue;
    const QString value = line.mid(equals + 1).trimmed();
    // String escapes of desktop entry values.
    QString exec;
    for (qsizetype i = 0; i < value.size(); ++i) {
      if (value[i] != u'\\' || i + 1 == value.size()) {
        exec += value[i];
        continue;
      }
      const QChar next = value[++i];
      if (next == u's') exec += u' ';
      else if (next == u'n') exec += u'\n';
      else if (next == u't') exec += u'\t';
      else if (next == u'r') exec += u'\r';
      else if (next == u'\\') exec += u'\\';
      else exec += QStringView(value).mid(i - 1, 2);  // an Exec quoting escape; kept for the splitter
    }
    return exec;
  }
  return {};
}

}  // namespace ui

const QColor CHyperLink::colourNormal(0, 0, 255);
const QColor CHyperLink::colourFocused(0, 128, 128);
const QColor CHyperLink::colourVisited(128, 0, 128);
const QColor CHyperLink::colourHover(255, 0, 0);

namespace {

// The numbers follow the results of the Windows ShellExecute call, where values above 32 mean
// success; OpenLink draws the same line. A code without a text of its own, such as 4, appears by
// number in the default message.
QString OpenErrorText(int code) {
  switch (code) {
    case 0: return QStringLiteral("The operating system is out\nof memory or resources.");
    case 2: return QStringLiteral("The specified file was not found.");
    case 3: return QStringLiteral("The specified path was not found.");
    case 5: return QStringLiteral("The operating system denied\naccess to the specified file.");
    case 8: return QStringLiteral("There was not enough memory to complete the operation.");
    case 11: return QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
    case 26: return QStringLiteral("A sharing violation occurred. ");
    case 27: return QStringLiteral("The filename association is\nincomplete or invalid.");
    case 28: return QStringLiteral("The DDE transaction could not\nbe completed because the request timed out.");
    case 29: return QStringLiteral("The DDE transaction failed.");
    case 30:
      return QStringLiteral(
          "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.");
    case 31: return QStringLiteral("There is no application associated\nwith the given filename extension.");
    case 32: return QStringLiteral("The specified dynamic-link library was not found.");
    default: return QStringLiteral("Unknown Error (%1) occurred.").arg(code);
  }
}

// Placeholders a browser command may carry for the address: Windows-style "%1", the desktop
// entry field codes for URLs and files, and the $BROWSER convention "%s".
bool IsAddressPlaceholder(QChar code) { return QStringView(u"1uUfFs").contains(code); }

}  // namespace

CHyperLink::CHyperLink(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::NoTextInteraction);
  // Without tracking, moves arrive only while a button is held, and hovering would go unnoticed.
  setMouseTracking(true);
}

// Refresh applies only the colour part of the style. Underline, fitting and cursor are read in
// Bind, so set the style before calling it.
void CHyperLink::SetLinkStyle(unsigned style) {
  linkStyle = style;
  Refresh();
}

void CHyperLink::SetUrl(const QString& address) { url = address; }

// Call this after the text, address and style are set. Text and address stand in for each other:
// whichever is empty takes the other's value.
void CHyperLink::Bind() {
  if (url.isEmpty()) url = text();
  if (text().isEmpty()) setText(url);

  QFont underlined = font();
  underlined.setUnderline((linkStyle & HLS_UNDERLINE) != 0);
  setFont(underlined);
  // Has to follow setFont, since the size is measured with the font then in force.
  FitToText();

  if ((linkStyle & HLS_NO_HAND_CURSOR) == 0) setCursor(Qt::PointingHandCursor);
  setToolTip(url);
  Refresh();
}

void CHyperLink::FitToText() {
  if ((linkStyle & HLS_FIT_TO_TEXT) == 0) return;

  const QRect window = geometry();  // in the parent's coordinates
  const QRect client = contentsRect();
  const int dx = window.width() - client.width();
  const int dy = window.height() - client.height();

  const QFontMetrics metrics(font());
  const int textWidth = metrics.horizontalAdvance(text());
  const int textHeight = metrics.height();

  // Edges as the window has them: right and bottom just outside.
  int left = window.left();
  int top = window.top();
  int right = left + window.width();
  int bottom = top + window.height();

  if (alignment() & Qt::AlignVCenter) {
    // In a control 20 high and 200 wide, text 14 high and 80 wide moves top and bottom in by 3
    // and, when centred, left and right in by 60, leaving 14 by 80. An odd difference leaves one
    // spare pixel.
    const int shift = (window.height() - textHeight) / 2;  // negative grows the control
    top += shift;
    bottom -= shift;
  } else {
    bottom = top + textHeight;
  }

  if (alignment() & Qt::AlignHCenter) {
    const int shift = (window.width() - textWidth) / 2;
    left += shift;
    right -= shift;
  } else if (alignment() & Qt::AlignRight) {
    left = right - textWidth;
  } else {
    right = left + textWidth;
  }

  setGeometry(left, top, (right - left) + dx, (bottom - top) + dy);
  update();
}

// The order is the priority: hover beats focus, and focus beats visited. A style bit that rules
// out one colour lets the next one through.
QColor CHyperLink::TextColour() const {
  if (hovering && (linkStyle & HLS_HOVER_COLOUR)) return colourHover;
  if (armed && (linkStyle & HLS_NO_FOCUS_COLOUR) == 0) return colourFocused;
  return visited ? colourVisited : colourNormal;
}

// Needed after each change to hovering, armed, visited or linkStyle, because the colour is stored
// in the palette and not worked out while painting.
void CHyperLink::Refresh() {
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, TextColour());
  setPalette(colours);
  update();
}

void CHyperLink::mouseMoveEvent(QMouseEvent* event) {
  if (!hovering) {
    hovering = true;
    Refresh();
  } else if (!rect().contains(event->position().toPoint())) {
    // Only seen while a button is held: Qt keeps sending moves outside then.
    hovering = false;
    Refresh();
  }
  event->accept();
}

void CHyperLink::leaveEvent(QEvent* event) {
  if (hovering) {
    hovering = false;
    Refresh();
  }
  QLabel::leaveEvent(event);
}

void CHyperLink::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QLabel::mousePressEvent(event);
    return;
  }
  if (linkStyle & HLS_FOCUS_ON_CLICK) setFocus(Qt::MouseFocusReason);
  // The style decides whether the press or the release opens the link, so one click doesn't open
  // it twice.
  if (linkStyle & HLS_OPEN_ON_PRESS) OpenLink();
  armed = true;
  Refresh();
  event->accept();
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QLabel::mouseReleaseEvent(event);
    return;
  }
  // Armed stays set after the release, which keeps the focus colour; focusOutEvent clears it.
  if (armed && (linkStyle & HLS_OPEN_ON_PRESS) == 0) OpenLink();
  event->accept();
}

void CHyperLink::focusInEvent(QFocusEvent* event) {
  armed = true;
  Refresh();
  QLabel::focusInEvent(event);
}

void CHyperLink::focusOutEvent(QFocusEvent* event) {
  // Hover ends together with the focus; the next mouse move over the label turns it on again.
  hovering = false;
  armed = false;
  Refresh();
  QLabel::focusOutEvent(event);
}

void CHyperLink::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    OpenLink();
    event->accept();
    return;
  }
  QLabel::keyPressEvent(event);
}

void CHyperLink::OpenLink() {
  const int result = OpenUrl(url);
  // Only success marks the link as visited; a failure leaves its earlier state and colour alone.
  if (result > 32) {
    visited = true;
    Refresh();
    return;
  }
  ui::Prompts().Beep();
  ShowOpenError(result, window());
}

// Tries the ways of opening in order and stops at the first success. Each failing step has its own
// code, so the message can tell a missing browser from one that can't be run. When a browser is
// started here, success means that its process started, not that the page loaded.
int CHyperLink::OpenUrl(const QString& url) {
  ui::UrlLauncher& launcher = ui::Launcher();
  if (launcher.OpenWithDesktop(QUrl(url))) return kOpened;

  const QString command = launcher.DefaultBrowserCommand();
  if (command.isEmpty()) return kNoBrowser;
  const std::optional<BrowserLaunch> launch = MakeBrowserLaunch(command, url);
  if (!launch) return kBadBrowserCommand;

  const QString program = launcher.FindProgram(launch->program);
  if (program.isEmpty()) return kBrowserNotFound;
  const QFileInfo programFile(program);
  if (!programFile.isFile() || !programFile.isExecutable()) return kBrowserNotExecutable;
  return launcher.StartDetached(program, launch->arguments) ? kOpened : kBrowserDidNotStart;
}

std::optional<CHyperLink::BrowserLaunch> CHyperLink::MakeBrowserLaunch(const QString& command, const QString& url) {
  // Everything from the first placeholder on goes; a quoted placeholder goes with its quotes.
  QString text = command;
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'%') continue;
    // Checked before the placeholder test, so that "%%u" is read as a percent sign and a u, not as
    // an address code.
    if (text[i + 1] == u'%') {
      ++i;  // "%%" is a literal percent sign
      continue;
    }
    if (!IsAddressPlaceholder(text[i + 1])) continue;
    qsizetype cut = i;
    // For the command web --new "%u" --last the cut falls on the opening quote. That leaves web
    // --new, to which the address is added; --last is lost with the placeholder.
    if (i > 0 && i + 2 < text.size() && (text[i - 1] == u'"' || text[i - 1] == u'\'') && text[i + 2] == text[i - 1])
      cut = i - 1;
    text.truncate(cut);
    break;
  }

  QStringList words = QProcess::splitCommand(text);
  // Desktop entry codes that stand for nothing here (icon, name, entry file), and "%%".
  words.removeIf([](const QString& word) { return word == u"%i" || word == u"%c" || word == u"%k"; });
  // Done after the codes are removed: turned around, "%%i" would become "%i" and be dropped as an
  // icon code.
  for (QString& word : words) word.replace(QStringLiteral("%%"), QStringLiteral("%"));
  // A command that begins with its placeholder has nothing left here, which OpenUrl reports as
  // kBadBrowserCommand.
  if (words.isEmpty() || words.first().isEmpty()) return std::nullopt;

  BrowserLaunch launch;
  launch.program = words.takeFirst();
  launch.arguments = words;
  // Added after the splitting, so spaces or quotes in the address can't break it into several
  // arguments.
  launch.arguments.append(url);
  return launch;
}

void CHyperLink::ShowOpenError(int code, QWidget* owner) {
  QString caption = QCoreApplication::applicationName();
  // Without an application name the caption is the program's file name up to its first dot.
  if (caption.isEmpty()) caption = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
  ui::Prompts().ShowMessage({owner, caption, QStringLiteral("Can't open link:\n\n") + OpenErrorText(code),
                             ui::BoxIcon::Warning, ui::BoxButtons::Ok, false});
}

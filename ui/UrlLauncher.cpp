#include "ui/UrlLauncher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "ui/DesktopEntry.h"

namespace ui {

namespace {

// Placeholders a browser command may carry for the address: Windows-style "%1", the desktop
// entry field codes for URLs and files, and the $BROWSER convention "%s".
bool IsAddressPlaceholder(QChar code) { return QStringView(u"1uUfFs").contains(code); }

// Reads the desktop entry file of the default browser named by xdg-settings.
QString XdgDefaultBrowserCommand() {
  const QString xdgSettings = QStandardPaths::findExecutable(QStringLiteral("xdg-settings"));
  if (xdgSettings.isEmpty()) return {};
  QProcess query;
  query.start(xdgSettings, {QStringLiteral("get"), QStringLiteral("default-web-browser")});
  if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
    query.kill();
    return {};
  }
  const QString desktopId = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
  if (desktopId.isEmpty()) return {};
  const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
  if (path.isEmpty()) return {};
  constexpr std::size_t kLargestEntry = 1024 * 1024;
  const std::optional<DesktopEntry> entry = DesktopEntry::Read(QFile::encodeName(path).toStdString(), kLargestEntry);
  return entry ? QString::fromStdString(entry->Value("Exec")) : QString();
}

class DesktopUrlLauncher : public UrlLauncher {
 public:
  // xdg-open is what Qt runs too, but detached, so its failure goes unseen; run it ourselves
  // and hear how it ends. It may wait for the browser it starts, so nothing waits for it.
  bool OpenWithDesktop(const QUrl& url, std::function<void()> failedLater) override {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return QDesktopServices::openUrl(url);
    auto* process = new QProcess(QCoreApplication::instance());  // goes when it has ended
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(
        process, &QProcess::finished, process,
        [process, failedLater = std::move(failedLater)](int exitCode, QProcess::ExitStatus status) {
          // An opener still running when the program quits is ended by the quit:
          // that is no failure to tell, nor a reason to try the browser.
          if (!QCoreApplication::closingDown() && (status != QProcess::NormalExit || exitCode != 0) && failedLater)
            failedLater();
          process->deleteLater();
        });
    // From the quit on, nothing of the window may be touched from here (the application ends
    // the opener as it goes).
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process,
                     [process] { QObject::disconnect(process, &QProcess::finished, nullptr, nullptr); });
    process->start(opener, {url.toString(QUrl::FullyEncoded)});
    if (process->waitForStarted()) return true;
    process->deleteLater();
    return false;
  }

  // The freedesktop default browser first, then $BROWSER (its first command), then Debian's
  // system-wide choice.
  QString DefaultBrowserCommand() override {
    if (QString command = XdgDefaultBrowserCommand(); !command.isEmpty()) return command;
    const QString browserVariable = qEnvironmentVariable("BROWSER").section(u':', 0, 0).trimmed();
    if (!browserVariable.isEmpty()) return browserVariable;
    for (const char* fallback : {"x-www-browser", "sensible-browser"}) {
      if (!QStandardPaths::findExecutable(QString::fromLatin1(fallback)).isEmpty())
        return QString::fromLatin1(fallback);
    }
    return {};
  }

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

UrlLauncher* installedLauncher = nullptr;

}  // namespace

UrlLauncher& Launcher() {
  static DesktopUrlLauncher desktop;
  return installedLauncher ? *installedLauncher : desktop;
}

void SetLauncher(UrlLauncher* launcher) { installedLauncher = launcher; }

QString DesktopEntryExec(const QString& entryText) {
  const std::optional<DesktopEntry> entry = DesktopEntry::Parse(entryText.toStdString());
  return entry ? QString::fromStdString(entry->Value("Exec")) : QString();
}

namespace {

int OpenWithBrowser(UrlLauncher& launcher, const QString& url) {
  const QString command = launcher.DefaultBrowserCommand();
  if (command.isEmpty()) return kNoBrowser;
  const std::optional<BrowserLaunch> launch = MakeBrowserLaunch(command, url);
  if (!launch) return kBadBrowserCommand;

  const QString program = launcher.FindProgram(launch->program);
  if (program.isEmpty()) return kBrowserNotFound;
  const QFileInfo programFile(program);
  if (!programFile.isFile() || !programFile.isExecutable()) return kBrowserNotExecutable;
  return launcher.StartDetached(program, launch->arguments) ? kLinkOpened : kBrowserDidNotStart;
}

}  // namespace

int OpenUrl(const QString& url, const std::function<void(int code)>& failedLater) {
  const auto afterDesktopFailed = [url, failedLater] {
    const int result = OpenWithBrowser(Launcher(), url);
    if (result <= 32 && failedLater) failedLater(result);
  };
  if (Launcher().OpenWithDesktop(QUrl(url), afterDesktopFailed)) return kLinkOpened;
  return OpenWithBrowser(Launcher(), url);
}

std::optional<BrowserLaunch> MakeBrowserLaunch(const QString& command, const QString& url) {
  // Everything from the first placeholder on goes; a quoted placeholder goes with its quotes.
  QString text = command;
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'%') continue;
    if (text[i + 1] == u'%') {
      ++i;  // "%%" is a literal percent sign
      continue;
    }
    if (!IsAddressPlaceholder(text[i + 1])) continue;
    qsizetype cut = i;
    if (i > 0 && i + 2 < text.size() && (text[i - 1] == u'"' || text[i - 1] == u'\'') && text[i + 2] == text[i - 1])
      cut = i - 1;
    text.truncate(cut);
    break;
  }

  QStringList words = QProcess::splitCommand(text);
  // Desktop entry codes that stand for nothing here (icon, name, entry file), and "%%".
  words.removeIf([](const QString& word) { return word == u"%i" || word == u"%c" || word == u"%k"; });
  for (QString& word : words) word.replace(QStringLiteral("%%"), QStringLiteral("%"));
  if (words.isEmpty() || words.first().isEmpty()) return std::nullopt;

  BrowserLaunch launch;
  launch.program = words.takeFirst();
  launch.arguments = words;
  launch.arguments.append(url);
  return launch;
}

}  // namespace ui

#include "ui/dialogs/CViewerNotFoundDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <algorithm>

#include "album/programs/ViewerLocation.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "ui/ChosenViewer.h"
#include "ui/LocalText.h"
#include "ui/ProjectAddresses.h"
#include "ui/dialogs/CHyperLink.h"
#include "ui/dialogs/ViewerNotFoundTemplate.h"
#include "ui/layout/DialogUnits.h"
#include "ui/layout/PictureFrame.h"
#include "ui/layout/UserPrompts.h"

namespace ui {

CViewerNotFoundDlg::CViewerNotFoundDlg(QWidget* parent) : QDialog(parent) {
  ui::BuildDialog(*this, ui::ViewerNotFoundTemplate());

  auto* ok = ui::FindControl<QPushButton>(*this, res::IDOK);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui::FindControl<QPushButton>(*this, res::IDC_CHOOSE_VIEWER), &QPushButton::clicked, this,
          &CViewerNotFoundDlg::OnChooseViewer);

  link = ui::FindControl<CHyperLink>(*this, res::IDC_VIEWER_LINK);
  picture = ui::FindControl<QLabel>(*this, res::IDC_VIEWER_PICTURE);
  link->setText(ViewerHelpAddress());
  link->Bind();
  // A long local address keeps its centre; the dialog grows to the right to hold it.
  const int rightMargin = ui::DialogUnits().ToPixelsX(7);
  if (link->geometry().right() + rightMargin >= width())
    setFixedSize(link->geometry().right() + rightMargin + 1, height());
  adviceText = AddBelow(QString::fromUtf8(kViewerAdvice), QStringLiteral("viewerAdvice"));

  bitmap = res::LoadBitmap(res::IDB_SHRUG);
  ui::ShowCentredPicture(*picture, bitmap);
  ok->setFocus();
}

// The delegated constructor has already built the dialog at its template size, which ShowPlaces
// extends. With no places the box keeps that size and the refusals go unused.
CViewerNotFoundDlg::CViewerNotFoundDlg(const std::vector<std::filesystem::path>& places,
                                       const std::vector<album::ViewerRefusal>& refusals, QWidget* parent)
    : CViewerNotFoundDlg(parent) {
  if (!places.empty()) ShowPlaces(places, refusals);
}

namespace {

// The README of the sources a build tree was made from, found through the CMakeCache.txt of the
// build folder this program runs in (or below): the programs carry no build path of their own,
// so builds in two folders stay byte for byte the same.
QString SourceReadme() {
  QDir folder(QCoreApplication::applicationDirPath());
  for (int up = 0; up < 4; ++up) {
    QFile cache(folder.filePath(QStringLiteral("CMakeCache.txt")));
    if (cache.open(QIODevice::ReadOnly | QIODevice::Text)) {
      const QByteArray key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
      while (!cache.atEnd()) {
        const QByteArray line = cache.readLine(4096).trimmed();
        if (line.startsWith(key)) return QString::fromUtf8(line.mid(key.size())) + QStringLiteral("/README.md");
      }
      return {};
    }
    if (!folder.cdUp()) break;
  }
  return {};
}

}  // namespace

QString ViewerHelpAddress() {
  const QString configured = QString::fromUtf8(kProjectAddress);
  const QUrl address(configured);
  if (!address.isLocalFile() || QFileInfo::exists(address.toLocalFile())) return configured;
  const QString sourceReadme = SourceReadme();
  if (sourceReadme.isEmpty() || !QFileInfo::exists(sourceReadme)) return configured;
  QUrl readme = QUrl::fromLocalFile(sourceReadme);
  readme.setFragment(QStringLiteral("the-viewer-on-the-handheld"));
  return readme.toString();
}

// Each text goes under the controls above it, as wide as its longest line needs (up to the
// screen's width): the dialog grows down and, if need be, to the right; the template's
// controls keep their places.
QLabel* CViewerNotFoundDlg::AddBelow(const QString& text, const QString& name) {
  const ui::DialogUnits units;
  auto* label = new QLabel(text, this);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);  // so a path can be copied

  const int margin = units.ToPixelsX(7);
  const QFontMetrics metrics(label->font());
  int textWidth = 0;
  for (const QString& line : text.split(u'\n')) textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
  int dialogWidth = std::max(width(), textWidth + 2 * margin + 1);
  if (const QScreen* screen = this->screen()) dialogWidth = std::min(dialogWidth, screen->availableGeometry().width());
  const int top = height();  // below the template, or the text added last and its margin
  const int textHeight = metrics.lineSpacing() * int(text.count(u'\n') + 1);
  label->setGeometry(margin, top, dialogWidth - 2 * margin, textHeight);
  setFixedSize(dialogWidth, top + textHeight + units.ToPixelsY(7));
  return label;
}

void CViewerNotFoundDlg::ShowPlaces(const std::vector<std::filesystem::path>& places,
                                    const std::vector<album::ViewerRefusal>& refusals) {
  placesText = AddBelow(
      QStringLiteral("Looked for it in:\n") + QString::fromStdString(album::ViewerPlacesText(places, refusals)),
      QStringLiteral("viewerPlaces"));
}

void CViewerNotFoundDlg::OnChooseViewer() {
  const QStringList files = ui::Prompts().AskOpenFiles(
      {this, QStringLiteral("Choose Viewer"), QString(), QStringLiteral("GBA Viewer (*.bin *.gba);;All Files (*)")});
  // A cancelled prompt gives no files and leaves the dialog as it was.
  if (files.isEmpty()) return;
  const std::filesystem::path file = ui::ToLocal(files.first());
  // An empty text means the file passed; otherwise it is the reason shown to the person.
  const std::string refused = ui::CheckChosenViewer(file);
  if (!refused.empty()) {
    ui::Prompts().ShowMessage(
        {this, windowTitle(), ui::FromLocal(refused), ui::BoxIcon::Warning, ui::BoxButtons::Ok, false});
    return;
  }
  ui::SetChosenViewer(file);
  done(kViewerChosen);
}

}  // namespace ui

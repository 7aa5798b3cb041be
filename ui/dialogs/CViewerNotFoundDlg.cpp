/*
 * Builds the box that reports a missing viewer program from its dialog template, and can extend it
 * at run time. The first constructor creates and wires the controls; the second runs the first,
 * then has a label with the searched places hung below them. OK ends the dialog as accepted, while
 * a picked file ends it with kViewerChosen, and only once it has passed the check and been handed
 * to SetChosenViewer.
 */
#include "ui/dialogs/CViewerNotFoundDlg.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "album/ViewerLocation.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "ui/ChosenViewer.h"
#include "ui/LocalText.h"
#include "ui/dialogs/CHyperLink.h"
#include "ui/dialogs/ViewerNotFoundTemplate.h"
#include "ui/layout/DialogUnits.h"
#include "ui/layout/PictureFrame.h"
#include "ui/layout/UserPrompts.h"

namespace ui {

CViewerNotFoundDlg::CViewerNotFoundDlg(QWidget* parent) : QDialog(parent) {
  ui::BuildDialog(*this, ui::ViewerNotFoundTemplate());

  // FindControl gives null for an id that is absent or of another widget type, and the results are
  // used untested, so the template must keep these ids and kinds.
  auto* ok = ui::FindControl<QPushButton>(*this, res::IDOK);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui::FindControl<QPushButton>(*this, res::IDC_CHOOSE_VIEWER), &QPushButton::clicked, this,
          &CViewerNotFoundDlg::OnChooseViewer);

  link = ui::FindControl<CHyperLink>(*this, res::IDC_VIEWER_LINK);
  picture = ui::FindControl<QLabel>(*this, res::IDC_VIEWER_PICTURE);
  link->Bind();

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

// The places go under the template's controls, as wide as the longest path needs (up to the
// screen's width): the dialog grows down and, if need be, to the right; the template's
// controls keep their places.
void CViewerNotFoundDlg::ShowPlaces(const std::vector<std::filesystem::path>& places,
                                    const std::vector<album::ViewerRefusal>& refusals) {
  const ui::DialogUnits units;
  const QString text =
      QStringLiteral("Looked for it in:\n") + QString::fromStdString(album::ViewerPlacesText(places, refusals));
  placesText = new QLabel(text, this);
  placesText->setObjectName(QStringLiteral("viewerPlaces"));
  placesText->setTextFormat(Qt::PlainText);
  placesText->setTextInteractionFlags(Qt::TextSelectableByMouse);  // so a path can be copied

  const int margin = units.ToPixelsX(7);
  const QFontMetrics metrics(placesText->font());
  int textWidth = 0;
  for (const QString& line : text.split(u'\n')) textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
  // With a longest line of 500 pixels and a margin of 12, the dialog needs 525, which leaves the
  // label 501. A dialog already wider than that keeps its width.
  int dialogWidth = std::max(width(), textWidth + 2 * margin + 1);
  if (const QScreen* screen = this->screen()) dialogWidth = std::min(dialogWidth, screen->availableGeometry().width());
  const int top = height();
  // Two line breaks make three lines. The count holds because the label does not wrap, even when
  // the screen's width has capped the dialog.
  const int textHeight = metrics.lineSpacing() * int(text.count(u'\n') + 1);
  placesText->setGeometry(margin, top, dialogWidth - 2 * margin, textHeight);
  // BuildDialog fixed the size, so a plain resize would not get past it; the fixed size itself has
  // to be replaced.
  setFixedSize(dialogWidth, top + textHeight + units.ToPixelsY(7));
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

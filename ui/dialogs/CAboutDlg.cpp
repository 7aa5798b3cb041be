/*
 * Builds the About box from its template, turns its two link controls into working links and gives
 * OK the focus.
 */
#include "ui/dialogs/CAboutDlg.h"

#include <QPushButton>

#include "res/ResourceIds.h"
#include "ui/dialogs/AboutTemplate.h"
#include "ui/dialogs/CHyperLink.h"

namespace ui {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  ui::BuildDialog(*this, ui::AboutTemplate());

  auto* ok = ui::FindControl<QPushButton>(*this, res::IDOK);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  projectLink = ui::FindControl<CHyperLink>(*this, res::IDC_PROJECT_LINK);
  libraryLink = ui::FindControl<CHyperLink>(*this, res::IDC_LIBRARY_LINK);
  // Bind fits a link to its text and geometry, so the controls must be built first.
  projectLink->Bind();
  libraryLink->Bind();
  ok->setFocus();
}

}  // namespace ui

/*
 * Sets up labels, buttons and the window of a fixed-size dialog. Positions come in dialog units
 * and are turned into pixels by the DialogUnits passed in, and the control id is stored on the
 * widget.
 */
#include "DialogControls.h"

#include <QLabel>
#include <QPushButton>

namespace ui {

void SetControlId(QWidget* control, int id) {
  control->setProperty("controlId", id);
  if (id != -1) control->setObjectName(QString::number(id));
}

void PlaceStatic(QLabel& label, const DialogUnits& units, int id, const QRect& dluRect, const QString& text,
                 Qt::Alignment horizontal) {
  SetControlId(&label, id);
  // Set before the text, so that text looking like markup is shown as written.
  label.setTextFormat(Qt::PlainText);
  label.setText(text);
  label.setAlignment(horizontal | Qt::AlignTop);
  label.setGeometry(units.ToPixels(dluRect.x(), dluRect.y(), dluRect.width(), dluRect.height()));
}

QPushButton* AddPushButton(QWidget* dialog, const DialogUnits& units, int id, const QRect& dluRect,
                           const QString& text, bool isDefault) {
  auto* button = new QPushButton(text, dialog);
  SetControlId(button, id);
  button->setGeometry(units.ToPixels(dluRect.x(), dluRect.y(), dluRect.width(), dluRect.height()));
  button->setDefault(isDefault);
  // Otherwise a button in a dialog can become the default when it gets the focus, and Enter would
  // press it.
  button->setAutoDefault(false);
  return button;
}

void SetUpFixedDialog(QWidget* dialog, const DialogUnits& units, const QString& caption, int widthDlu,
                      int heightDlu) {
  dialog->setWindowTitle(caption);
  dialog->setFont(DialogFont());
  // CustomizeWindowHint drops the default title bar hints, so the wanted ones are listed. Changing
  // flags hides a visible window, so call this before showing it.
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  dialog->setFixedSize(units.ToPixelsX(widthDlu), units.ToPixelsY(heightDlu));
}

QPixmap CentredCut(const QPixmap& picture, const QSize& frame) {
  // Each side takes the smaller value: a 100 by 40 picture in a 60 by 60 frame keeps 60 by 40, cut
  // from x = (100 - 60) / 2 = 20 and y = 0.
  const QSize kept = picture.size().boundedTo(frame);
  return picture.copy(QRect(QPoint((picture.width() - kept.width()) / 2, (picture.height() - kept.height()) / 2), kept));
}

}  // namespace ui

/*
 * Turns a dialog template into live widgets. BuildDialog sets the font, title and size, then makes
 * each control through the caller's factory or MakeControl, tags it with its id and places it.
 * FindControl later finds a control by that tag, so it works only once the dialog is built. The
 * dialog is the parent of the widgets made here and deletes them.
 */
#include "DialogTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "DialogUnits.h"

namespace ui {

void SetControlId(QWidget& widget, int id) { widget.setProperty(kControlIdProperty, id); }

int ControlId(const QWidget& widget) {
  const QVariant id = widget.property(kControlIdProperty);
  // An unset property would convert to 0, which could be taken for a real id.
  return id.isValid() ? id.toInt() : kNoControlId;
}

QWidget* FindControl(const QWidget& dialog, int id) {
  // Looks at direct children only, so the inner widgets of a combo box or list are not searched.
  // When an id occurs twice, the first child found wins.
  for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (ControlId(*child) == id) return child;
  return nullptr;
}

namespace {

QPushButton* MakeButton(const QString& text, QWidget& parent) {
  auto* button = new QPushButton(text, &parent);
  // Enter must never reach a button the person did not pick.
  button->setAutoDefault(false);
  button->setAccessibleName(text);
  return button;
}

QWidget* MakeControl(const DialogControl& control, QWidget& parent) {
  // A template may leave the text null; the control then gets an empty one.
  const QString text = QString::fromUtf8(control.text ? control.text : "");
  switch (control.kind) {
    case ControlKind::StaticText: {
      auto* label = new QLabel(text, &parent);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::GroupBox: return new QGroupBox(text, &parent);
    case ControlKind::PushButton:
    case ControlKind::BitmapButton:
    case ControlKind::IconButton: return MakeButton(text, parent);
    case ControlKind::CheckBox: return new QCheckBox(text, &parent);
    case ControlKind::Edit: return new QLineEdit(text, &parent);
    case ControlKind::ComboBox: {
      auto* combo = new QComboBox(&parent);
      combo->setEditable(true);
      // Typed text stays in the edit field and is not added to the list on Enter.
      combo->setInsertPolicy(QComboBox::NoInsert);
      return combo;
    }
    case ControlKind::ListView: return new QTreeWidget(&parent);
    case ControlKind::PictureFrame: {
      auto* frame = new QFrame(&parent);
      frame->setFrameStyle(QFrame::Box | QFrame::Plain);
      return frame;
    }
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(&parent);
      bar->setTextVisible(false);
      return bar;
    }
  }
  // Reached only by a kind without a case above; a plain widget still holds its id and place.
  return new QWidget(&parent);
}

}  // namespace

void BuildDialog(QDialog& dialog, const DialogTemplate& dialogTemplate, const ControlFactory& factory) {
  // The font must be set before the units are made from it, because they determine all the pixel
  // sizes below.
  dialog.setFont(DialogFont());
  const DialogUnits units(dialog.font());
  dialog.setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
  dialog.setFixedSize(units.ToPixelsX(dialogTemplate.width), units.ToPixelsY(dialogTemplate.height));

  for (const DialogControl& control : dialogTemplate.controls) {
    QWidget* widget = factory ? factory(control, dialog) : nullptr;
    // A factory handles just the controls it cares about and returns null for the rest.
    if (!widget) widget = MakeControl(control, dialog);
    SetControlId(*widget, control.id);
    // Kept for all kinds, including those that don't show it, such as list views and progress
    // bars.
    widget->setProperty(kTemplateTextProperty, QString::fromUtf8(control.text ? control.text : ""));
    QRect place = units.ToPixels(control.x, control.y, control.width, control.height);
    // A combo box's template height includes its drop-down list; the box itself keeps its own.
    if (control.kind == ControlKind::ComboBox) place.setHeight(widget->sizeHint().height());
    widget->setGeometry(place);
  }
}

}  // namespace ui

/*
 * Turns template data into live widgets and lays them out again when a dialog is resized.
 * BuildDialog sets the font first, since the pixel size of a dialog unit depends on it, then
 * makes, tags and places each control. The tags are dynamic properties on the widgets: FindControl
 * looks controls up by their id, and PlaceControls uses the stored index to get back to the
 * template row. PlaceControls therefore needs the same template that BuildDialog was given.
 */
#include "ui/layout/DialogTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

#include "res/Resources.h"
#include "ui/dialogs/CHyperLink.h"
#include "ui/layout/DialogUnits.h"

namespace ui {

void SetControlId(QWidget& widget, int id) {
  widget.setProperty(kControlIdProperty, id);
  if (id != kNoControlId) widget.setObjectName(QString::number(id));
}

int ControlId(const QWidget& widget) {
  const QVariant id = widget.property(kControlIdProperty);
  // An unset property would convert to 0, which could be taken for a real id, hence the test.
  return id.isValid() ? id.toInt() : kNoControlId;
}

// Looks at direct children only, so the inner widgets of a combo box or list are not considered.
// The first match wins; kNoControlId matches the first child without an id, tagged or not.
QWidget* FindControl(const QWidget& dialog, int id) {
  for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (ControlId(*child) == id) return child;
  return nullptr;
}

QString StaticTextShown(const DialogControl& control) {
  const QString text = QString::fromUtf8(control.text ? control.text : "");
  if (control.style & kStaticNoPrefix) return text;
  QString shown;
  shown.reserve(text.size());
  // Skipping the mark and then copying whatever follows handles a doubled mark too: "A&&B" gives
  // "A&B", "&Open" gives "Open", and "A&" gives "A".
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') ++i;  // the marked character follows; a last '&' marks nothing
    if (i < text.size()) shown += text[i];
  }
  return shown;
}

namespace {

// Icons are drawn at the desktop's large icon size.
constexpr int kIconSize = 32;

QPushButton* MakeButton(const DialogControl& control, const QString& text, QWidget& parent) {
  auto* button = new QPushButton(text, &parent);
  // Enter must never reach a button the person did not pick; only the default button takes it.
  button->setAutoDefault(false);
  button->setDefault((control.style & kDefaultButton) != 0);
  // Keeps the button named for assistive tools after ShowButtonImage has cleared its caption.
  button->setAccessibleName(text);
  return button;
}

void SetUpStatic(QLabel& label, const DialogControl& control, const QString& text) {
  Qt::Alignment horizontal = Qt::AlignLeft;
  if (control.style & kStaticCentre) horizontal = Qt::AlignHCenter;
  // Tested after centring, so right alignment wins if both bits are set.
  if (control.style & kStaticRight) horizontal = Qt::AlignRight;
  label.setTextFormat(Qt::PlainText);  // texts set later (paths, names) are never markup
  label.setText(text);
  label.setAlignment(horizontal | Qt::AlignTop);
  label.setWordWrap((control.style & kStaticWordWrap) != 0);
}

QWidget* MakeControl(const DialogControl& control, QWidget& parent) {
  const QString text = QString::fromUtf8(control.text ? control.text : "");
  switch (control.kind) {
    case ControlKind::StaticText: {
      auto* label = new QLabel(&parent);
      SetUpStatic(*label, control, StaticTextShown(control));
      return label;
    }
    case ControlKind::HyperLink: {
      auto* link = new CHyperLink(&parent);
      SetUpStatic(*link, control, text);  // an address is shown as it is
      return link;
    }
    case ControlKind::Icon: {
      auto* icon = new QLabel(&parent);
      if (control.image != 0) icon->setPixmap(res::LoadIcon(control.image).pixmap(kIconSize, kIconSize));
      icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return icon;
    }
    case ControlKind::GroupBox: return new QGroupBox(text, &parent);
    case ControlKind::PushButton:
    case ControlKind::BitmapButton:
    case ControlKind::IconButton: return MakeButton(control, text, parent);
    case ControlKind::CheckBox: return new QCheckBox(text, &parent);
    case ControlKind::Edit: return new QLineEdit(text, &parent);
    case ControlKind::ComboBox: {
      auto* combo = new QComboBox(&parent);
      combo->setEditable(true);
      combo->setInsertPolicy(QComboBox::NoInsert);
      return combo;
    }
    case ControlKind::ListView: return new QTreeWidget(&parent);
    case ControlKind::PictureFrame: {
      auto* frame = new QLabel(&parent);
      if (control.style & kBorder) {
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setLineWidth(1);
      }
      frame->setAlignment((control.style & kCentreImage) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
      return frame;
    }
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(&parent);
      bar->setTextVisible(false);
      return bar;
    }
  }
  // Reached only for a kind outside the enumerators; BuildDialog can then still tag and place a
  // widget instead of getting null.
  return new QWidget(&parent);
}

// Where the control goes, in pixels of the dialog's font.
QRect Place(const DialogControl& control, const QWidget& widget, const DialogUnits& units) {
  // The widget must already hold its content here, because combo boxes and icons take part of
  // their size from it. An icon of 32 by 32 in a place of 20 by 20 pixels gets 32 by 32, while a
  // larger place is kept.
  QRect place = units.ToPixels(control.x, control.y, control.width, control.height);
  // A combo box's template height includes its drop-down list; the box itself keeps its own.
  if (control.kind == ControlKind::ComboBox) place.setHeight(widget.sizeHint().height());
  // An icon control takes the size of its icon, growing from its corner.
  if (control.kind == ControlKind::Icon) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget); label && !label->pixmap().isNull())
      place.setSize(place.size().expandedTo(label->pixmap().deviceIndependentSize().toSize()));
  }
  return place;
}

}  // namespace

// Links neighbours from first to last: ids 1, 2, 3 chain 1 to 2, then 2 to 3. A list of none or
// one changes nothing.
void SetTabOrder(QWidget& dialog, std::span<const int> ids) {
  for (std::size_t i = 1; i < ids.size(); ++i)
    QWidget::setTabOrder(FindControl(dialog, ids[i - 1]), FindControl(dialog, ids[i]));
}

void ShowButtonImage(QPushButton& button, const QIcon& image, QSize size) {
  if (image.isNull()) return;  // no artwork: the caption stays
  button.setIcon(image);
  button.setIconSize(size);
  button.setText(QString());
}

void BuildDialog(QDialog& dialog, const DialogTemplate& dialogTemplate, const ControlFactory& factory) {
  dialog.setWindowFlags(dialogTemplate.windowFlags);
  dialog.setProperty(kTemplateIdProperty, dialogTemplate.id);
  dialog.setFont(DialogFont());
  const DialogUnits units(dialog.font());
  dialog.setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
  const QSize size(units.ToPixelsX(dialogTemplate.width), units.ToPixelsY(dialogTemplate.height));
  // Both minimums must be set for a resizable dialog; with only one of them the size is fixed.
  if (dialogTemplate.minWidth > 0 && dialogTemplate.minHeight > 0) {
    dialog.setMinimumSize(units.ToPixelsX(dialogTemplate.minWidth), units.ToPixelsY(dialogTemplate.minHeight));
    dialog.resize(size);
  } else {
    dialog.setFixedSize(size);
  }

  for (std::size_t i = 0; i < dialogTemplate.controls.size(); ++i) {
    const DialogControl& control = dialogTemplate.controls[i];
    // The factory has to give its widget this dialog as parent, or FindControl and PlaceControls
    // will not find it. Qt's default tab order follows creation, so the loop must keep the
    // template's order.
    QWidget* widget = factory ? factory(control, dialog) : nullptr;
    if (!widget) widget = MakeControl(control, dialog);
    SetControlId(*widget, control.id);
    widget->setProperty(kTemplateTextProperty, QString::fromUtf8(control.text ? control.text : ""));
    widget->setProperty(kTemplateIndexProperty, static_cast<int>(i));
    widget->setGeometry(Place(control, *widget, units));
  }
}

// Starts from the template's places each time, not from the present geometry, so rounding does not
// add up over many resizes. At the template's own size both changes are 0 and the controls return
// to their original places.
void PlaceControls(QDialog& dialog, const DialogTemplate& dialogTemplate) {
  const DialogUnits units(dialog.font());
  const int dw = dialog.width() - units.ToPixelsX(dialogTemplate.width);
  const int dh = dialog.height() - units.ToPixelsY(dialogTemplate.height);
  for (QWidget* widget : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QVariant index = widget->property(kTemplateIndexProperty);
    // Children added after BuildDialog carry no index and are left where they are.
    if (!index.isValid() || index.toInt() < 0 ||
        static_cast<std::size_t>(index.toInt()) >= dialogTemplate.controls.size())
      continue;
    const DialogControl& control = dialogTemplate.controls[static_cast<std::size_t>(index.toInt())];
    const QRect place = Place(control, *widget, units);
    const Anchor& a = control.anchor;
    // A share of 0.5 with a change of 15 gives 7.5, rounded to 8. Shares of 1 on both left and
    // right shift a control whole; 0 on the left and 1 on the right stretches it.
    auto moved = [](int edge, float share, int change) {
      return edge + static_cast<int>(std::lround(share * static_cast<float>(change)));
    };
    const int left = moved(place.left(), a.left, dw);
    const int top = moved(place.top(), a.top, dh);
    // The far edge is left plus width, since QRect::right() is one less: left 10 and width 50 give
    // 60, not 59. Using right() would shrink the control by a pixel.
    const int right = moved(place.left() + place.width(), a.right, dw);
    const int bottom = moved(place.top() + place.height(), a.bottom, dh);
    // In a dialog shrunk far enough the edges can cross; the size then stops at 0 instead of going
    // negative.
    widget->setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
  }
}

}  // namespace ui

// Dialog templates as data: each control's id, kind, text and place in dialog units, in
// template order (which is also the tab order). BuildDialog turns one into widgets.
#pragma once

#include <QWidget>
#include <functional>
#include <span>

class QDialog;

namespace ui {

enum class ControlKind {
  StaticText,
  GroupBox,
  PushButton,
  BitmapButton,  // shows an image when the artwork has one, else its text
  IconButton,
  CheckBox,
  Edit,
  ComboBox,      // drop-down with an edit field
  ListView,      // report style
  PictureFrame,  // bordered picture area
  ProgressBar,
};

inline constexpr int kNoControlId = -1;

struct DialogControl {
  int id;
  ControlKind kind;
  const char* text;
  int x, y, width, height;  // dialog units
};

struct DialogTemplate {
  int id;
  const char* caption;
  int width, height;  // client area, dialog units
  std::span<const DialogControl> controls;
};

// Every control carries its id and its template text, so callers and tests find it by id.
inline constexpr char kControlIdProperty[] = "controlId";
inline constexpr char kTemplateTextProperty[] = "templateText";

void SetControlId(QWidget& widget, int id);
int ControlId(const QWidget& widget);  // kNoControlId when it has none
QWidget* FindControl(const QWidget& dialog, int id);
template <typename T>
T* FindControl(const QWidget& dialog, int id) {
  return qobject_cast<T*>(FindControl(dialog, id));
}

// Makes the widget of a control itself, or gives nullptr to leave it to BuildDialog.
using ControlFactory = std::function<QWidget*(const DialogControl& control, QWidget& parent)>;

// Gives the dialog the dialog font, the template's caption and fixed client size, and creates
// its controls in template order, each placed by converting its dialog units with that font.
void BuildDialog(QDialog& dialog, const DialogTemplate& dialogTemplate, const ControlFactory& factory = {});

}  // namespace ui

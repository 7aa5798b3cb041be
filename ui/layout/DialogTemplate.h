// Dialog templates as data: each control's id, kind, text, style and place in dialog units, in
// template order (which is also the tab order). BuildDialog turns one into widgets.
#pragma once

#include <QWidget>
#include <functional>
#include <span>

class QDialog;
class QIcon;
class QPushButton;

namespace ui {

enum class ControlKind {
  StaticText,  // plain text drawn from the top of its rectangle
  HyperLink,   // a static text made a CHyperLink; the dialog binds it
  Icon,        // the icon resource `image` at its natural size, from the control's corner
  GroupBox,
  PushButton,
  BitmapButton,  // shows an image when the artwork has one, else its text
  IconButton,
  CheckBox,
  Edit,
  ComboBox,      // drop-down with an edit field
  ListView,      // report style
  PictureFrame,  // a picture area that the dialog fills
  ProgressBar,
};

// Style bits of a control, as its template gives them.
enum ControlStyle : unsigned {
  kStaticCentre = 1u << 0,    // static text centred (otherwise left-aligned)
  kStaticRight = 1u << 1,     // static text right-aligned
  kStaticWordWrap = 1u << 2,  // a static text's long lines break between words
  kStaticNoPrefix = 1u << 3,  // '&' is shown as it is, not taken as a mnemonic mark
  kCentreImage = 1u << 4,     // a picture frame shows its picture in the middle
  kBorder = 1u << 5,          // a thin box around a picture frame
  kDefaultButton = 1u << 6,   // the push button that Enter presses
};

inline constexpr int kNoControlId = -1;

// How a control follows a resizable dialog: each edge moves by this share of the change in the
// dialog's width (left, right) or height (top, bottom). All 0: it stays where it is.
struct Anchor {
  float left = 0, right = 0, top = 0, bottom = 0;
};

struct DialogControl {
  int id;
  ControlKind kind;
  const char* text;
  int x, y, width, height;  // dialog units
  unsigned style = 0;       // ControlStyle bits
  int image = 0;            // the icon resource an Icon shows
  Anchor anchor{};
};

// The frame of a small modal dialog: caption and system menu (with only a close box), fixed size.
inline constexpr Qt::WindowFlags kModalDialogStyle = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                                     Qt::MSWindowsFixedSizeDialogHint;

struct DialogTemplate {
  int id;
  const char* caption;
  int width, height;  // client area, dialog units
  Qt::WindowFlags windowFlags;
  std::span<const DialogControl> controls;
  // Resizable down to this size (dialog units); 0: a fixed size.
  int minWidth = 0, minHeight = 0;
};

// Every control carries its id and its template text, so callers and tests find it by id; the
// dialog carries its template's id.
inline constexpr char kControlIdProperty[] = "controlId";
inline constexpr char kTemplateTextProperty[] = "templateText";
inline constexpr char kTemplateIdProperty[] = "templateId";
inline constexpr char kTemplateIndexProperty[] = "templateIndex";  // the control's place in the template

// Sets the id property; the object name becomes the id too, except for the unnamed kNoControlId.
void SetControlId(QWidget& widget, int id);
int ControlId(const QWidget& widget);  // kNoControlId when it has none
QWidget* FindControl(const QWidget& dialog, int id);
template <typename T>
T* FindControl(const QWidget& dialog, int id) {
  return qobject_cast<T*>(FindControl(dialog, id));
}

// The text a static shows for its template text: without kStaticNoPrefix an '&' marks the next
// character as the mnemonic and is not shown ("&&" shows one '&').
QString StaticTextShown(const DialogControl& control);

// Makes the widget of a control itself, or gives nullptr to leave it to BuildDialog. A widget
// it makes gets its id, template text and place, and is otherwise left as the factory made it.
using ControlFactory = std::function<QWidget*(const DialogControl& control, QWidget& parent)>;

// Chains the controls with these ids, in this order, as the dialog's tab order.
void SetTabOrder(QWidget& dialog, std::span<const int> ids);

// Shows the image on the button instead of its caption; a null image leaves the caption.
void ShowButtonImage(QPushButton& button, const QIcon& image, QSize size);

// Gives the dialog the template's window style, the dialog font, its caption and client size
// (fixed unless the template sets a minimum), and creates its controls in template order, each
// placed by converting its dialog units with that font.
void BuildDialog(QDialog& dialog, const DialogTemplate& dialogTemplate, const ControlFactory& factory = {});

// Places the controls of a resizable dialog for its present size, by their anchors.
void PlaceControls(QDialog& dialog, const DialogTemplate& dialogTemplate);

}  // namespace ui

/*
 * Turns a label into a clickable link. Bind prepares the font, size, pointer and tooltip once;
 * after that the event handlers only flip armed and hovering, while OpenLink looks after visited.
 * Refresh turns those three flags into a colour through TextColour and stores it in the label's
 * own palette, so each flag change must be followed by Refresh. Opening can fail at once, by a
 * result of 32 or less, or later through a callback, and both ways end in ShowOpenError.
 */
#include "ui/dialogs/CHyperLink.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "ui/layout/UserPrompts.h"

namespace ui {

const QColor CHyperLink::colourNormal(0, 0, 255);
const QColor CHyperLink::colourFocused(0, 128, 128);
const QColor CHyperLink::colourVisited(128, 0, 128);
const QColor CHyperLink::colourHover(255, 0, 0);

namespace {

// Text and background at least this far apart (the ratio of their luminances, as the web's
// accessibility guidelines measure it) count as readable.
constexpr double kLeastContrast = 4.5;

// Undoes the sRGB curve for each channel and weighs the results, giving 0 for black and 1 for
// white.
double Luminance(const QColor& colour) {
  auto channel = [](double value) { return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The order of the arguments doesn't matter, and the result runs from 1 (equal) to 21 (black on
// white). Pure blue on white gives 1.05 / 0.1222, about 8.6.
double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The numbers follow Windows' ShellExecute, where 32 and below mean failure; a code without a text
// of its own is shown as a number.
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

}  // namespace

CHyperLink::CHyperLink(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::NoTextInteraction);
  // Without tracking, moves arrive only while a button is held, and pointing at the link would not
  // start the hover state.
  setMouseTracking(true);
}

// Only the colour follows at once. Underline, fitting and pointer shape are read in Bind, so
// changing those flags later has no effect on them by itself.
void CHyperLink::SetLinkStyle(unsigned style) {
  linkStyle = style;
  Refresh();
}

// Stores the address only; the tooltip keeps what Bind gave it.
void CHyperLink::SetUrl(const QString& address) { url = address; }

void CHyperLink::Bind() {
  // Whichever of address and text is missing is taken from the other; if both are empty, both stay
  // empty.
  if (url.isEmpty()) url = text();
  if (text().isEmpty()) setText(url);

  // The font must be final before FitToText, which measures the text with it.
  QFont underlined = font();
  underlined.setUnderline((linkStyle & HLS_UNDERLINE) != 0);
  setFont(underlined);
  FitToText();

  if ((linkStyle & HLS_NO_HAND_CURSOR) == 0) setCursor(Qt::PointingHandCursor);
  setToolTip(url);
  Refresh();
}

void CHyperLink::FitToText() {
  if ((linkStyle & HLS_FIT_TO_TEXT) == 0) return;

  const QRect window = geometry();  // in the parent's coordinates
  const QRect client = contentsRect();
  // What frame and margins take from the control; added back at the end so that the text itself
  // gets the measured size.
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
    const int shift = (window.height() - textHeight) / 2;  // negative grows the control
    top += shift;
    bottom -= shift;
  } else {
    bottom = top + textHeight;
  }

  if (alignment() & Qt::AlignHCenter) {
    // With a width of 10 and a text of 13 the shift is -3 / 2 = -1, which makes the control 12
    // wide; the correction below brings it to 13.
    const int shift = (window.width() - textWidth) / 2;
    left += shift;
    right -= shift;
    if (right - left < textWidth) ++right;  // grown by an odd number: the text's last pixel too
  } else if (alignment() & Qt::AlignRight) {
    left = right - textWidth;
  } else {
    right = left + textWidth;
  }

  setGeometry(left, top, (right - left) + dx, (bottom - top) + dy);
  update();
}

// Hovering wins over armed, and armed over visited, so a link just opened may show its visited
// colour only after losing the focus. WindowText must not be read here: Refresh writes it, and
// changeEvent relies on the answer staying the same afterwards.
QColor CHyperLink::TextColour() const {
  // The background is the window's: the control draws none of its own.
  const QColor background =
      parentWidget() ? parentWidget()->palette().color(QPalette::Window) : palette().color(QPalette::Window);
  const QColor link = palette().color(QPalette::Link);
  // The wanted colour if it can be read. Otherwise on a dark background the palette's, on a
  // light one the wanted colour, made lighter or darker a step at a time until it can.
  const bool darkBackground = Luminance(background) < 0.18;
  auto readable = [&](const QColor& wanted, const QColor& standIn) {
    if (ContrastRatio(wanted, background) >= kLeastContrast) return wanted;
    if (darkBackground && ContrastRatio(standIn, background) >= kLeastContrast) return standIn;
    // Pure red on white reaches only about 4.0, so it is darkened. The limit of 0.18 makes the
    // search succeed: at that luminance white reaches 1.05 / 0.23 = 4.57 and black 0.23 / 0.05 =
    // 4.6, both above 4.5. 64 steps of 4 cover the whole lightness range of 0 to 255.
    QColor colour = (darkBackground ? standIn : wanted).toHsl();
    for (int step = 0; step < 64 && ContrastRatio(colour, background) < kLeastContrast; ++step) {
      const int lightness = std::clamp(colour.lightness() + (darkBackground ? 4 : -4), 0, 255);
      colour.setHsl(colour.hslHue(), colour.hslSaturation(), lightness);
    }
    return colour.toRgb();
  };
  if (hovering && (linkStyle & HLS_HOVER_COLOUR)) return readable(colourHover, link.lighter(150));
  if (armed && (linkStyle & HLS_NO_FOCUS_COLOUR) == 0) return readable(colourFocused, link.lighter(130));
  return visited ? readable(colourVisited, palette().color(QPalette::LinkVisited)) : readable(colourNormal, link);
}

// QLabel draws plain text in the WindowText colour, so changing the palette is enough and no paint
// handler is needed.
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
  if (linkStyle & HLS_OPEN_ON_PRESS) OpenLink();
  // Set here too, because without HLS_FOCUS_ON_CLICK a press brings no focus and focusInEvent
  // doesn't run.
  armed = true;
  Refresh();
  event->accept();
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QLabel::mouseReleaseEvent(event);
    return;
  }
  // Losing the focus between press and release clears armed, and then nothing opens. With
  // HLS_OPEN_ON_PRESS the press has opened the address already.
  if (armed && (linkStyle & HLS_OPEN_ON_PRESS) == 0) OpenLink();
  event->accept();
}

void CHyperLink::focusInEvent(QFocusEvent* event) {
  armed = true;
  Refresh();
  QLabel::focusInEvent(event);
}

void CHyperLink::focusOutEvent(QFocusEvent* event) {
  // If the pointer is still over the link, its next move sets this again.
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
  const bool wasVisited = visited;
  // The failure callback may run after this link is destroyed, so it holds a guarded pointer
  // instead of this. It also carries the earlier visited state: a link opened before stays visited
  // when a later attempt fails.
  const QPointer<CHyperLink> self(this);
  const int result = OpenUrl(url, [self, wasVisited](int code) {
    if (!self) {
      ShowOpenError(code);  // the link's dialog is gone; the person still hears why
      return;
    }
    self->visited = wasVisited;  // it was not opened after all
    self->ReportOpenFailure(code);
  });
  if (result <= 32) {
    ReportOpenFailure(result);
    return;
  }
  visited = true;
  Refresh();
}

void CHyperLink::ReportOpenFailure(int code) {
  // Comes before the box because the late callback has just put visited back, and the colour has
  // to follow.
  Refresh();
  ui::Prompts().Beep();
  ShowOpenError(code, window());
}

void CHyperLink::changeEvent(QEvent* event) {
  // A new parent counts too, since the background is taken from it.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
    const QColor shown = palette().color(QPalette::WindowText);
    if (shown != TextColour()) Refresh();  // a new theme; our own palette change stops here
  }
  QLabel::changeEvent(event);
}

int CHyperLink::OpenUrl(const QString& url, const std::function<void(int code)>& failedLater) {
  // The ui:: is needed: a plain OpenUrl would find this member and call itself without end.
  return ui::OpenUrl(url, failedLater);
}

void CHyperLink::ShowOpenError(int code, QWidget* owner) {
  QString caption = QCoreApplication::applicationName();
  // The fallback is the program's file name up to its first dot.
  if (caption.isEmpty()) caption = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
  ui::Prompts().ShowMessage({owner, caption, QStringLiteral("Can't open link:\n\n") + OpenErrorText(code),
                             ui::BoxIcon::Warning, ui::BoxButtons::Ok, false});
}

}  // namespace ui

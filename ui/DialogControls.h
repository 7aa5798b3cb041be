// Small helpers that put the controls of a dialog template in place: each at its position in
// dialog units, carrying its template id so code and tests find it.
#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>
#include <Qt>

#include "ui/DialogUnits.h"

class QLabel;
class QPushButton;
class QWidget;

namespace ui {

// Property "controlId" = id; the object name is the id too, except for the unnamed -1.
void SetControlId(QWidget* control, int id);

// A static text: plain text (no markup, no mnemonic), drawn from the top of its rectangle with
// the given horizontal alignment, at `dluRect` in dialog units.
void PlaceStatic(QLabel& label, const DialogUnits& units, int id, const QRect& dluRect, const QString& text,
                 Qt::Alignment horizontal = Qt::AlignLeft);

// A push button at `dluRect`; the default button answers Enter.
QPushButton* AddPushButton(QWidget* dialog, const DialogUnits& units, int id, const QRect& dluRect,
                           const QString& text, bool isDefault);

// The frame of a small fixed-size dialog: its title, the dialog font and the size in dialog
// units; only a close button on the title bar.
void SetUpFixedDialog(QWidget* dialog, const DialogUnits& units, const QString& caption, int widthDlu,
                      int heightDlu);

// The middle of `picture`, no larger than `frame`: a picture frame keeps its size and shows
// the picture centred, cut where it is larger.
QPixmap CentredCut(const QPixmap& picture, const QSize& frame);

}  // namespace ui

// Templates as data turned into widgets: what each style bit does, ids and names, the factory,
// icons and picture frames. The real dialogs' templates are checked by their own tests.
#include "ui/layout/DialogTemplate.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <array>

#include "res/ResourceIds.h"
#include "ui/dialogs/CHyperLink.h"
#include "ui/layout/DialogUnits.h"
#include "ui/layout/PictureFrame.h"

namespace {

using K = ui::ControlKind;

QRect Dlu(int x, int y, int width, int height) { return ui::DialogUnits().ToPixels(x, y, width, height); }

// Builds a dialog with a single static text for each case. Without kStaticNoPrefix a single '&' is
// removed, even at the end of the text, and "&&" becomes one '&'; with it the text stays as
// written. The alignment bits set only the horizontal part, and the top alignment is there in
// every case.
TEST(DialogTemplateTest, StaticTextStyles) {
  struct Case {
    const char* text;
    unsigned style;
    QString shown;
    Qt::Alignment alignment;
    bool wordWrap;
  };
  const Case cases[] = {
      {"&File name", 0, QStringLiteral("File name"), Qt::AlignLeft, false},
      {"Tom && Jerry", 0, QStringLiteral("Tom & Jerry"), Qt::AlignLeft, false},
      {"ends with &", 0, QStringLiteral("ends with "), Qt::AlignLeft, false},
      {"Tom & &Jerry", ui::kStaticNoPrefix, QStringLiteral("Tom & &Jerry"), Qt::AlignLeft, false},
      {"centred", ui::kStaticCentre, QStringLiteral("centred"), Qt::AlignHCenter, false},
      {"right", ui::kStaticRight | ui::kStaticWordWrap, QStringLiteral("right"), Qt::AlignRight, true},
      {"<b>not markup</b>", ui::kStaticWordWrap, QStringLiteral("<b>not markup</b>"), Qt::AlignLeft, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::array<ui::DialogControl, 1> controls = {
        {{ui::kNoControlId, K::StaticText, c.text, 4, 5, 60, 8, c.style}}};
    QDialog dialog;
    ui::BuildDialog(dialog, {100, "Statics", 80, 20, ui::kModalDialogStyle, controls});
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    // Exactly one label, so front() below is the control under test.
    ASSERT_EQ(labels.size(), 1);
    const QLabel& label = *labels.front();
    EXPECT_EQ(label.text(), c.shown);
    // The template's raw text is kept beside the shown one, with its '&' characters still in it.
    EXPECT_EQ(label.property(ui::kTemplateTextProperty).toString(), QString::fromUtf8(c.text));
    // Plain text keeps QLabel from detecting markup, so "<b>" is shown as characters.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.alignment(), c.alignment | Qt::AlignTop);
    EXPECT_EQ(label.wordWrap(), c.wordWrap);
    EXPECT_EQ(label.geometry(), Dlu(4, 5, 60, 8));
  }
}

// Builds one dialog that mixes an unnumbered text, two buttons, a link and a control made by the
// factory, then checks how each can be found and what BuildDialog sets on it.
TEST(DialogTemplateTest, DialogIdsButtonsAndTheFactory) {
  constexpr int kFactoryMade = 1050;
  const std::array<ui::DialogControl, 5> controls = {{
      {ui::kNoControlId, K::StaticText, "no id", 4, 4, 40, 8},
      {1, K::PushButton, "OK", 60, 4, 40, 14, ui::kDefaultButton},
      {1040, K::PushButton, "Other", 60, 20, 40, 14},
      {1041, K::HyperLink, "https://example.org/a&b", 4, 20, 50, 8, ui::kStaticCentre},
      {kFactoryMade, K::StaticText, "&made", 4, 30, 40, 8, ui::kStaticCentre},
  }};
  QDialog dialog;
  QLabel* made = nullptr;
  // These window flags differ from kModalDialogStyle, so the check below shows that the template's
  // own flags are applied.
  ui::BuildDialog(dialog, {321, "Ids", 120, 50, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint, controls},
                  [&](const ui::DialogControl& control, QWidget& parent) -> QWidget* {
                    // Returning nullptr hands the control back to BuildDialog, which then makes it
                    // from its kind. Only the control with this id is made here.
                    if (control.id != kFactoryMade) return nullptr;
                    // The parent owns the label; the pointer kept in made is used only while the
                    // dialog lives.
                    made = new QLabel(QStringLiteral("own text"), &parent);
                    return made;
                  });
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ids"));
  EXPECT_EQ(dialog.property(ui::kTemplateIdProperty).toInt(), 321);
  EXPECT_EQ(dialog.windowFlags(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  EXPECT_EQ(dialog.size(), Dlu(0, 0, 120, 50).size());
  // Equal limits mean that the dialog cannot be resized.
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());

  // Found by the id property and by the object name alike; the unnamed control has no name.
  for (const int id : {1, 1040, 1041, kFactoryMade}) {
    SCOPED_TRACE(id);
    QWidget* control = ui::FindControl(dialog, id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ui::ControlId(*control), id);
    EXPECT_EQ(dialog.findChild<QWidget*>(QString::number(id)), control);
  }
  // Children are listed in the order they were added, so the first label is the first control of
  // the template, the one without an id.
  const QList<QLabel*> labels = dialog.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_FALSE(labels.isEmpty());
  EXPECT_EQ(ui::ControlId(*labels.front()), ui::kNoControlId);
  EXPECT_TRUE(labels.front()->objectName().isEmpty());
  EXPECT_EQ(ui::FindControl(dialog, 999), nullptr);

  // Only the default button takes Enter.
  auto* ok = ui::FindControl<QPushButton>(dialog, 1);
  auto* other = ui::FindControl<QPushButton>(dialog, 1040);
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(ok->isDefault());
  EXPECT_FALSE(other->isDefault());
  // Qt turns autoDefault on for push buttons in a dialog, so false here shows that BuildDialog
  // switched it off. Otherwise a focused button could take Enter from the default one.
  EXPECT_FALSE(ok->autoDefault());
  EXPECT_FALSE(other->autoDefault());

  // A hyperlink is a ui::CHyperLink showing its address as it is, '&' included.
  auto* link = ui::FindControl<ui::CHyperLink>(dialog, 1041);
  ASSERT_NE(link, nullptr);
  // A static text would lose this '&' as a mnemonic mark; in an address it is part of the link.
  EXPECT_EQ(link->text(), QStringLiteral("https://example.org/a&b"));
  EXPECT_EQ(link->alignment(), Qt::AlignHCenter | Qt::AlignTop);

  // The factory's widget gets its id, template text and place, and keeps what the factory gave.
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(ui::FindControl(dialog, kFactoryMade), made);
  // BuildDialog must not write the template's text over the label, so "own text" stays while
  // "&made" is kept only as a property.
  EXPECT_EQ(made->text(), QStringLiteral("own text"));
  EXPECT_EQ(made->property(ui::kTemplateTextProperty).toString(), QStringLiteral("&made"));
  EXPECT_EQ(made->geometry(), Dlu(4, 30, 40, 8));
}

// The two icons show the same resource in a control smaller and in one larger than the image. The
// two frames differ only in their style bits and their place.
TEST(DialogTemplateTest, IconsAndPictureFrames) {
  const std::array<ui::DialogControl, 4> controls = {{
      {1060, K::Icon, "", 11, 17, 4, 4, 0, res::IDR_MAINFRAME},
      {1061, K::Icon, "", 40, 17, 60, 40, 0, res::IDR_MAINFRAME},
      {1062, K::PictureFrame, "", 4, 60, 30, 20},
      {1063, K::PictureFrame, "", 40, 60, 30, 20, ui::kCentreImage | ui::kBorder},
  }};
  QDialog dialog;
  ui::BuildDialog(dialog, {100, "Pictures", 120, 90, ui::kModalDialogStyle, controls});

  // An icon grows to its 32 pixels from the control's corner; a larger control keeps its size.
  auto* small = ui::FindControl<QLabel>(dialog, 1060);
  auto* large = ui::FindControl<QLabel>(dialog, 1061);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(small->pixmap().size(), QSize(32, 32));
  // Four units are fewer than 32 pixels, so the label takes the icon's size and keeps only its
  // corner.
  EXPECT_EQ(small->geometry(), QRect(Dlu(11, 17, 4, 4).topLeft(), QSize(32, 32)));
  EXPECT_EQ(large->geometry(), Dlu(40, 17, 60, 40));

  auto* plain = ui::FindControl<QLabel>(dialog, 1062);
  auto* framed = ui::FindControl<QLabel>(dialog, 1063);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(framed, nullptr);
  EXPECT_EQ(plain->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(plain->alignment(), Qt::AlignLeft | Qt::AlignTop);
  EXPECT_EQ(framed->frameShape(), QFrame::Box);
  EXPECT_EQ(framed->lineWidth(), 1);
  EXPECT_EQ(framed->alignment(), Qt::AlignCenter);

  // A missing picture leaves the frame empty; a picture is cut to it on its own backdrop.
  ui::ShowCentredPicture(*framed, QPixmap());
  // Checked before a real picture is shown, so the backdrop that appears later can only come from
  // that picture.
  EXPECT_TRUE(framed->pixmap().isNull());
  EXPECT_FALSE(framed->autoFillBackground());
  QImage picture(400, 10, QImage::Format_RGB32);
  picture.fill(qRgb(10, 20, 30));
  // One pixel in the corner differs from the rest. The centred cut drops that corner, so the
  // backdrop can only have this colour if it was read from the whole picture.
  picture.setPixel(0, 0, qRgb(200, 100, 50));
  ui::ShowCentredPicture(*framed, QPixmap::fromImage(picture));
  // The width of 400 is cut to the inside of the frame, while the height of 10 already fits and
  // stays.
  EXPECT_EQ(framed->pixmap().size(), QSize(framed->contentsRect().width(), 10));
  EXPECT_TRUE(framed->autoFillBackground());
  EXPECT_EQ(framed->palette().color(QPalette::Window), QColor(200, 100, 50));
}

}  // namespace

// The About and viewer-not-found dialogs: their controls, their links and how they close.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "album/base/ProjectInfo.h"
#include "res/ResourceIds.h"
#include "support/FakeUrlLauncher.h"
#include "support/ScriptedUserPrompts.h"
#include "ui/dialogs/CAboutDlg.h"
#include "ui/dialogs/CHyperLink.h"
#include "ui/dialogs/CViewerNotFoundDlg.h"
#include "ui/layout/DialogUnits.h"
#include "ui/layout/PictureFrame.h"

namespace {

// Builds the About and viewer-not-found dialogs and compares their child widgets with the places,
// texts and addresses of the design, then works them with clicks, keys and palettes. Control finds
// a direct child by its resource id and gives null if there is none of that type; Dlu turns a
// rectangle in dialog units into pixels, so expectations follow the font in use. The fixture holds
// the scripted prompts and the fake launcher while each dialog test runs, and opened links are
// read back from the launcher. The test of the picture cut needs no dialog and stands outside the
// fixture.
template <typename T = QWidget>
T* Control(QWidget& dialog, int id) {
  return dialog.findChild<T*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

// The project's address as the build set it (ZELVIK_PROJECT_URL).
const QString kProjectAddress = QStringLiteral(ZELVIK_PROJECT_URL);

// Also used with a corner of 0, 0 where only a size or a height in pixels is wanted.
QRect Dlu(int x, int y, int width, int height) { return ui::DialogUnits().ToPixels(x, y, width, height); }

// GoogleTest makes a new fixture object for each test, so the addresses opened in one test are not
// counted in another.
class SmallDialogsTest : public ::testing::Test {
 protected:
  testing_support::ScriptedUserPrompts prompts;
  testing_support::FakeUrlLauncher launcher;
};

// The text serves as the key: the static labels all carry the controlId -1, so an id cannot tell
// them apart.
struct StaticText {
  QRect place;  // dialog units
  Qt::Alignment alignment;
  QString text;
};

// Each static text of the template is there, at its place, with its alignment.
void ExpectStatics(QDialog& dialog, const std::vector<StaticText>& statics) {
  const QList<QLabel*> labels = dialog.findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  for (const StaticText& expected : statics) {
    SCOPED_TRACE(expected.text.toStdString());
    const auto found = std::find_if(labels.begin(), labels.end(), [&](QLabel* label) {
      // A link is a QLabel too, and must not be taken for a static that has the same text.
      return label->text() == expected.text && !qobject_cast<ui::CHyperLink*>(label);
    });
    // A fatal failure leaves only this helper: the remaining statics are skipped, but the calling
    // test goes on.
    ASSERT_NE(found, labels.end());
    EXPECT_EQ((*found)->geometry(),
              Dlu(expected.place.x(), expected.place.y(), expected.place.width(), expected.place.height()));
    // The tables give only the horizontal alignment; the top alignment is common to all the
    // statics and added here.
    EXPECT_EQ((*found)->alignment(), expected.alignment | Qt::AlignTop);
    EXPECT_EQ((*found)->property("controlId").toInt(), -1);
  }
}

TEST_F(SmallDialogsTest, AboutBoxShowsTheTemplate) {
  ui::CAboutDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Zelvik Album Builder"));
  EXPECT_EQ(dialog.size(), Dlu(0, 0, 235, 134).size());

  auto* ok = Control<QPushButton>(dialog, res::IDOK);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), QStringLiteral("OK"));
  EXPECT_EQ(ok->geometry(), Dlu(178, 7, 50, 16));
  EXPECT_TRUE(ok->isDefault());

  ExpectStatics(
      dialog,
      {
          {{40, 10, 119, 8}, Qt::AlignLeft, QStringLiteral("Zelvik Album Builder Version 1.0")},
          {{40, 25, 84, 8}, Qt::AlignLeft, QStringLiteral("© 2026 the Zelvik authors")},
          {{7, 47, 221, 8}, Qt::AlignHCenter, QStringLiteral("GBA Viewer and Zelvik Album Builder can be found here")},
          {{40, 34, 56, 8}, Qt::AlignLeft, QStringLiteral("Art: Zelvik team")},
          {{100, 34, 128, 8}, Qt::AlignLeft, QStringLiteral("Released under the MIT License")},
          {{7, 68, 221, 15},
           Qt::AlignHCenter,
           QStringLiteral("This software uses the FreeImage open source image library.\nSee ")},
      });

  // Four lines of terms under the library's address.
  const auto labels = dialog.findChildren<QLabel*>();
  const auto terms = std::find_if(labels.begin(), labels.end(),
                                  [](QLabel* label) { return label->geometry() == Dlu(7, 94, 221, 33); });
  // The terms are found by their rectangle, so a wrong place shows up as a label that is missing.
  ASSERT_NE(terms, labels.end());
  EXPECT_EQ((*terms)->text().count(u'\n'), 3);
  // The line breaks become blanks first, so the name is found even where it runs over two lines.
  // text() returns a copy, and the label itself is not changed.
  EXPECT_TRUE((*terms)->text().replace(u'\n', u' ').contains(QStringLiteral("FreeImage Public License (FIPL)")));

  // The application icon at 32 pixels from the icon control's corner.
  const auto icon = std::find_if(labels.begin(), labels.end(),
                                 [](QLabel* label) { return label->pos() == Dlu(11, 17, 21, 20).topLeft(); });
  ASSERT_NE(icon, labels.end());
  // Only the corner follows the dialog units; the picture is 32 by 32 whatever the font.
  EXPECT_EQ((*icon)->pixmap().size(), QSize(32, 32));
}

TEST_F(SmallDialogsTest, LinksAreFittedAroundTheirCentreAndKeepTheirTop) {
  // Holds a function that makes the dialog rather than the dialog itself, since widgets cannot be
  // copied and each case needs a new one. The place is the rectangle of the design, which the link
  // does not fill.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
    int id;
    QRect place;  // dialog units
    QString address;
  };
  const Case cases[] = {
      {"project link",
       [] { return std::make_unique<ui::CAboutDlg>(); },
       res::IDC_PROJECT_LINK,
       {68, 57, 99, 11},
       kProjectAddress},
      {"library link",
       [] { return std::make_unique<ui::CAboutDlg>(); },
       res::IDC_LIBRARY_LINK,
       {7, 85, 221, 9},
       QStringLiteral("https://freeimage.sourceforge.io/")},
      {"viewer link",
       [] { return std::make_unique<ui::CViewerNotFoundDlg>(); },
       res::IDC_VIEWER_LINK,
       {100, 32, 179, 10},
       ui::ViewerHelpAddress()},
  };
  // One real address for both project links, set at build time: no placeholder.
  EXPECT_FALSE(kProjectAddress.isEmpty());
  // Guards the build setting: an address left at a sample value would otherwise agree with itself
  // in every comparison below.
  EXPECT_FALSE(kProjectAddress.contains(QStringLiteral("example")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<QDialog> dialog = c.make();
    auto* link = Control<ui::CHyperLink>(*dialog, c.id);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->property("controlId").toInt(), c.id);
    EXPECT_EQ(link->text(), c.address);
    EXPECT_EQ(link->Url(), c.address);
    EXPECT_EQ(link->toolTip(), c.address);
    EXPECT_TRUE(link->font().underline());

    const QRect place = Dlu(c.place.x(), c.place.y(), c.place.width(), c.place.height());
    // The link shrinks to its text: the height becomes that of one line and the width that of the
    // address, while the top edge stays where the design has it.
    EXPECT_EQ(link->y(), place.y());
    EXPECT_EQ(link->height(), QFontMetrics(link->font()).height());
    EXPECT_LE(std::abs(link->width() - QFontMetrics(link->font()).horizontalAdvance(c.address)), 1);
    // Twice the centre is compared, which avoids halves. In a place at 100 with width 99 the sum
    // is 299; a link 40 wide gives 298 at x = 129 and 300 at x = 130, so a difference of 1 cannot
    // be avoided.
    EXPECT_LE(std::abs((link->x() * 2 + link->width()) - (place.x() * 2 + place.width())), 1);
  }
}

TEST_F(SmallDialogsTest, AboutOpenedAgainShowsItsLinksUnvisited) {
  {
    ui::CAboutDlg first;
    first.show();
    for (int id : {res::IDC_PROJECT_LINK, res::IDC_LIBRARY_LINK}) {
      auto* link = Control<ui::CHyperLink>(first, id);
      ASSERT_NE(link, nullptr);
      link->OpenLink();
      EXPECT_TRUE(link->IsVisited());
      EXPECT_EQ(link->TextColour(), ui::CHyperLink::colourVisited);
    }
  }
  // One opening for each of the two links. The first dialog is gone by now, so the second can only
  // show a visited link if that state were kept outside the dialog.
  EXPECT_EQ(launcher.desktopOpened.size(), 2u);

  ui::CAboutDlg second;
  for (int id : {res::IDC_PROJECT_LINK, res::IDC_LIBRARY_LINK}) {
    auto* link = Control<ui::CHyperLink>(second, id);
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->IsVisited());
    EXPECT_EQ(link->TextColour(), ui::CHyperLink::colourNormal);
  }
}

TEST_F(SmallDialogsTest, ClickOnALinkOpensItsAddress) {
  ui::CViewerNotFoundDlg dialog;
  dialog.show();
  // The click is sent only once the window is on the screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* link = Control<ui::CHyperLink>(dialog, res::IDC_VIEWER_LINK);
  ASSERT_NE(link, nullptr);
  QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
  // Fatal, because the first entry is read next.
  ASSERT_EQ(launcher.desktopOpened.size(), 1u);
  EXPECT_EQ(launcher.desktopOpened[0], QUrl(ui::ViewerHelpAddress()));
  EXPECT_TRUE(link->IsVisited());
}

// The notice's link leads to a file that is there (the installed README, else in a build tree
// the source's, at its section on the viewer), and the notice says what to do.
TEST_F(SmallDialogsTest, ViewerNotFoundPointsToAPlaceThatExistsAndSaysWhatToDo) {
  ui::CViewerNotFoundDlg dialog;
  auto* link = Control<ui::CHyperLink>(dialog, res::IDC_VIEWER_LINK);
  ASSERT_NE(link, nullptr);
  const QUrl address(link->Url());
  // The address is either a file or a web address. A file has to exist, while a web address can
  // only be compared with the one set at build time.
  if (address.isLocalFile()) {
    EXPECT_TRUE(QFileInfo::exists(address.toLocalFile())) << address.toString().toStdString();
    // The section is expected unless the project address itself names a file that exists. For a
    // web address toLocalFile() is empty and no such file is found, so a local link is then held
    // to the section.
    if (!QFileInfo::exists(QUrl(kProjectAddress).toLocalFile())) {
      EXPECT_EQ(address.fragment(), QStringLiteral("the-viewer-on-the-handheld"));
    }
  } else {
    EXPECT_EQ(link->Url(), kProjectAddress) << "a web address is kept as it is";
  }
  auto* advice = dialog.findChild<QLabel*>(QStringLiteral("viewerAdvice"));
  ASSERT_NE(advice, nullptr);
  EXPECT_EQ(advice->text(), QString::fromUtf8(ui::kViewerAdvice));
  EXPECT_TRUE(dialog.rect().contains(advice->geometry()));
  // The design is 78 units high, so the advice has to start at or below that line and still lie
  // inside the dialog, which has grown for it.
  EXPECT_GE(advice->geometry().top(), Dlu(0, 0, 286, 78).height()) << "under the design's own lines";
}

TEST_F(SmallDialogsTest, EnterEscapeAndOkCloseBothDialogs) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
    std::function<void(QDialog&)> close;
  };
  // The keys go to the dialog and not to the button, so Enter has to work through the default
  // button and Escape through the dialog's own handling.
  const auto enter = [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Return); };
  const auto escape = [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); };
  const auto ok = [](QDialog& dialog) { QTest::mouseClick(Control<QPushButton>(dialog, res::IDOK), Qt::LeftButton); };
  const auto about = [] { return std::make_unique<ui::CAboutDlg>(); };
  const auto viewer = [] { return std::make_unique<ui::CViewerNotFoundDlg>(); };
  const Case cases[] = {
      {"About, Enter", about, enter},   {"About, Escape", about, escape},   {"About, OK", about, ok},
      {"viewer, Enter", viewer, enter}, {"viewer, Escape", viewer, escape}, {"viewer, OK", viewer, ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<QDialog> dialog = c.make();
    // open() returns at once, where exec() would block until the dialog closed and the test could
    // send nothing.
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // The links can take the focus as well, so this makes sure that OK has it at the start. Focus
    // counts only in an active window, hence the wait above.
    EXPECT_TRUE(Control<QPushButton>(*dialog, res::IDOK)->hasFocus());
    c.close(*dialog);
    EXPECT_FALSE(dialog->isVisible());
  }
}

TEST_F(SmallDialogsTest, ViewerNotFoundShowsTheTemplateAndThePicture) {
  ui::CViewerNotFoundDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("GBA Viewer not Found !!"));
  // Width and height are checked separately: the width may equal that of the design, but the
  // height must exceed it.
  EXPECT_GE(dialog.width(), Dlu(0, 0, 286, 78).width()) << "wider only for a long address";
  EXPECT_GT(dialog.height(), Dlu(0, 0, 286, 78).height()) << "the advice below the template";
  EXPECT_EQ(Control(dialog, res::IDOK)->geometry(), Dlu(162, 57, 50, 14));

  ExpectStatics(dialog,
                {
                    {{100, 7, 179, 24}, Qt::AlignHCenter, QStringLiteral("File not found : viewer.bin\n\nGo to")},
                    {{100, 45, 179, 8}, Qt::AlignHCenter, QStringLiteral("to download it")},
                });

  auto* picture = Control<QLabel>(dialog, res::IDC_VIEWER_PICTURE);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->geometry(), Dlu(7, 7, 90, 64)) << "the frame keeps its size";
  EXPECT_EQ(picture->frameShape(), QFrame::Box);
  const QSize shown = picture->pixmap().size();
  // boundedTo takes the smaller width and the smaller height independently. With 100 by 200 pixels
  // inside the frame, the 146 by 81 picture would be shown as 100 by 81.
  EXPECT_EQ(shown, QSize(146, 81).boundedTo(picture->contentsRect().size()));
  EXPECT_EQ(picture->alignment(), Qt::AlignCenter);
}

TEST_F(SmallDialogsTest, ViewerNotFoundListsThePlacesBelowTheTemplate) {
  // Built without a list of places, as the reference for the sizes and positions of the other
  // dialog.
  const ui::CViewerNotFoundDlg plain;
  const std::filesystem::path longPlace =
      "/a/very/long/installation/prefix/that/goes/on/and/on/and/on/share/"
      "zelvik-album-builder/viewer.bin";
  ui::CViewerNotFoundDlg dialog({"/home/ann/viewer.bin", longPlace});

  auto* places = dialog.findChild<QLabel*>(QStringLiteral("viewerPlaces"));
  ASSERT_NE(places, nullptr);
  // The paths stand in the order given, one to a line, each indented by two blanks.
  EXPECT_EQ(places->text(), QStringLiteral("Looked for it in:\n  /home/ann/viewer.bin\n  ") +
                                QString::fromStdString(longPlace.string()));
  EXPECT_EQ(plain.findChild<QLabel*>(QStringLiteral("viewerPlaces")), nullptr) << "no places, no list";

  // Under the template, which keeps its controls where they were; the dialog grows to hold it.
  EXPECT_GE(places->geometry().top(), Dlu(0, 0, 286, 78).height());
  EXPECT_TRUE(dialog.rect().contains(places->geometry()));
  EXPECT_GT(dialog.height(), plain.height());
  EXPECT_GE(dialog.width(), plain.width());
  for (QWidget* control : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (control == places) continue;
    const QString id = control->objectName();
    auto* same = plain.findChild<QWidget*>(id, Qt::FindDirectChildrenOnly);
    // Controls without an object name are passed over, since they cannot be paired between the two
    // dialogs; so is a control that has no partner in the plain one.
    if (same && !id.isEmpty()) {
      EXPECT_EQ(control->geometry(), same->geometry()) << id.toStdString();
    }
  }
  // Measured line by line, so the long path shows whether the label has become wide enough for it.
  const QFontMetrics metrics(places->font());
  for (const QString& line : places->text().split(u'\n'))
    EXPECT_LE(metrics.horizontalAdvance(line), places->contentsRect().width()) << line.toStdString();
}

TEST(PictureFrameTest, PictureLargerThanItsFrameIsCutAroundItsCentre) {
  // Columns and rows numbered by colour, so the kept part shows where it came from.
  QImage numbered(146, 81, QImage::Format_RGB32);
  // Both sides are below 256, so a column fits into the red channel and a row into the green one
  // without wrapping.
  for (int y = 0; y < numbered.height(); ++y)
    for (int x = 0; x < numbered.width(); ++x) numbered.setPixel(x, y, qRgb(x, y, 0));
  const QPixmap picture = QPixmap::fromImage(numbered);

  const QImage cut = ui::CentredCut(picture, QSize(88, 62)).toImage();
  ASSERT_EQ(cut.size(), QSize(88, 62));
  // The cut starts at (146 - 88) / 2 = 29 across and (81 - 62) / 2 = 9 down, the half pixel being
  // dropped.
  EXPECT_EQ(cut.pixel(0, 0), qRgb(29, 9, 0));
  // The last pixel kept is 29 + 87 = 116 across and 9 + 61 = 70 down.
  EXPECT_EQ(cut.pixel(87, 61), qRgb(116, 70, 0));

  const QImage narrower = ui::CentredCut(picture, QSize(100, 200)).toImage();
  ASSERT_EQ(narrower.size(), QSize(100, 81)) << "only the side that is too large is cut";
  // Only the width is cut, from (146 - 100) / 2 = 23; the height of 81 fits into 200, so the rows
  // begin at 0.
  EXPECT_EQ(narrower.pixel(0, 0), qRgb(23, 0, 0));

  EXPECT_EQ(ui::CentredCut(picture, QSize(200, 100)).size(), QSize(146, 81)) << "a smaller picture stays whole";
}

TEST_F(SmallDialogsTest, EveryTextFitsItsControl) {
  const std::unique_ptr<QDialog> dialogs[] = {std::make_unique<ui::CAboutDlg>(),
                                              std::make_unique<ui::CViewerNotFoundDlg>()};
  for (const auto& dialog : dialogs) {
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
      // Labels without text, such as those that hold a picture, have no lines to measure.
      if (label->text().isEmpty()) continue;
      SCOPED_TRACE(label->text().toStdString());
      const QFontMetrics metrics(label->font());
      const QStringList lines = label->text().split(u'\n');
      for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width());
      // The last line's ink must end inside the control.
      const int inkBottom = int(lines.size() - 1) * metrics.lineSpacing() + metrics.ascent() +
                            std::max(0, metrics.tightBoundingRect(lines.last()).bottom() + 1);
      // Lines before the last count with their full spacing, the last one only down to its ink.
      // With 4 lines, a spacing of 15, an ascent of 12 and ink ending 2 below the baseline, that
      // is 3 * 15 + 12 + 3 = 60. The 1 is added because QRect::bottom() is the last row inside,
      // and max() covers a line with nothing below the baseline.
      EXPECT_LE(inkBottom, label->contentsRect().height());
      EXPECT_TRUE(dialog->rect().contains(label->geometry())) << "inside the dialog";
    }
  }
}

// The links of both dialogs can be read on the dialog's background, 4.5:1 at least as the web's
// accessibility guidelines measure it, in a light palette and in a dark one whose own link
// colour is too dark (a blue that gives 3.1:1 on its grey), both as they stand and focused.
TEST_F(SmallDialogsTest, LinksKeepTheirContrastInLightAndDarkPalettes) {
  // Each channel is made linear before weighting, because stored colour values are not
  // proportional to light.
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  auto contrast = [&](const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour is always on top, so the order of the arguments does not matter. White on
    // black gives 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
  };
  // This constructor derives the other roles from one button colour, but a link colour has to be
  // set on its own.
  QPalette light(QColor(239, 239, 239));
  light.setColor(QPalette::Link, QColor(0, 0, 255));
  QPalette dark(QColor(53, 53, 53));
  dark.setColor(QPalette::Window, QColor(53, 53, 53));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  dark.setColor(QPalette::Link, QColor(42, 130, 218));
  dark.setColor(QPalette::LinkVisited, QColor(90, 60, 170));
  // The premise of the dark case: the palette's own link colour falls short, so the checks below
  // can pass there only if the link picks another colour.
  ASSERT_LT(contrast(dark.color(QPalette::Link), dark.color(QPalette::Window)), 4.5);

  struct Case {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
    int linkId;
  };
  const Case cases[] = {
      {"About, project", [] { return std::make_unique<ui::CAboutDlg>(); }, res::IDC_PROJECT_LINK},
      {"About, library", [] { return std::make_unique<ui::CAboutDlg>(); }, res::IDC_LIBRARY_LINK},
      {"viewer not found", [] { return std::make_unique<ui::CViewerNotFoundDlg>(); }, res::IDC_VIEWER_LINK},
  };
  for (const auto& [paletteName, palette] : {std::pair{"light", light}, std::pair{"dark", dark}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(paletteName) + ", " + c.name);
      const std::unique_ptr<QDialog> dialog = c.make();
      // Set after construction, so the link has to answer a change of palette and cannot rely on a
      // colour chosen while it was built.
      dialog->setPalette(palette);
      dialog->show();
      dialog->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
      auto* link = Control<ui::CHyperLink>(*dialog, c.linkId);
      ASSERT_NE(link, nullptr);
      const QColor background = dialog->palette().color(QPalette::Window);
      // WindowText is the role a QLabel draws its text with by default, so the link's colour is
      // read from there and not from the Link role.
      EXPECT_GE(contrast(link->palette().color(QPalette::WindowText), background), 4.5)
          << link->palette().color(QPalette::WindowText).name().toStdString();
      link->setFocus();  // armed: the focus colour
      // Without this the second check could measure the unfocused colour again and prove nothing
      // new.
      ASSERT_TRUE(link->IsArmed());
      EXPECT_GE(contrast(link->palette().color(QPalette::WindowText), background), 4.5)
          << link->palette().color(QPalette::WindowText).name().toStdString();
    }
  }
}

}  // namespace

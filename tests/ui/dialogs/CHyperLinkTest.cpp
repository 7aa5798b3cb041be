/*
 * Exercises a label that behaves as a web link, from binding and fitting it to its text, through
 * its colours and its mouse and keyboard input, to the opening of its address. The fixture puts
 * links on one window beside a button that can take the focus, and delivers mouse events straight
 * to the link. A fake launcher records what would be opened, and scripted prompts record messages
 * and beeps; neither is handed to the link, so creating them is enough to put them in place.
 * Opening goes to the desktop first and then to a browser command, whose parsing is checked by
 * separate tables.
 */
#include "ui/dialogs/CHyperLink.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "support/FakeUrlLauncher.h"
#include "support/ScriptedUserPrompts.h"
#include "ui/layout/DialogUnits.h"

namespace {

const QString kAddress = QStringLiteral("https://zelvik.example.org/");

// GoogleTest builds a new fixture for each test, so recorded openings and messages start empty.
// The members are public because the colour table's lambdas reach the button through a reference
// to the test.
class HyperLinkTest : public ::testing::Test {
 public:
  HyperLinkTest() {
    window = std::make_unique<QWidget>();
    window->setFont(ui::DialogFont());
    window->resize(480, 240);
    other = new QPushButton(QStringLiteral("other"), window.get());
    other->setGeometry(400, 200, 60, 24);
  }

  // Text, alignment, place and style are all set before Bind, which takes the address from the
  // text and fits the control by the other three. The window owns the link, so callers need not
  // delete it. show() is needed because a child added to a window that is already visible stays
  // hidden.
  ui::CHyperLink* MakeLink(const QRect& place, Qt::Alignment alignment, unsigned style = ui::CHyperLink::kDefaultStyle,
                           const QString& text = kAddress) {
    auto* link = new ui::CHyperLink(window.get());
    link->setText(text);
    link->setAlignment(alignment);
    link->setGeometry(place);
    link->SetLinkStyle(style);
    link->Bind();
    link->show();
    return link;
  }

  // Widgets only receive the focus while their window is active, so tests that look at focus call
  // this first. A failed ASSERT here leaves this helper, not the calling test.
  void ShowActive() {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // sendEvent delivers synchronously, so the effect can be checked on the next line. The fourth
  // event argument is the button that changed and the fifth the buttons still held: a left press
  // has left in both, while a left release has left in the first and none in the second. The
  // default point lies just inside the link's corner.
  static void Send(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint at = {3, 3}) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
  }

  // The two fakes are declared before the window, so they are destroyed after it and outlive the
  // links.
  testing_support::ScriptedUserPrompts prompts;
  testing_support::FakeUrlLauncher launcher;
  std::unique_ptr<QWidget> window;
  // Owned by the window; it serves as the place to move the focus to.
  QPushButton* other;
};

TEST_F(HyperLinkTest, BindingMakesTheStaticALink) {
  ui::CHyperLink* link = MakeLink({20, 30, 300, 20}, Qt::AlignLeft | Qt::AlignTop);
  EXPECT_EQ(link->Url(), kAddress);
  EXPECT_EQ(link->toolTip(), kAddress);
  EXPECT_TRUE(link->font().underline());
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(link->TextColour(), ui::CHyperLink::colourNormal);
  EXPECT_FALSE(link->IsArmed() || link->IsHovering() || link->IsVisited());

  // An address given before binding becomes the empty static's text.
  auto* empty = new ui::CHyperLink(window.get());
  // This link has no text when it is bound, so the address fills it in; in MakeLink the address
  // comes from the text instead.
  empty->SetUrl(QStringLiteral("https://other.example.org/"));
  empty->Bind();
  EXPECT_EQ(empty->text(), QStringLiteral("https://other.example.org/"));

  // Without the underline and hand-pointer styles the font and the pointer stay as they were.
  ui::CHyperLink* plain = MakeLink({20, 80, 300, 20}, Qt::AlignLeft | Qt::AlignTop,
                                   ui::CHyperLink::HLS_FIT_TO_TEXT | ui::CHyperLink::HLS_NO_HAND_CURSOR);
  EXPECT_FALSE(plain->font().underline());
  // cursor() falls back to the parent's pointer when none is set, so the attribute is what tells
  // that the link has set none of its own.
  EXPECT_FALSE(plain->testAttribute(Qt::WA_SetCursor));
}

TEST_F(HyperLinkTest, FitToTextFollowsTheStaticsAlignment) {
  struct Case {
    const char* name;
    Qt::Alignment alignment;
    QRect place;
    bool border;
    QString text;
  };
  const QString wide = QStringLiteral("https://a-rather-long-address.example.org/with/a/path");
  const Case cases[] = {
      {"centred", Qt::AlignHCenter | Qt::AlignTop, {20, 30, 300, 40}, false, kAddress},
      {"left", Qt::AlignLeft | Qt::AlignTop, {20, 30, 300, 40}, false, kAddress},
      {"right", Qt::AlignRight | Qt::AlignTop, {20, 30, 300, 40}, false, kAddress},
      {"centre image", Qt::AlignLeft | Qt::AlignVCenter, {20, 30, 300, 41}, false, kAddress},
      {"centred, wider than the control", Qt::AlignHCenter | Qt::AlignTop, {150, 30, 40, 8}, false, wide},
      {"left with a border", Qt::AlignLeft | Qt::AlignTop, {20, 30, 300, 40}, true, kAddress},
  };
  // MakeLink is not used here because the frame has to be set before Bind for its width to count
  // in the fitting. No style is given, so these links show that fitting is part of the default.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* link = new ui::CHyperLink(window.get());
    link->setText(c.text);
    link->setAlignment(c.alignment);
    if (c.border) link->setFrameStyle(QFrame::Box | QFrame::Plain);
    link->setGeometry(c.place);
    link->Bind();
    link->show();

    // Measured after Bind, with the font the link finally uses.
    const QFontMetrics metrics(link->font());
    const int textWidth = metrics.horizontalAdvance(c.text);
    const int textHeight = metrics.height();
    // A plain box frame is one pixel wide by default, so it adds 1 + 1 to each dimension.
    const int border = c.border ? 2 : 0;
    const QRect fitted = link->geometry();

    if (c.alignment & Qt::AlignVCenter) {
      // With a text height of 15 the slack is 41 - 15 = 26, so the top moves down 13, from 30 to
      // 43.
      EXPECT_EQ(fitted.top(), c.place.top() + (c.place.height() - textHeight) / 2);
      // An equal sum of top and bottom means an unchanged centre. The place runs from 30 to 70,
      // sum 100; a top of 43 needs a bottom of 57. The height is not compared with the text's,
      // since an odd slack leaves one pixel more: height 16 gives top 42 and bottom 58, which is
      // 17 rows.
      EXPECT_EQ(fitted.top() + fitted.bottom(), c.place.top() + c.place.bottom()) << "stays vertically centred";
    } else {
      EXPECT_EQ(fitted.top(), c.place.top()) << "keeps its top edge";
      EXPECT_EQ(fitted.height(), textHeight + border);
    }
    if (c.alignment & Qt::AlignHCenter) {
      // The slack is halved as an integer and taken off both sides. A text of 181 in a width of
      // 300 gives 119 / 2 = 59, so left is 20 + 59 = 79 and the width 300 - 118 = 182, one more
      // than the text. When the text is wider the shift is negative and the control grows both
      // ways: 340 in 40 gives -150, so left goes from 150 to 0 and the width becomes 340.
      const int shift = (c.place.width() - textWidth) / 2;
      EXPECT_EQ(fitted.left(), c.place.left() + shift);
      EXPECT_EQ(fitted.width(), c.place.width() - 2 * shift);
      EXPECT_LE(std::abs(fitted.width() - textWidth), 1);
    } else if (c.alignment & Qt::AlignRight) {
      // QRect::right() is left + width - 1, here 20 + 300 - 1 = 319, so a text of 181 starts at
      // 139.
      EXPECT_EQ(fitted.right(), c.place.right()) << "keeps its right edge";
      EXPECT_EQ(fitted.width(), textWidth);
    } else {
      EXPECT_EQ(fitted.left(), c.place.left()) << "keeps its left edge";
      EXPECT_EQ(fitted.width(), textWidth + border);
    }
  }

  // Without the fit style the control keeps its place.
  ui::CHyperLink* unfitted =
      MakeLink({20, 30, 300, 40}, Qt::AlignHCenter | Qt::AlignTop, ui::CHyperLink::HLS_UNDERLINE);
  EXPECT_EQ(unfitted->geometry(), QRect(20, 30, 300, 40));
}

// The contrast of two colours as the web's accessibility guidelines measure it.
double Contrast(const QColor& a, const QColor& b) {
  // Weights the three channels by how bright the eye finds them, after turning each from its
  // stored value of 0 to 1 into linear light.
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter and the result
  // is at least 1. The added 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 =
  // 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(HyperLinkTest, ColourFollowsTheLinksState) {
  struct Case {
    const char* name;
    unsigned style;
    // The fixture is passed as well as the link because some cases move the focus to the other
    // button.
    std::function<void(HyperLinkTest&, ui::CHyperLink*)> act;
    QColor expected;
  };
  const auto focus = [](HyperLinkTest&, ui::CHyperLink* link) { link->setFocus(); };
  const auto hover = [](HyperLinkTest&, ui::CHyperLink* link) { Send(link, QEvent::MouseMove, Qt::NoButton); };
  // The press also gives the link the focus, so after this the link is both visited and focused.
  const auto click = [](HyperLinkTest&, ui::CHyperLink* link) {
    Send(link, QEvent::MouseButtonPress, Qt::LeftButton);
    Send(link, QEvent::MouseButtonRelease, Qt::LeftButton);
  };
  const QColor blue(0, 0, 255), teal(0, 128, 128), purple(128, 0, 128), red(255, 0, 0);
  const unsigned hoverStyle = ui::CHyperLink::kDefaultStyle | ui::CHyperLink::HLS_HOVER_COLOUR;
  // Taken together the rows fix which state wins when several hold: hovering (with its style) over
  // focus, and focus over visited. That is why the visited colour needs the focus moved away
  // before it shows.
  const Case cases[] = {
      {"normal", ui::CHyperLink::kDefaultStyle, [](HyperLinkTest&, ui::CHyperLink*) {}, blue},
      {"focused", ui::CHyperLink::kDefaultStyle, focus, teal},
      {"focused, focus colour off", ui::CHyperLink::kDefaultStyle | ui::CHyperLink::HLS_NO_FOCUS_COLOUR, focus, blue},
      {"clicked and still focused", ui::CHyperLink::kDefaultStyle, click, teal},
      {"visited, focus moved away", ui::CHyperLink::kDefaultStyle,
       [click](HyperLinkTest& test, ui::CHyperLink* link) {
         click(test, link);
         test.other->setFocus();
       },
       purple},
      {"hover with the hover style", hoverStyle, hover, red},
      {"hover over a focused link with the hover style", hoverStyle,
       [focus, hover](HyperLinkTest& test, ui::CHyperLink* link) {
         focus(test, link);
         hover(test, link);
       },
       red},
      {"hover without the hover style", ui::CHyperLink::kDefaultStyle, hover, blue},
      {"hover ended", hoverStyle,
       [hover](HyperLinkTest& test, ui::CHyperLink* link) {
         hover(test, link);
         // No pointer really moves in these tests, so the end of hovering has to be sent as a
         // Leave event.
         QEvent leave(QEvent::Leave);
         QCoreApplication::sendEvent(link, &leave);
       },
       blue},
      {"hover ended by losing the focus", hoverStyle,
       [focus, hover](HyperLinkTest& test, ui::CHyperLink* link) {
         focus(test, link);
         hover(test, link);
         // Losing the focus also ends the hovering, although no Leave event is sent; otherwise the
         // link would still be red.
         test.other->setFocus();
       },
       blue},
  };
  ShowActive();
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes the focus from the previous case's link, so that every case starts from an unfocused
    // link.
    other->setFocus();
    // Earlier links stay on the window, so each gets its own row, 18 pixels below the last. The
    // tenth starts at 10 + 18 * 9 = 172 and ends above the button at 200.
    ui::CHyperLink* link = MakeLink({10, 10 + 18 * row++, 300, 16}, Qt::AlignLeft | Qt::AlignTop, c.style);
    c.act(*this, link);
    // The state's colour where it reads at 4.5:1 on the window; else the same hue, darkened
    // no more than it needs (the red of hovering and the teal of focus on this light grey).
    const QColor shown = link->TextColour();
    const QColor background = window->palette().color(QPalette::Window);
    if (Contrast(c.expected, background) >= 4.5) {
      EXPECT_EQ(shown, c.expected);
    } else {
      EXPECT_EQ(shown.hue(), c.expected.hue());
      EXPECT_LT(shown.lightness(), c.expected.lightness());
      EXPECT_GE(Contrast(shown, background), 4.5);
      EXPECT_LT(Contrast(shown, background), 5.5);
    }
    EXPECT_EQ(link->palette().color(link->foregroundRole()), shown) << "what the label paints with";

    // The underline is drawn in exactly the chosen colour.
    const QImage drawn = link->grab().toImage();
    // Smoothed letters blend with the background and seldom hit the exact colour, but the
    // underline is a solid run.
    int matching = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x) matching += drawn.pixelColor(x, y).rgb() == shown.rgb();
    // The link is fitted to its text, so the underline spans about its whole width; half of that
    // leaves room for gaps where letters cross the line.
    EXPECT_GE(matching, link->width() / 2);
  }
}

TEST_F(HyperLinkTest, ClickFocusesThenOpensOnRelease) {
  ShowActive();
  ui::CHyperLink* link = MakeLink({10, 10, 300, 16}, Qt::AlignLeft | Qt::AlignTop);

  // The press only focuses and arms the link; the opening waits for the release.
  Send(link, QEvent::MouseButtonPress, Qt::LeftButton);
  EXPECT_TRUE(link->hasFocus());
  EXPECT_TRUE(link->IsArmed());
  EXPECT_TRUE(launcher.desktopOpened.empty()) << "nothing opens on the press";

  Send(link, QEvent::MouseButtonRelease, Qt::LeftButton);
  ASSERT_EQ(launcher.desktopOpened.size(), 1u);
  EXPECT_EQ(launcher.desktopOpened[0], QUrl(kAddress));
  EXPECT_TRUE(link->IsVisited());
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(prompts.beeps, 0);

  // The right button does nothing.
  Send(link, QEvent::MouseButtonPress, Qt::RightButton);
  // The count stays at the 1 left by the left click, although the link is still focused.
  Send(link, QEvent::MouseButtonRelease, Qt::RightButton);
  EXPECT_EQ(launcher.desktopOpened.size(), 1u);
}

TEST_F(HyperLinkTest, OpenOnPressStyleOpensOnThePress) {
  ShowActive();
  ui::CHyperLink* link = MakeLink({10, 10, 300, 16}, Qt::AlignLeft | Qt::AlignTop,
                                  ui::CHyperLink::kDefaultStyle | ui::CHyperLink::HLS_OPEN_ON_PRESS);
  // The launcher must record the opening before any release arrives, and the release that follows
  // must not add a second one.
  Send(link, QEvent::MouseButtonPress, Qt::LeftButton);
  EXPECT_EQ(launcher.desktopOpened.size(), 1u);
  Send(link, QEvent::MouseButtonRelease, Qt::LeftButton);
  EXPECT_EQ(launcher.desktopOpened.size(), 1u) << "and not again on the release";
}

TEST_F(HyperLinkTest, WithoutFocusOnClickAClickLeavesTheFocus) {
  ShowActive();
  other->setFocus();
  // These two styles replace the default instead of adding to it, which leaves out taking the
  // focus on a click. Opening must therefore not depend on the link having the focus.
  ui::CHyperLink* link = MakeLink({10, 10, 300, 16}, Qt::AlignLeft | Qt::AlignTop,
                                  ui::CHyperLink::HLS_UNDERLINE | ui::CHyperLink::HLS_FIT_TO_TEXT);
  Send(link, QEvent::MouseButtonPress, Qt::LeftButton);
  Send(link, QEvent::MouseButtonRelease, Qt::LeftButton);
  EXPECT_TRUE(other->hasFocus());
  EXPECT_EQ(launcher.desktopOpened.size(), 1u);
}

TEST_F(HyperLinkTest, SpaceBarOpensOtherKeysDoNot) {
  ShowActive();
  ui::CHyperLink* link = MakeLink({10, 10, 300, 16}, Qt::AlignLeft | Qt::AlignTop);
  link->setFocus();
  ASSERT_TRUE(link->hasFocus());

  QTest::keyClick(link, Qt::Key_A);
  // Return is tried because it activates many other controls; on a link it does nothing.
  QTest::keyClick(link, Qt::Key_Return);
  EXPECT_TRUE(launcher.desktopOpened.empty());

  QTest::keyClick(link, Qt::Key_Space);
  EXPECT_EQ(launcher.desktopOpened.size(), 1u);
  EXPECT_TRUE(link->IsVisited());
}

TEST_F(HyperLinkTest, FailedOpenBeepsAndSaysWhy) {
  ShowActive();
  launcher.desktopOpens = false;  // and no browser command is known
  ui::CHyperLink* link = MakeLink({10, 10, 300, 16}, Qt::AlignLeft | Qt::AlignTop);
  // Called directly, without mouse or keyboard, so only the opening and its failure are tested.
  link->OpenLink();

  EXPECT_FALSE(link->IsVisited());
  EXPECT_EQ(prompts.beeps, 1);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(
      prompts.messages[0].text,
      QStringLiteral("Can't open link:\n\nThere is no application associated\nwith the given filename extension."));
  EXPECT_EQ(prompts.messages[0].icon, ui::BoxIcon::Warning);
  // The message belongs to the window that holds the link, not to the link itself.
  EXPECT_EQ(prompts.messages[0].owner, window.get());
}

// The desktop's opener starts, then ends with an error: the browser's command is tried, and
// when that fails too the person is told, once, and the link does not count as visited.
TEST_F(HyperLinkTest, OpenerThatFailsLaterFallsBackThenSaysWhy) {
  struct Case {
    const char* name;
    QString browserCommand;
    bool wasVisited;
    bool told;
    bool visitedAfter;
  };
  const Case cases[] = {
      {"no browser either", QString(), false, true, false},
      {"the browser takes it", QStringLiteral("browser %u"), false, false, true},
      {"no browser, visited before", QString(), true, true, true},
  };
  ShowActive();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, so what the fakes recorded is cleared by hand; the counts below
    // are per case.
    prompts.messages.clear();
    prompts.beeps = 0;
    launcher.started.clear();
    launcher.browserCommand = c.browserCommand;
    ui::CHyperLink* link = MakeLink({10, 10, 300, 16}, Qt::AlignLeft | Qt::AlignTop);
    // A first opening that succeeds makes the link visited. Dropping its failure callback leaves
    // only the second opening for DesktopOpenerFails to report on.
    if (c.wasVisited) {
      link->OpenLink();
      launcher.desktopFailure = nullptr;  // that one went well
    }
    link->OpenLink();
    // The link counts as visited as soon as the opener starts, before its outcome is known.
    EXPECT_TRUE(link->IsVisited()) << "the opener has started";
    EXPECT_TRUE(prompts.messages.empty());

    launcher.DesktopOpenerFails();
    // An empty browser command leaves nothing to start; otherwise exactly one program is started
    // as the fallback.
    EXPECT_EQ(launcher.started.size(), c.browserCommand.isEmpty() ? 0u : 1u);
    // When both ways fail the mark returns to what it was before this opening: off in the first
    // case, still on in the third. In the second case the browser took the address, so the mark
    // stays.
    EXPECT_EQ(link->IsVisited(), c.visitedAfter);
    EXPECT_EQ(prompts.beeps, c.told ? 1 : 0);
    ASSERT_EQ(prompts.messages.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Can't open link:\n\nThere is no application associated\n"
                                                         "with the given filename extension."));
      EXPECT_EQ(prompts.messages[0].owner, window.get());
    }
    // Deleting the link also removes it from the window, so the next case can use the same place.
    delete link;
  }
}

// On a dark window the classic colours would be hard to read; every state's colour then comes
// from the palette and stands out from the background (4.5:1 at least). On a light one they
// stay as they are where they can be read.
TEST_F(HyperLinkTest, ColoursStayReadableOnADarkTheme) {
  const auto contrast = Contrast;
  QPalette dark = window->palette();
  dark.setColor(QPalette::Window, QColor(40, 40, 44));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  dark.setColor(QPalette::Link, QColor(120, 170, 255));
  dark.setColor(QPalette::LinkVisited, QColor(200, 150, 255));
  // Set before the link is made; the link takes its colours from the palette it inherits from this
  // window.
  window->setPalette(dark);
  ShowActive();
  ui::CHyperLink* link = MakeLink({10, 10, 300, 16}, Qt::AlignLeft | Qt::AlignTop,
                                  ui::CHyperLink::kDefaultStyle | ui::CHyperLink::HLS_HOVER_COLOUR);
  const QColor background = dark.color(QPalette::Window);
  EXPECT_EQ(link->TextColour(), dark.color(QPalette::Link));
  // Collects the colour in four states, normal, armed, visited and hovering, and checks their
  // contrast together at the end.
  std::vector<QColor> seen = {link->TextColour()};
  Send(link, QEvent::MouseButtonPress, Qt::LeftButton);  // armed
  seen.push_back(link->TextColour());
  Send(link, QEvent::MouseButtonRelease, Qt::LeftButton);
  // While the link has the focus its own colour hides the visited one, so the focus must leave
  // before the next check.
  other->setFocus();  // visited, no longer armed
  EXPECT_EQ(link->TextColour(), dark.color(QPalette::LinkVisited));
  seen.push_back(link->TextColour());
  Send(link, QEvent::MouseMove, Qt::NoButton);  // hovering
  seen.push_back(link->TextColour());
  for (const QColor& colour : seen) EXPECT_GE(contrast(colour, background), 4.5) << colour.name().toStdString();
  // The text is drawn in it.
  EXPECT_EQ(link->palette().color(QPalette::WindowText), link->TextColour());

  // Back on a light window the specified colours return where they can be read; the hover red
  // cannot (3.5:1), and is darkened until it can.
  window->setPalette(QPalette(QColor(240, 240, 240)));
  // No Leave event has been sent, so the link is still hovering. Only the window's palette has
  // changed, and that alone must make the link choose its colour again.
  const QColor hover = link->TextColour();
  EXPECT_GE(contrast(hover, QColor(240, 240, 240)), 4.5);
  EXPECT_LT(contrast(hover, QColor(240, 240, 240)), 5.5);  // darkened no more than it needs
  EXPECT_EQ(hover.hue(), ui::CHyperLink::colourHover.hue());
  EXPECT_EQ(link->palette().color(QPalette::WindowText), hover);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(link, &leave);
  // Ending the hover uncovers the visited state, which has survived the change of palette; its
  // classic colour is readable on light grey and so is used unaltered.
  EXPECT_EQ(link->TextColour(), ui::CHyperLink::colourVisited);
}

TEST(BrowserCommandTest, PlaceholderIsCutAndTheAddressIsOneArgument) {
  struct Case {
    QString command;
    // No value means that the command leaves no program to run.
    std::optional<ui::BrowserLaunch> expected;
  };
  // The address holds characters that a shell would act on, such as ; & $( ) and backquotes. It
  // must come out unchanged as a single argument.
  const QString url = QStringLiteral("https://zelvik.example.org/?q=a;b&c=$(id) `x`");
  // The address takes the place of the first address placeholder and the rest is dropped, so
  // -extra disappears; without a placeholder it is appended after the existing arguments. Quotes
  // keep a path with spaces together. %i vanishes without ending the command, and %% becomes a
  // plain percent sign, giving --rate=50%. A command that is only a placeholder or only spaces has
  // no program left.
  const Case cases[] = {
      {QStringLiteral("browser \"%1\""), ui::BrowserLaunch{"browser", {url}}},
      {QStringLiteral("browser %1"), ui::BrowserLaunch{"browser", {url}}},
      {QStringLiteral("browser --new-window"), ui::BrowserLaunch{"browser", {"--new-window", url}}},
      {QStringLiteral("browser -nohome \"%1\" -extra"), ui::BrowserLaunch{"browser", {"-nohome", url}}},
      {QStringLiteral("\"/opt/My Browser/browser\" --private %U"),
       ui::BrowserLaunch{"/opt/My Browser/browser", {"--private", url}}},
      {QStringLiteral("firefox-esr %u"), ui::BrowserLaunch{"firefox-esr", {url}}},
      {QStringLiteral("w3m '%s'"), ui::BrowserLaunch{"w3m", {url}}},
      {QStringLiteral("browser %i --rate=50%% %u"), ui::BrowserLaunch{"browser", {"--rate=50%", url}}},
      {QStringLiteral("\"%1\""), std::nullopt},
      {QStringLiteral("   "), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.toStdString());
    EXPECT_EQ(ui::MakeBrowserLaunch(c.command, url), c.expected);
  }
}

TEST(BrowserCommandTest, DesktopEntryExecIsReadFromTheMainGroup) {
  // The action group comes first and has its own Exec, so taking the first match in the text would
  // give the wrong command. The wanted line also has spaces around the equals sign and two
  // escapes: \s stands for a space, and a doubled backslash for a single one.
  const QString entry = QStringLiteral(
      "# a browser\n"
      "[Desktop Action new-window]\n"
      "Exec=other --new-window %u\n"
      "[Desktop Entry]\n"
      "Name=Browser\n"
      "Exec = /opt/My\\sBrowser/run --flag=\"a\\\\b\" %U\n");
  // The %U is still there: cutting placeholders is left to MakeBrowserLaunch.
  EXPECT_EQ(ui::DesktopEntryExec(entry), QStringLiteral("/opt/My Browser/run --flag=\"a\\b\" %U"));
  // Without an Exec line the result is empty. QString treats null and empty as equal, so either
  // passes.
  EXPECT_EQ(ui::DesktopEntryExec(QStringLiteral("[Desktop Entry]\nName=x\n")), QString());
}

class OpenUrlTest : public ::testing::Test {
 protected:
  testing_support::FakeUrlLauncher launcher;
};

TEST_F(OpenUrlTest, DesktopFirstThenTheBrowserCommandWithoutAShell) {
  // The new fake accepts the address on the desktop's behalf, so the browser command is not
  // reached.
  EXPECT_EQ(ui::CHyperLink::OpenUrl(kAddress), ui::CHyperLink::kOpened);
  EXPECT_TRUE(launcher.started.empty());

  launcher.desktopOpens = false;
  launcher.browserCommand = QStringLiteral("browser --new-tab \"%1\"");
  // Results above 32 mean success, and 32 or less is a failure code.
  EXPECT_GT(ui::CHyperLink::OpenUrl(kAddress), 32);
  ASSERT_EQ(launcher.programsLookedUp, std::vector<QString>{QStringLiteral("browser")});
  ASSERT_EQ(launcher.started.size(), 1u);
  // The program started is the file that the lookup returned, not the bare name from the command.
  EXPECT_EQ(launcher.started[0].first, launcher.programFile);
  // Arguments travel as a list, so no shell splits or interprets them.
  EXPECT_EQ(launcher.started[0].second, (QStringList{QStringLiteral("--new-tab"), kAddress}));
}

TEST_F(OpenUrlTest, FailuresMapToTheirCodes) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString notExecutable = folder.filePath(QStringLiteral("browser"));
  QFile file(notExecutable);
  // Opening for writing creates the file, and on Unix a file made this way has no execute
  // permission.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  struct Case {
    const char* name;
    QString command;
    QString programFile;
    bool starts;
    int expected;
  };
  // The running test program itself: a file sure to exist and to be executable.
  const QString runnable = QCoreApplication::applicationFilePath();
  // Each row fails at a later step than the ones before or in another way at the same step: no
  // command, no program in it, lookup, permission, file kind, start. A folder normally has the
  // execute bit set on Unix, so testing that bit alone would let it pass.
  const Case cases[] = {
      {"no browser known", QString(), runnable, true, ui::CHyperLink::kNoBrowser},
      {"nothing left of the command", QStringLiteral("\"%1\""), runnable, true, ui::CHyperLink::kBadBrowserCommand},
      {"program not found", QStringLiteral("browser %1"), QString(), true, ui::CHyperLink::kBrowserNotFound},
      {"program not executable", QStringLiteral("browser %1"), notExecutable, true,
       ui::CHyperLink::kBrowserNotExecutable},
      {"program is a folder", QStringLiteral("browser %1"), folder.path(), true, ui::CHyperLink::kBrowserNotExecutable},
      {"program does not start", QStringLiteral("browser %1"), runnable, false, ui::CHyperLink::kBrowserDidNotStart},
  };
  // The desktop refuses in every case, so each result comes from the browser path.
  launcher.desktopOpens = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three settings are written on each pass, so no case inherits from the one before.
    launcher.browserCommand = c.command;
    launcher.programFile = c.programFile;
    launcher.startSucceeds = c.starts;
    const int result = ui::CHyperLink::OpenUrl(kAddress);
    EXPECT_EQ(result, c.expected);
    EXPECT_LE(result, 32);
  }
}

TEST(OpenErrorTest, MessageNamesTheReason) {
  // The application's name becomes the caption of the message, so it is set before any message is
  // shown.
  QCoreApplication::setApplicationName(QStringLiteral("Zelvik Album Builder"));
  struct Case {
    int code;
    QString reason;
  };
  // Zero is a failure with its own text, while codes without one, negative ones included, are
  // shown by number. The space that ends the sharing text is part of the expected message.
  const Case cases[] = {
      {0, QStringLiteral("The operating system is out\nof memory or resources.")},
      {2, QStringLiteral("The specified file was not found.")},
      {26, QStringLiteral("A sharing violation occurred. ")},
      {30, QStringLiteral("The DDE transaction could not\nbe completed because other DDE transactions\nwere being "
                          "processed.")},
      {32, QStringLiteral("The specified dynamic-link library was not found.")},
      {4, QStringLiteral("Unknown Error (4) occurred.")},
      {-7, QStringLiteral("Unknown Error (-7) occurred.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A new recorder for each code, so a size of 1 means that this call showed exactly one
    // message.
    testing_support::ScriptedUserPrompts prompts;
    ui::CHyperLink::ShowOpenError(c.code);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Can't open link:\n\n") + c.reason);
    EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("Zelvik Album Builder"));
    EXPECT_EQ(prompts.messages[0].icon, ui::BoxIcon::Warning);
    EXPECT_EQ(prompts.messages[0].buttons, ui::BoxButtons::Ok);
  }
}

}  // namespace

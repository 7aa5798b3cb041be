// The build progress window on its own: template 129, ResetProgress, the bar, and a window
// that Enter, Escape and close requests cannot end.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>

#include "res/ResourceIds.h"
#include "support/ScriptedUserPrompts.h"
#include "ui/dialogs/BuildProgressTemplate.h"
#include "ui/dialogs/CBuildProgressDlg.h"
#include "ui/layout/DialogUnits.h"

namespace {

// Creates the progress window through ui::CBuildProgressDlg and checks the outcome on the Qt
// widgets behind it, which Text and Bar find by object name, the decimal text of their resource
// id. The dialog object and its window have separate lives: Create makes the window, and
// DestroyWindow or the death of the owner ends it while the object stays usable. Text and Bar go
// through window() without a null check, so they may be called only while a window exists. The
// tests declare the owner before the dialog object, so that the object goes first on leaving the
// scope.
QLabel* Text(const ui::CBuildProgressDlg& dlg, int id) { return dlg.window()->findChild<QLabel*>(QString::number(id)); }
QProgressBar* Bar(const ui::CBuildProgressDlg& dlg) {
  return dlg.window()->findChild<QProgressBar*>(QString::number(res::IDC_PROGRESS_BAR));
}

TEST(CBuildProgressDlgTest, CreateMakesTheTemplateWindowHidden) {
  QWidget owner;
  ui::CBuildProgressDlg dlg;
  // Construction alone makes no widgets, and window() is null until Create.
  EXPECT_FALSE(dlg.IsWindow());
  EXPECT_EQ(dlg.window(), nullptr);

  dlg.Create(&owner);
  ASSERT_TRUE(dlg.IsWindow());
  QDialog* window = dlg.window();
  EXPECT_FALSE(window->isVisible());
  // In Qt isWindow() means top level, not present: the window has a parent that owns it and yet is
  // not drawn inside that parent.
  EXPECT_TRUE(window->isWindow());
  EXPECT_EQ(window->parentWidget(), &owner);
  EXPECT_FALSE(window->isModal());
  EXPECT_EQ(window->windowTitle(), "Adding Image");

  // A title bar and nothing to close it with.
  const Qt::WindowFlags flags = window->windowFlags();
  // CustomizeWindowHint switches off the default title bar buttons, so only the hints set beside
  // it count.
  EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));

  const ui::DialogUnits units(window->font());
  // The width is the 339 units of the lines plus 7 on each side. The Cancel row ends at 40 + 14 =
  // 54, which leaves 6 units below it.
  EXPECT_EQ(window->size(), QSize(units.ToPixelsX(353), units.ToPixelsY(60)));  // with a row for Cancel
  // Equal minimum and maximum sizes mean that the user cannot resize the window.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());

  struct Control {
    int id;
    const char* className;
    QRect dlu;
  };
  for (const Control& control : {Control{res::IDC_PROGRESS_TOP, "QLabel", {7, 7, 339, 9}},
                                 Control{res::IDC_PROGRESS_STATUS, "QLabel", {7, 17, 339, 9}},
                                 Control{res::IDC_PROGRESS_BAR, "QProgressBar", {7, 28, 339, 7}},
                                 Control{res::IDCANCEL, "QPushButton", {151, 40, 50, 14}}}) {
    SCOPED_TRACE(control.id);
    const QWidget* widget = window->findChild<QWidget*>(QString::number(control.id));
    ASSERT_NE(widget, nullptr);
    // className() names the exact class, so a subclass with a meta-object of its own would fail
    // here.
    EXPECT_STREQ(widget->metaObject()->className(), control.className);
    EXPECT_EQ(widget->property("controlId").toInt(), control.id);
    EXPECT_EQ(widget->geometry(),
              units.ToPixels(control.dlu.x(), control.dlu.y(), control.dlu.width(), control.dlu.height()));
  }
  // The mask drops the vertical flags, which a QLabel's alignment carries as well.
  EXPECT_EQ(Text(dlg, res::IDC_PROGRESS_TOP)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(Text(dlg, res::IDC_PROGRESS_STATUS)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

  // Initialised as for a build of one picture.
  EXPECT_EQ(Text(dlg, res::IDC_PROGRESS_TOP)->text(), "Image :");
  EXPECT_EQ(Text(dlg, res::IDC_PROGRESS_STATUS)->text(), "");
  EXPECT_EQ(Bar(dlg)->minimum(), 0);
  EXPECT_EQ(Bar(dlg)->maximum(), 1);
  EXPECT_EQ(Bar(dlg)->value(), 0);
  EXPECT_FALSE(dlg.CancelAsked());
}

TEST(CBuildProgressDlgTest, CancelAsksOnceAndOnlyForItsOwnWindow) {
  QWidget owner;
  ui::CBuildProgressDlg dlg;
  EXPECT_FALSE(dlg.CancelAsked());  // no window
  dlg.Create(&owner);
  auto* cancel = dlg.window()->findChild<QPushButton*>(QString::number(res::IDCANCEL));
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
  // The click only records the request and disables the button, so a second click cannot ask
  // again.
  QTest::mouseClick(cancel, Qt::LeftButton);
  EXPECT_TRUE(dlg.CancelAsked());
  EXPECT_FALSE(cancel->isEnabled());
  EXPECT_TRUE(dlg.IsWindow());  // the build ends it

  // Create runs here while the first window still exists. The cancel pointer belongs to that first
  // window and is not used after this.
  dlg.Create(&owner);  // the next build starts afresh
  EXPECT_FALSE(dlg.CancelAsked());
}

TEST(CBuildProgressDlgTest, ResetProgressAndTheBar) {
  QWidget owner;
  ui::CBuildProgressDlg dlg;
  dlg.Create(&owner);
  dlg.ResetProgress(10);
  dlg.SetTopLine("Picture (0000/0001) : <b>a&b</b>.png");
  dlg.SetStatusLine("Loading");
  dlg.SetPos(dlg.GetPos() + 4);
  EXPECT_EQ(Text(dlg, res::IDC_PROGRESS_TOP)->text(), "Picture (0000/0001) : <b>a&b</b>.png");
  EXPECT_EQ(Text(dlg, res::IDC_PROGRESS_TOP)->textFormat(), Qt::PlainText);  // a path is never markup
  EXPECT_EQ(Text(dlg, res::IDC_PROGRESS_STATUS)->text(), "Loading");
  EXPECT_EQ(dlg.GetPos(), 4);

  // Both lines are filled and the bar stands at 4 of 10, so anything the reset left behind would
  // show.
  dlg.ResetProgress(772);
  EXPECT_EQ(Text(dlg, res::IDC_PROGRESS_TOP)->text(), "Image :");
  EXPECT_EQ(Text(dlg, res::IDC_PROGRESS_STATUS)->text(), "");
  EXPECT_EQ(Bar(dlg)->minimum(), 0);
  EXPECT_EQ(Bar(dlg)->maximum(), 772);
  EXPECT_EQ(dlg.GetPos(), 0);

  // Positions outside the range stand at its ends.
  dlg.SetPos(770);
  // 770 + 5 = 775 is past the end. QProgressBar itself ignores a value outside its range, so
  // without clamping the bar would stay at 770 instead of reaching 772.
  dlg.SetPos(dlg.GetPos() + 5);
  EXPECT_EQ(dlg.GetPos(), 772);
  dlg.SetPos(-3);
  EXPECT_EQ(dlg.GetPos(), 0);
}

// Enter does nothing; Escape and the close requests ask, and on Yes cancel as the Cancel
// button does. The window itself stays until the build has stopped and destroys it.
TEST(CBuildProgressDlgTest, EscapeAndCloseRequestsAskThenCancelEnterDoesNothing) {
  struct Case {
    const char* name;
    std::function<void(QDialog&)> request;
    bool asks;
  };
  // close() returns false when the window refuses to close. The last case closes the QWindow, the
  // native side of the dialog, which exists only once the dialog has been shown.
  const Case cases[] = {
      {"Enter", [](QDialog& window) { QTest::keyClick(&window, Qt::Key_Return); }, false},
      {"Escape", [](QDialog& window) { QTest::keyClick(&window, Qt::Key_Escape); }, true},
      {"close()", [](QDialog& window) { EXPECT_FALSE(window.close()); }, true},
      {"the window manager's close", [](QDialog& window) { window.windowHandle()->close(); }, true},
  };
  for (const Case& c : cases) {
    // Each request is tried with both answers on a new owner and dialog, so a cancel in one run
    // cannot reach the next.
    for (const ui::BoxAnswer answer : {ui::BoxAnswer::No, ui::BoxAnswer::Yes}) {
      SCOPED_TRACE(::testing::Message() << c.name << (answer == ui::BoxAnswer::Yes ? ", yes" : ", no"));
      testing_support::ScriptedUserPrompts prompts;
      prompts.answers = {answer};
      QWidget owner;
      owner.show();
      ui::CBuildProgressDlg dlg;
      dlg.Create(&owner);
      dlg.ShowCentred();
      QDialog* window = dlg.window();
      ASSERT_TRUE(window->isVisible());
      c.request(*window);
      QCoreApplication::processEvents();

      // Fatal on failure, because messages[0] is read below.
      ASSERT_EQ(prompts.messages.size(), c.asks ? 1u : 0u);
      if (c.asks) {
        EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("Build in progress"));
        EXPECT_EQ(prompts.messages[0].text,
                  QStringLiteral("Do you want to cancel the build ?\nThe album is not written."));
        EXPECT_TRUE(prompts.messages[0].defaultNo);
        EXPECT_EQ(prompts.messages[0].owner, window);
      }
      EXPECT_EQ(dlg.CancelAsked(), c.asks && answer == ui::BoxAnswer::Yes);
      EXPECT_TRUE(dlg.IsWindow());
      EXPECT_TRUE(window->isVisible());
      // QDialog::Rejected is 0 too, so this rules out an accept, while the visibility check above
      // rules out a reject.
      EXPECT_EQ(window->result(), 0);
      // Asked once: after a cancel, another Escape asks nothing more.
      QTest::keyClick(window, Qt::Key_Escape);
      // Enter has asked nothing before, so this Escape makes the count 1. After No it goes from 1
      // to 2, and after Yes it stays at 1.
      EXPECT_EQ(prompts.messages.size(), dlg.CancelAsked() ? 1u : (c.asks ? 2u : 1u));
    }
  }
}

TEST(CBuildProgressDlgTest, ShowCentredPlacesItOverAVisibleOwnerOrOnTheScreen) {
  struct Case {
    const char* name;
    bool ownerVisible;
  };
  for (const Case& c : {Case{"visible owner", true}, Case{"hidden owner", false}}) {
    SCOPED_TRACE(c.name);
    QWidget owner;
    owner.setGeometry(60, 50, 500, 300);
    if (c.ownerVisible) owner.show();
    ui::CBuildProgressDlg dlg;
    dlg.Create(&owner);
    dlg.ShowCentred();
    const QRect around = c.ownerVisible ? owner.frameGeometry() : owner.screen()->availableGeometry();
    // Frame rectangles are compared, so the title bar counts. The 4 pixels allowed are the sum of
    // the horizontal and vertical offsets.
    const QPoint offset = dlg.window()->frameGeometry().center() - around.center();
    EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
  }
}

TEST(CBuildProgressDlgTest, DestroyingTheWindow) {
  auto owner = std::make_unique<QWidget>();
  ui::CBuildProgressDlg dlg;
  dlg.DestroyWindow();  // no window yet: nothing happens
  dlg.SetTopLine("ignored");
  // Without a window the position is dropped, so GetPos gives 0 and not 5.
  dlg.SetPos(5);
  EXPECT_EQ(dlg.GetPos(), 0);

  dlg.Create(owner.get());
  int destroyed = 0;
  // No event loop runs between DestroyWindow and the count, so the window has to be deleted at
  // once; a deletion left to deleteLater would still count 0.
  QObject::connect(dlg.window(), &QObject::destroyed, [&] { ++destroyed; });
  dlg.DestroyWindow();
  EXPECT_FALSE(dlg.IsWindow());
  EXPECT_EQ(destroyed, 1);
  dlg.DestroyWindow();
  EXPECT_EQ(destroyed, 1);

  // A new window starts afresh.
  dlg.Create(owner.get());
  ASSERT_TRUE(dlg.IsWindow());
  EXPECT_EQ(Text(dlg, res::IDC_PROGRESS_TOP)->text(), "Image :");
  EXPECT_EQ(Bar(dlg)->maximum(), 1);

  // The window goes with its owner.
  owner.reset();
  // The owner deletes its child windows, so the dialog object has to notice this by itself; a
  // stale pointer would make the two calls below touch a deleted window.
  EXPECT_FALSE(dlg.IsWindow());
  dlg.SetStatusLine("ignored");
  dlg.DestroyWindow();
}

}  // namespace

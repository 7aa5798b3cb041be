// The splash window: the switch, one at a time, its size, place and picture, input that
// does nothing, and its end when the timer fires.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <memory>

#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "ui/dialogs/CSplashWindow.h"

namespace {

using ui::CSplashWindow;

constexpr std::uint32_t kLong = 60000;  // never fires during a test

// The colour depends on the position, so a picture that is shifted, scaled or mirrored compares as
// different. The pixel at (300, 2) has red 300 - 256 = 44, green 2 and blue 600 % 256 = 88.
QPixmap Picture(int width = 466, int height = 339) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
  return QPixmap::fromImage(image);
}

// A main window that counts its paints.
class MainWindow : public QWidget {
 public:
  int paints = 0;
  // Counts the paints that happen while no splash exists, which tells a repaint after its end from
  // one behind it.
  int paintsWithoutSplash = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    if (!CSplashWindow::Instance()) ++paintsWithoutSplash;
  }
};

class CSplashWindowTest : public ::testing::Test {
 protected:
  // The switch and the one instance belong to the class and not to an object, so they would carry
  // over from test to test if SetUp and TearDown did not set them.
  void SetUp() override { CSplashWindow::Enable(true); }
  void TearDown() override {
    delete CSplashWindow::Instance();  // one a failed test left behind
    CSplashWindow::Enable(false);
  }
};

TEST_F(CSplashWindowTest, RefusedWhileSwitchedOff) {
  CSplashWindow::Enable(false);
  QWidget owner;
  // Both overloads are tried, one with a picture and one with a resource id; each must look at the
  // switch.
  EXPECT_FALSE(CSplashWindow::Show(kLong, Picture(), &owner));
  EXPECT_FALSE(CSplashWindow::Show(kLong, res::IDB_SPLASH, &owner));
  EXPECT_EQ(CSplashWindow::Instance(), nullptr);
  EXPECT_TRUE(owner.findChildren<CSplashWindow*>().isEmpty());
}

TEST_F(CSplashWindowTest, RefusedWithoutItsBitmap) {
  // The switch is on here, so the missing picture is the only reason to refuse.
  EXPECT_FALSE(CSplashWindow::Show(kLong, 9999, nullptr));
  EXPECT_FALSE(CSplashWindow::Show(kLong, QPixmap(), nullptr));
  EXPECT_EQ(CSplashWindow::Instance(), nullptr);
}

TEST_F(CSplashWindowTest, BitmapOfTheTitlePicture) {
  QWidget owner;
  const bool shown = CSplashWindow::Show(kLong, res::IDB_SPLASH, &owner);
  // Shown exactly when the program carries bitmap 140, at its size.
  ASSERT_EQ(shown, !res::LoadBitmap(res::IDB_SPLASH).isNull());
  if (shown) {
    EXPECT_EQ(CSplashWindow::Instance()->size(), QSize(466, 339));
  }
}

TEST_F(CSplashWindowTest, ShowsThePictureAloneAtItsSize) {
  QWidget owner;
  const QPixmap picture = Picture();
  ASSERT_TRUE(CSplashWindow::Show(kLong, picture, &owner));
  CSplashWindow* splash = CSplashWindow::Instance();
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_TRUE(splash->isWindow());
  EXPECT_EQ(splash->parentWidget(), &owner);
  EXPECT_FALSE(owner.isVisible());
  EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(splash->rect(), QRect(0, 0, 466, 339));
  // QImage comparison also looks at the pixel format, so the grabbed image is converted first.
  EXPECT_EQ(splash->grab().toImage().convertToFormat(QImage::Format_RGB32), picture.toImage());

  // A second one is refused and the first stays as it was.
  EXPECT_FALSE(CSplashWindow::Show(kLong, Picture(100, 100), &owner));
  // Refused because a splash already exists, with or without an owner.
  EXPECT_FALSE(CSplashWindow::Show(kLong, res::IDB_SPLASH, nullptr));
  EXPECT_EQ(CSplashWindow::Instance(), splash);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_EQ(splash->size(), QSize(466, 339));
}

TEST_F(CSplashWindowTest, ClicksKeysAndCloseRequestsDoNothing) {
  QWidget owner;
  ASSERT_TRUE(CSplashWindow::Show(kLong, Picture(), &owner));
  CSplashWindow* splash = CSplashWindow::Instance();
  QTest::mouseClick(splash, Qt::LeftButton, {}, QPoint(200, 150));
  QTest::mouseDClick(splash, Qt::LeftButton, {}, QPoint(10, 10));
  for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space}) QTest::keyClick(splash, key);
  EXPECT_FALSE(splash->close());
  // Asks through the native window as well, which takes another route than QWidget::close().
  splash->windowHandle()->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(CSplashWindow::Instance(), splash);
  EXPECT_TRUE(splash->isVisible());
}

TEST_F(CSplashWindowTest, CentredOverAVisibleOwnerElseOnTheScreen) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* name;
    bool ownerVisible;
    QRect owner;
  };
  // The second owner, 600 by 450, is larger than the picture, so centring on it is expected to
  // fit. The third is small and near the corner: centred on it, a 466 by 339 splash would pass the
  // right edge by about 80 pixels and the bottom by about 70, so it has to be moved back.
  const Case cases[] = {
      {"owner not yet shown", false, QRect(10, 10, 300, 200)},
      {"over the owner", true, QRect(area.x() + 60, area.y() + 40, 600, 450)},
      {"owner near a corner: kept inside", true, QRect(area.right() - 250, area.bottom() - 150, 200, 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget owner;
    owner.setGeometry(c.owner);
    if (c.ownerVisible) owner.show();
    ASSERT_TRUE(CSplashWindow::Show(kLong, Picture(), &owner));
    const QRect splash = CSplashWindow::Instance()->frameGeometry();
    EXPECT_TRUE(area.contains(splash)) << splash.x() << "," << splash.y();
    if (c.ownerVisible && c.owner.width() > splash.width()) {
      EXPECT_LE((splash.center() - owner.frameGeometry().center()).manhattanLength(), 2);
    } else if (!c.ownerVisible) {
      EXPECT_LE((splash.center() - area.center()).manhattanLength(), 2);
    } else {
      EXPECT_TRUE(splash.right() == area.right() || splash.bottom() == area.bottom());
    }
    // Only one splash may exist, so this one must go before the next case calls Show.
    delete CSplashWindow::Instance();
  }
}

TEST_F(CSplashWindowTest, GoesWhenItsTimeIsUpAndTheMainWindowIsRepainted) {
  MainWindow mainWindow;
  mainWindow.resize(640, 480);
  mainWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
  // Lets the paints of the first showing finish, so they are not taken for the repaint expected
  // later.
  QCoreApplication::processEvents();

  ASSERT_TRUE(CSplashWindow::Show(30, Picture(), &mainWindow));
  // A QPointer turns null when its object is deleted, so it can show that the object itself has
  // gone and not merely the class's record of it.
  const QPointer<CSplashWindow> splash = CSplashWindow::Instance();
  const int paintsBefore = mainWindow.paintsWithoutSplash;
  // qWaitFor runs the event loop, without which the timer could not fire; 5 seconds is ample for a
  // 30 ms timer.
  EXPECT_TRUE(QTest::qWaitFor([] { return CSplashWindow::Instance() == nullptr; }, 5000));
  EXPECT_TRUE(splash.isNull());  // the object went with its window
  EXPECT_GT(mainWindow.paintsWithoutSplash, paintsBefore);

  // A later Show makes a new one.
  EXPECT_TRUE(CSplashWindow::Show(kLong, Picture(), &mainWindow));
}

TEST_F(CSplashWindowTest, UnownedSplashGoesByItselfToo) {
  ASSERT_TRUE(CSplashWindow::Show(30, Picture(), nullptr));
  // With no parent to delete it, the splash must delete itself when its time is up.
  const QPointer<CSplashWindow> splash = CSplashWindow::Instance();
  EXPECT_EQ(splash->parentWidget(), nullptr);
  EXPECT_TRUE(QTest::qWaitFor([] { return CSplashWindow::Instance() == nullptr; }, 5000));
  EXPECT_TRUE(splash.isNull());
}

TEST_F(CSplashWindowTest, GoesWithItsOwner) {
  auto owner = std::make_unique<QWidget>();
  ASSERT_TRUE(CSplashWindow::Show(kLong, Picture(), owner.get()));
  owner.reset();
  // The timer is far from firing, so the deletion of the owner is what ended the splash, and
  // Instance() must no longer point to it.
  EXPECT_EQ(CSplashWindow::Instance(), nullptr);
}

}  // namespace

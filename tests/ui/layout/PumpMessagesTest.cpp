// Letting waiting events run in the middle of the program's own work, the timed hold of the
// start-up, and quit requests.
//
// A quit request stays in force for the rest of the process, so the two quit cases come
// last; ctest runs every case in a process of its own.
#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>

#include "ui/layout/PumpMessages.h"

namespace {

using namespace std::chrono_literals;

TEST(PumpMessagesTest, RunsEverythingWaitingAndReturns) {
  QObject receiver;
  bool queued = false;
  bool timer = false;
  QMetaObject::invokeMethod(
      &receiver, [&] { queued = true; }, Qt::QueuedConnection);
  QTimer::singleShot(0, &receiver, [&] { timer = true; });
  ui::PumpMessages();
  EXPECT_TRUE(queued);
  EXPECT_TRUE(timer);
  ui::PumpMessages();  // nothing waiting: returns at once
}

TEST(PumpMessagesTest, HoldKeepsEventsRunningForItsWholeTime) {
  QObject receiver;
  int fired = 0;
  QTimer::singleShot(0, &receiver, [&] { ++fired; });
  QTimer::singleShot(20, &receiver, [&] { ++fired; });
  QElapsedTimer clock;
  clock.start();
  ui::PumpMessagesFor(120ms);
  EXPECT_GE(clock.elapsed(), 120);
  EXPECT_EQ(fired, 2);
}

TEST(PumpMessagesTest, QuitMetWhileDrainingEndsTheRunOnlyAfterTheWorkIsDone) {
  QEventLoop modalRun;
  QObject receiver;
  bool workDone = false;
  qint64 held = 0;
  // A handler of the run doing long work that lets events through, as a build does.
  QTimer::singleShot(0, &receiver, [&] {
    QTimer::singleShot(0, &receiver, [] { ui::PostQuitMessage(0); });
    ui::PumpMessages();
    QElapsedTimer clock;
    clock.start();
    ui::PumpMessagesFor(60ms);  // a hold lasts its time all the same
    held = clock.elapsed();
    workDone = true;
  });
  QTimer::singleShot(10000, &receiver, [&] { modalRun.exit(99); });  // only if the quit were lost
  EXPECT_EQ(modalRun.exec(), 0);
  EXPECT_TRUE(workDone);
  EXPECT_GE(held, 60);
  EXPECT_EQ(ui::PostedQuitCode(), 0);
}

TEST(PumpMessagesTest, PostedQuitEndsAModalRunAtOnceAndGivesTheExitCode) {
  ui::PostQuitMessage(-1);
  EXPECT_EQ(ui::PostedQuitCode(), -1);

  QDialog dialog;
  bool ranEvents = false;
  QTimer::singleShot(0, &dialog, [&] { ranEvents = true; });
  QTimer::singleShot(10000, &dialog, [&] { dialog.done(99); });
  EXPECT_NE(dialog.exec(), 99);
  EXPECT_FALSE(ranEvents);
}

}  // namespace

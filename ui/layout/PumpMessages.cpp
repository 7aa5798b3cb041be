/*
 * Runs Qt events from inside other work, once or for a set time, and remembers the last exit code
 * posted.
 */
#include "ui/layout/PumpMessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace ui {

namespace {
std::optional<int> postedQuitCode;
}

void PumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void PumpMessagesFor(std::chrono::milliseconds duration) {
  QElapsedTimer clock;
  clock.start();
  // Wakes the wait below when the time is up, should no other event come.
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  // Any event can end the wait early, so the time left is measured again each round.
  for (qint64 left = duration.count(); left > 0; left = duration.count() - clock.elapsed()) {
    wake.start(std::chrono::milliseconds(left));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

void PostQuitMessage(int exitCode) {
  // Processing events returns no exit code, so it is kept for PostedQuitCode.
  postedQuitCode = exitCode;
  QCoreApplication::exit(exitCode);
}

std::optional<int> PostedQuitCode() { return postedQuitCode; }

}  // namespace ui

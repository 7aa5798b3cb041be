// The one place where the program lets waiting events run in the middle of its own work:
// the build between rows, adding pictures after each file, and the hold at start-up.
#pragma once

#include <chrono>
#include <optional>

namespace ui {

// Runs every event that is waiting (input, paints, timers, queued calls) and returns; it
// never waits. A quit request met meanwhile is not acted on here: the running event loops
// end once control is back in them, so the caller's work goes on to its end first.
void PumpMessages();

// Keeps events running until `duration` has passed. It waits for events rather than
// spinning, and lasts the whole duration even when a quit request comes in.
void PumpMessagesFor(std::chrono::milliseconds duration);

// Asks the running event loops to end, and any loop started afterwards to end at once; the
// program then exits with `exitCode`.
void PostQuitMessage(int exitCode);

// The exit code of the last PostQuitMessage, or nothing when none was made.
std::optional<int> PostedQuitCode();

}  // namespace ui

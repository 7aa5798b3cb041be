#include "cli/InterruptCleanup.h"

#include <signal.h>

#include "album/files/FileReplace.h"

namespace cli {

namespace {

extern "C" void OnInterrupt(int signal) {
  album::RemoveTemporaryFileInFlight();
  // The default action again, so the program ends with this signal as its cause.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void RemoveTemporaryFileOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous {};
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace cli

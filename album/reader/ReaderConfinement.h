// What the picture reader may still do once it has started: decode from the descriptors it
// is given and answer on its socket, nothing else.
#pragma once

#include <string>

namespace album {

// Takes from this process, for good: new privileges (set-user-id programs, file capabilities),
// every capability it holds (when root), and every system call decoding does not need. Files
// can no longer be opened, programs no longer run, no socket made; a call outside the list
// fails with EPERM, so a decoder that tries one gives up on its picture instead of hanging.
// Call it after everything that reads files at first use has started. Empty, or why it could
// not be done (the reader then refuses to read).
std::string ConfineReader();

}  // namespace album

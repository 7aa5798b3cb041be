// Interrupting the command line (Ctrl+C, kill, a closed terminal) leaves no temporary file.
#pragma once

namespace cli {

// On SIGINT, SIGTERM and SIGHUP: the album file being written is removed, then the signal
// ends the program as it would have without us.
void RemoveTemporaryFileOnInterrupt();

}  // namespace cli

// The command-line album builder: build, info and extract.
#pragma once

namespace cli {

// Exit statuses, as --help tells them.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // no album written; a file unreadable or not an album
inline constexpr int kExitUsage = 2;
inline constexpr int kExitLeftOut = 3;  // the album was written, some inputs were left out

int RunCommandLine(int argc, char** argv);

}  // namespace cli

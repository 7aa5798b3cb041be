// The command-line album builder: build, info and extract.
#pragma once

namespace cli {

// Exit status: 0 success, 1 failure, 2 wrong usage.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

int RunCommandLine(int argc, char** argv);

}  // namespace cli

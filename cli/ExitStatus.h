// How zelvik-album ends: its exit statuses and its error lines. Apart from the commands, so
// that the option parser reports as they do without depending on them.
#pragma once

#include <string>

namespace cli {

// Exit statuses, as --help tells them.
inline constexpr int kExitOk = 0;
// No album written; a file unreadable or not an album; standard output could not be written.
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitLeftOut = 3;  // the album was written, some inputs were left out

// "zelvik-album: " and the message, on stderr. Messages go on in lower case after the
// program's name and put no space before a colon.
void PrintError(const std::string& message);

}  // namespace cli

// printf-style formatting into a std::string: the system's texts are printf patterns.
#pragma once

#include <string>
#include <string_view>

namespace album {

std::string FormatText(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// A name as a message shows it: in single quotes, as a shell would take it back, with every
// control character, and every byte that is not UTF-8, written as a $'\n' escape between the
// quoted parts ('a'$'\n''b'), so no name can break a line of a log or send a terminal escape
// code; and whole when it is of a length a person reads, otherwise its beginning and its end
// around "...", cut between characters. A line of a list can be any length; a message should not be.
std::string ShownName(std::string_view name);

}  // namespace album

/*
 * Writes one error line to stderr after the program's name.
 */
#include "cli/ExitStatus.h"

#include <cstdio>

namespace cli {

void PrintError(const std::string& message) { std::fprintf(stderr, "zelvik-album: %s\n", message.c_str()); }

}  // namespace cli

// The three commands of zelvik-album, each run with its parsed options.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ExitStatus.h"
#include "cli/Options.h"

namespace cli {

using Arguments = std::vector<std::string>;

int RunBuild(const Options& options);
int RunInfo(const Options& options);
int RunExtract(const Options& options);

// One of the engine's sentences (capitalised, to stand alone in the window) as it follows
// "zelvik-album: ".
std::string AsClause(std::string sentence);

// "1 picture", "2 pictures".
std::string CountOf(long count, std::string_view singular, std::string_view plural);

// Why a file cannot be looked at or opened, from errno, in the words every message uses.
std::string CannotAccess(int error);

// Says why the file named on the command line cannot be read as an album, when it cannot, and
// then gives true. Only a regular file is opened: a pipe or a device could block for ever.
bool ToldUnreadable(const std::string& file);

}  // namespace cli

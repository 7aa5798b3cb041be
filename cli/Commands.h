// The three commands of zelvik-album, each run with its parsed options.
#pragma once

#include <string>
#include <vector>

#include "Options.h"

namespace cli {

using Arguments = std::vector<std::string>;

int RunBuild(const Options& options);
int RunInfo(const Options& options);
int RunExtract(const Options& options);

// "zelvik-album: " and the message, on stderr.
void PrintError(const std::string& message);

// Why the file cannot be read as an album, or nothing when it can be. Only a regular file is
// opened: a pipe or a device could block for ever.
std::string WhyUnreadable(const std::string& file);

}  // namespace cli

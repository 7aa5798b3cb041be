// The three commands of zelvik-album; each takes the arguments after its name.
#pragma once

#include <string>
#include <vector>

namespace cli {

using Arguments = std::vector<std::string>;

int RunBuild(const Arguments& args);
int RunInfo(const Arguments& args);
int RunExtract(const Arguments& args);

// "zelvik-album: " and the message, on stderr.
void PrintError(const std::string& message);

}  // namespace cli

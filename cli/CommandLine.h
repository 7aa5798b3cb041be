// The command-line album builder: build, info and extract.
#pragma once

#include "cli/ExitStatus.h"

namespace cli {

int RunCommandLine(int argc, char** argv);

}  // namespace cli

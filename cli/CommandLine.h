// The command-line album builder: build, info and extract.
#pragma once

#include "ExitStatus.h"

namespace cli {

int RunCommandLine(int argc, char** argv);

}  // namespace cli

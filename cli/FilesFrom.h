// The inputs of build: those named after the options, then those --files-from lists.
#pragma once

#include <filesystem>
#include <vector>

#include "cli/ExitStatus.h"
#include "cli/Options.h"

namespace cli {

// Nothing after a usage error or an unreadable list, which is told on stderr with the status.
struct GatheredInputs {
  std::vector<std::filesystem::path> inputs;
  int status = kExitOk;
};

// The operands, then the names of the --files-from list: one per line, or each ended by a NUL
// with --null (names may hold line ends).
GatheredInputs GatherInputs(const Options& options);

}  // namespace cli

// The command line of the developer tools: one folder to write into, --help, and the usual
// answers to anything else, so that no option is ever taken for a folder's name.
#pragma once

#include <filesystem>
#include <optional>

namespace tools {

struct ToolUsage {
  const char* program;      // its name in messages
  const char* operand;      // "DIR", or "[DIR]" when the folder may be left out
  const char* description;  // what --help says it does, lines ending in '\n'
};

// The folder named (fallback when none is and it may be left out), or the exit status when
// there is nothing to run: 0 after --help, 2 after a usage error told on stderr, 1 when the
// help could not be written.
struct [[nodiscard]] ToolArguments {
  std::optional<std::filesystem::path> folder;
  int status = 0;
};

ToolArguments ParseToolArguments(int argc, char** argv, const ToolUsage& usage,
                                 const std::filesystem::path& fallback = ".");

}  // namespace tools

/*
 * Reads a tool's command line into either a folder to write to or an exit status.
 * ParseToolArguments sets `folder` only on its last path, so a caller can test that alone to see
 * whether to go on.
 */
#include "tools/ToolArguments.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "album/base/TextFormat.h"

namespace tools {

namespace {

int UsageError(const ToolUsage& usage, const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", usage.program, message.c_str(),
               usage.program);
  return 2;
}

}  // namespace

ToolArguments ParseToolArguments(int argc, char** argv, const ToolUsage& usage, const std::filesystem::path& fallback) {
  ToolArguments parsed;
  std::vector<std::string> operands;
  // Turns false at --, so a folder named -x can be given after it.
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (options && word == "--") {
      options = false;
    } else if (options && (word == "--help" || word == "-h")) {
      std::printf("Usage: %s %s\n%s", usage.program, usage.operand, usage.description);
      // Cleared so that the message below does not report an older error.
      errno = 0;
      if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: write error%s%s\n", usage.program, errno ? ": " : "",
                     errno ? std::strerror(errno) : "");
        parsed.status = 1;
      }
      return parsed;
    } else if (options && word.size() > 1 && word[0] == '-') {
      parsed.status = UsageError(usage, "unknown option " + album::ShownName(word));
      return parsed;
    } else {
      operands.push_back(word);
    }
  }
  // The help text doubles as the rule: [DIR] makes the folder optional, DIR does not.
  const bool optional = usage.operand[0] == '[';
  if (operands.size() > 1 || (operands.empty() && !optional)) {
    parsed.status = UsageError(usage, operands.empty() ? "no folder given" : "one folder only");
    return parsed;
  }
  parsed.folder = operands.empty() ? fallback : std::filesystem::path(operands.front());
  return parsed;
}

}  // namespace tools

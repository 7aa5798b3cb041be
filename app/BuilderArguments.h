// The window program's own command line: --help, --version and the paths to open. It is read
// before Qt starts (so that it needs no display); Qt's own options (-platform, -style...) and
// their values are passed over here and left for Qt.
#pragma once

#include <string>
#include <vector>

struct BuilderArguments {
  enum class Action { Run, Help, Version, Usage };
  Action action = Action::Run;
  std::vector<std::string> paths;  // absolute, in the order given
  std::string error;               // what was wrong, for Usage
};

// `args` are the arguments after the program's name. --help wins over --version, both over
// a wrong option, wherever they stand before "--".
[[nodiscard]] BuilderArguments ParseBuilderArguments(const std::vector<std::string>& args);

extern const char* const kBuilderUsage;

// Arbitrary bytes as the arguments of zelvik-album, separated by NUL bytes. The fuzzer works
// in an empty scratch folder and takes no argument that names a path outside it, so the
// commands meet only missing files and end in their usage and file errors.
#include <unistd.h>

#include <vector>

#include "cli/CommandLine.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// The one call into the command line's parsing; argv ends with its null pointer.
int RunArguments(std::vector<char*>& argv) {
  return cli::RunCommandLine(static_cast<int>(argv.size() - 1), argv.data());
}

bool StaysInTheScratchFolder(const std::string& arg) {
  return arg.find('/') == std::string::npos && arg != ".." && arg != "~";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::current_path(fuzz::ScratchFolder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args{"zelvik-album"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      current += static_cast<char>(data[i]);
      continue;
    }
    args.push_back(current);
    current.clear();
  }
  if (size > 0) args.push_back(current);
  for (const std::string& arg : args)
    if (!StaysInTheScratchFolder(arg)) return -1;  // not kept in the corpus

  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int status = RunArguments(argv);
  fuzz::Require(status == cli::kExitOk || status == cli::kExitFailure || status == cli::kExitUsage ||
                status == cli::kExitLeftOut);
  return 0;
}

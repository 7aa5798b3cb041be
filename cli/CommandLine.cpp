#include "CommandLine.h"

#include <cstdio>
#include <string>

#include "Commands.h"
#include "album/ProjectInfo.h"

namespace cli {

namespace {
constexpr const char* kUsage =
    "usage: zelvik-album COMMAND [OPTIONS]\n"
    "\n"
    "Turns photos, folders of photos and earlier albums into one Game Boy Advance album ROM.\n"
    "\n"
    "commands:\n"
    "  build -o OUT.gba [options] INPUT...   build an album from pictures, folders and albums\n"
    "  info FILE.gba [--viewer FILE]         tell whether a file is an album and what fits\n"
    "  extract FILE.gba DIR [--viewer FILE]  get the pictures of an album back as PNG files\n"
    "\n"
    "Run 'zelvik-album COMMAND --help' for the options of a command.\n";
}  // namespace

void PrintError(const std::string& message) { std::fprintf(stderr, "zelvik-album: %s\n", message.c_str()); }

int RunCommandLine(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  const std::string command = argv[1];
  const Arguments args(argv + 2, argv + argc);
  if (command == "build") return RunBuild(args);
  if (command == "info") return RunInfo(args);
  if (command == "extract") return RunExtract(args);
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (command == "--version") {
    std::fputs(album::VersionText("zelvik-album").c_str(), stdout);
    return kExitOk;
  }
  PrintError("unknown command '" + command + "'");
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

}  // namespace cli

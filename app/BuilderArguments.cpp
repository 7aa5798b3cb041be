#include "BuilderArguments.h"

#include <filesystem>

#include "album/ProjectInfo.h"

const char* const kBuilderUsage =
    "Usage: zelvik-album-builder [OPTION]... [PATH]...\n"
    "\n"
    "Opens the Zelvik Album Builder window: drop picture files, folders of pictures and albums\n"
    "built earlier on its list, arrange them and build one Game Boy Advance photo-album ROM.\n"
    "The PATHs are added to the list in order once the window is up, as if they were dropped\n"
    "on it.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and end\n"
    "  --version      show the version, copyright and licence and end\n"
    "  --             take every argument after it as a PATH\n"
    "\n"
    "The options of Qt (such as -platform or -style) are taken as well.\n"
    "\n"
    "Report bugs to: <" ZELVIK_PROJECT_URL ">\n"
    "Zelvik Album Builder home page: <" ZELVIK_PROJECT_URL ">\n";

BuilderArguments ParseBuilderArguments(const std::vector<std::string>& args) {
  BuilderArguments parsed;
  bool help = false, version = false, onlyPaths = false;
  for (const std::string& arg : args) {
    if (onlyPaths || arg.empty() || arg[0] != '-' || arg == "-") {
      std::error_code ec;
      const std::filesystem::path absolute = std::filesystem::absolute(arg, ec);
      parsed.paths.push_back(ec ? arg : absolute.string());
    } else if (arg == "--") {
      onlyPaths = true;
    } else if (arg == "-h" || arg == "--help") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (parsed.error.empty()) {
      parsed.error = "unknown option '" + arg + "'";
    }
  }
  if (help) parsed.action = BuilderArguments::Action::Help;
  else if (version) parsed.action = BuilderArguments::Action::Version;
  else if (!parsed.error.empty()) parsed.action = BuilderArguments::Action::Usage;
  return parsed;
}

/*
 * Sorts the window program's arguments into an action, the paths to open and the first error, in
 * one pass from left to right. The scan carries two pieces of state: how many arguments still
 * belong to a framework option, and whether "--" has been met. FrameworkOptionLength tells it
 * which options to leave alone and how many arguments each takes up. The action is settled only
 * after the last argument, so a --help that follows a wrong option still counts.
 */
#include "app/BuilderArguments.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

#include "album/base/ProjectInfo.h"

// The footer is joined on by the compiler as an adjacent literal, so ZELVIK_HELP_FOOTER has to
// stay a macro that expands to a string literal.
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
    "The options of Qt (such as -platform or -style) are taken as well.\n" ZELVIK_HELP_FOOTER;

namespace {

// The framework's own options, read by it when it starts (with one dash or two). Knowing them
// lets the arguments be read before the framework, which needs a display, is started.
constexpr std::array<std::string_view, 17> kFrameworkOptionsWithValue = {"platform",
                                                                         "platformpluginpath",
                                                                         "platformtheme",
                                                                         "plugin",
                                                                         "qwindowgeometry",
                                                                         "geometry",
                                                                         "qwindowtitle",
                                                                         "title",
                                                                         "qwindowicon",
                                                                         "icon",
                                                                         "session",
                                                                         "style",
                                                                         "stylesheet",
                                                                         "display",
                                                                         "name",
                                                                         "visual",
                                                                         "ncols"};
constexpr std::array<std::string_view, 7> kFrameworkFlags = {"reverse", "widgetcount", "nograb",     "dograb",
                                                             "sync",    "cmap",        "testability"};

// 0: not the framework's; otherwise how many arguments it takes up, the option itself included.
int FrameworkOptionLength(std::string_view arg) {
  // The argument must start with a dash, as the caller has checked. One or two dashes leave the
  // same name: "-style" and "--style" both become "style".
  arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
  // Its value follows the "=" within the same argument, so the prefix is matched and nothing after
  // it is passed over.
  if (arg.starts_with("qmljsdebugger=")) return 1;
  auto in = [arg](const auto& table) { return std::find(table.begin(), table.end(), arg) != table.end(); };
  if (in(kFrameworkOptionsWithValue)) return 2;
  return in(kFrameworkFlags) ? 1 : 0;
}

}  // namespace

BuilderArguments ParseBuilderArguments(const std::vector<std::string>& args) {
  BuilderArguments parsed;
  bool help = false, version = false, onlyPaths = false;
  int frameworkValues = 0;  // arguments still to pass over as a framework option's value
  for (const std::string& arg : args) {
    // Tested before anything else, so that a value is never read as an option or a path. With
    // "-platform offscreen a.jpg" the option sets the count to 1, "offscreen" brings it back to 0,
    // and "a.jpg" becomes a path.
    if (frameworkValues > 0) {
      --frameworkValues;
    } else if (onlyPaths || arg.empty() || arg[0] != '-' || arg == "-") {
      std::error_code ec;
      // The file need not exist for this. If no absolute form can be had, the argument is kept as
      // it was typed.
      const std::filesystem::path absolute = std::filesystem::absolute(arg, ec);
      parsed.paths.push_back(ec ? arg : absolute.string());
    } else if (arg == "--") {
      // A second "--" is a path, because onlyPaths is tested first.
      onlyPaths = true;
    } else if (arg == "-h" || arg == "--help") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (const int length = FrameworkOptionLength(arg); length > 0) {
      frameworkValues = length - 1;
    } else if (parsed.error.empty()) {
      // The first unknown option is the one reported; later ones are passed over.
      parsed.error = "unknown option '" + arg + "'";
    }
  }
  if (help)
    parsed.action = BuilderArguments::Action::Help;
  else if (version)
    parsed.action = BuilderArguments::Action::Version;
  else if (!parsed.error.empty())
    parsed.action = BuilderArguments::Action::Usage;
  return parsed;
}

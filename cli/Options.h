// The options of zelvik-album's commands: one parser and one table for all of them and their help.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "album/convert/ConversionSettings.h"
#include "album/format/AlbumLayout.h"
#include "album/format/ViewerImage.h"

namespace cli {

enum class Command { Build, Info, Extract };

enum class Verbosity {
  Quiet,    // errors only
  Normal,   // a progress line, the outcome
  Verbose,  // the conversion steps and the answers to questions too
};

struct Options {
  Command command = Command::Build;
  std::filesystem::path output;
  int sizeIndex = -1;  // the default cartridge size until --size says otherwise
  bool autoRotate = true;
  album::ConversionSettings conversion;  // the classic pipeline unless a picture option says otherwise
  std::filesystem::path viewer = album::kViewerFileName;
  bool allowLarge = false;
  bool force = false;
  std::filesystem::path filesFrom;  // "-" for standard input
  bool nullSeparated = false;       // the names in filesFrom end with NUL, not a line end
  bool json = false;                // the report as one JSON object on standard output
  unsigned jobs = 0;                // 0: one conversion per core
  album::RomPadding padding = album::RomPadding::None;
  std::optional<std::string> albumName;  // --name; the output's stem by default
  bool captions = true;                  // the album's name, dates taken and file names
  Verbosity verbosity = Verbosity::Normal;
  // The words after the options, as given: inputs of build, FILE (and DIR) of info and extract;
  // before a command, its name and what follows.
  std::vector<std::string> operands;
};

// The options, or the exit status when there is nothing to run: 0 after --help or --version,
// 2 after a usage error (already told on stderr).
struct [[nodiscard]] ParsedOptions {
  std::optional<Options> options;
  int status = 0;
};

ParsedOptions ParseOptions(Command command, const std::vector<std::string>& args);
// The options before the command's name (those every command takes); the command's name and
// what follows it are left as the operands. --help there is the program's help.
ParsedOptions ParseLeadingOptions(const std::vector<std::string>& args);

// The command of that name, if there is one.
std::optional<Command> FindCommand(std::string_view name);
// A usage error for a command that is not one, with the closest one as a suggestion.
int UnknownCommand(const std::string& name);

// The program's help: the commands, the options every command takes, exit statuses.
void PrintHelp(std::FILE* out);
// One command's help: what it does and its own options.
void PrintCommandHelp(Command command, std::FILE* out);

// A usage error: the message and a pointer to --help, on stderr; gives the usage status.
int UsageError(const std::string& message);
// The same, followed by "did you mean SUGGESTION?" when there is one.
int UsageError(const std::string& message, const std::string& suggestion);

}  // namespace cli

/*
 * Turns the words of the command line into Options, and prints the help that describes them. One
 * table of options feeds the parser, the help, the check of which command takes what, and the
 * suggestions after a mistyped option. Parse runs getopt over the words and hands options to
 * TakeOption, which stores the value or returns what is wrong; the first problem ends the parse
 * with a status. The same routine serves the words before the command, where it stops at the
 * command's name, and those after it. getopt keeps global state, so parses must not run at the
 * same time.
 */
#include "cli/Options.h"

#include <getopt.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "album/base/ProjectInfo.h"
#include "album/base/TextFormat.h"
#include "album/format/AlbumLayout.h"
#include "cli/ExitStatus.h"
#include "cli/Suggest.h"

namespace cli {

namespace {

// Which commands take an option.
enum : unsigned { kBuild = 1, kInfo = 2, kExtract = 4, kAll = kBuild | kInfo | kExtract };

// Ids of options without a one-letter form lie above every character.
enum : int {
  // Parse puts ids below 256 into the string of short options, so the numbering here must not
  // start lower.
  kSize = 256,
  kNoRotate,
  kViewer,
  kAllowLarge,
  kFilesFrom,
  kShape,
  kColour,
  kDither,
  kBrighten,
  kColourManaged,
  kNoColourManaged,
  kBest,
  kPad,
  kJson,
  kName,
  kNoCaptions,
  kVersion
};

// getopt's own values: no_argument, required_argument, optional_argument (only as --name=VALUE).
enum Value : int { kNoValue = no_argument, kValue = required_argument, kOptionalValue = optional_argument };

// One option as the parser and the help both see it. A new row also needs a case in TakeOption or,
// like help and version, handling in Parse; without one it is accepted without effect.
struct OptionRow {
  const char* name;
  int id;  // the letter of the short form, or an id above
  Value value;
  // Bits of the commands that take it; only a row with kAll may also stand before the command.
  unsigned commands;
  // Carries its own line ends and indents, as the help prints it unchanged after two blanks.
  const char* help;  // the line of --help after the option's names
};

// One table for the parser and for --help.
constexpr OptionRow kOptionTable[] = {
    {"output", 'o', kValue, kBuild,
     "-o, --output=OUT.gba    where the album goes (build); an album there is replaced,\n"
     "                          any other file only with --force"},
    {"size", kSize, kValue, kBuild,
     "    --size=MB           cartridge size in megabytes: 2, 4, 8, 16 or 32 (default 32)"},
    {"no-rotate", kNoRotate, kNoValue, kBuild,
     "    --no-rotate         keep portrait pictures upright instead of turning them"},
    {"allow-large", kAllowLarge, kNoValue, kBuild,
     "    --allow-large       take pictures wider or higher than 8192 pixels"},
    {"files-from", kFilesFrom, kValue, kBuild,
     "    --files-from=FILE   also take the inputs listed in FILE, one per line, after\n"
     "                          the others ('-' reads them from standard input)"},
    {"null", '0', kNoValue, kBuild,
     "-0, --null              the names in --files-from end with a NUL character, not a\n"
     "                          line end (as find -print0 writes them)"},
    {"shape", kShape, kValue, kBuild,
     "    --shape=SHAPE       classic (crop what is taller than the screen, stretch what\n"
     "                          is wider; the default), fill (crop to the screen's shape,\n"
     "                          never stretch) or fit (the whole picture, black borders)"},
    {"colour", kColour, kValue, kBuild,
     "    --colour=RULE       truncate (the default) or nearest: each colour rounded to\n"
     "                          the nearest the screen shows"},
    {"dither", kDither, kOptionalValue, kBuild,
     "    --dither[=PERCENT]  spread each pixel's colour error to its neighbours, at\n"
     "                          PERCENT strength (default 75); 0 turns it off"},
    {"brighten", kBrighten, kNoValue, kBuild,
     "    --brighten          lift shadows for the original handheld's unlit screen"},
    {"colour-managed", kColourManaged, kNoValue, kBuild,
     "    --colour-managed    bring JPEG, PNG, TIFF and WebP pictures whose colour profile\n"
     "                          is not sRGB (Adobe RGB, Display P3) to sRGB first (the\n"
     "                          default); HEIC, AVIF and JPEG XL pictures always are"},
    {"no-colour-managed", kNoColourManaged, kNoValue, kBuild,
     "    --no-colour-managed show JPEG, PNG, TIFF and WebP pictures as if sRGB, whatever\n"
     "                          their colour profile says"},
    {"best", kBest, kNoValue, kBuild,
     "    --best              the best-looking pictures: --shape=fill --colour=nearest\n"
     "                          --dither --colour-managed (later options change it)"},
    {"pad", kPad, kValue, kBuild,
     "    --pad=BLOCKS        fill the album with 0xFF after its end, for cartridge writers\n"
     "                          that want whole blocks: 128k (a multiple of 128 KiB), pow2\n"
     "                          (a power of two) or none (the default)"},
    {"name", kName, kValue, kBuild,
     "    --name=NAME         the album's name, on the handheld's sheet (default: the name\n"
     "                          of OUT.gba without its extension)"},
    {"no-captions", kNoCaptions, kNoValue, kBuild,
     "    --no-captions       leave out the album's name and each picture's date taken and\n"
     "                          file name, shown on the handheld (they can be private)"},
    {"jobs", 'j', kValue, kBuild, "-j, --jobs=N            convert at most N pictures at once (default: one per core)"},
    {"viewer", kViewer, kValue, kAll,
     "    --viewer=FILE       the viewer program that heads each album (default: viewer.bin,\n"
     "                          looked for in the working folder, $ZELVIK_VIEWER, the data\n"
     "                          folder installed with the program and the program's own\n"
     "                          folder); info and extract read the viewer each album\n"
     "                          carries"},
    {"force", 'f', kNoValue, kBuild | kExtract,
     "-f, --force             replace a file that is not an album (build), or pictures\n"
     "                          already in DIR (extract)"},
    {"quiet", 'q', kNoValue, kAll, "-q, --quiet             errors only"},
    {"verbose", 'v', kNoValue, kAll, "-v, --verbose           also each step of each picture's conversion"},
    {"json", kJson, kNoValue, kBuild | kInfo,
     "    --json              the report as one JSON object on one line of standard\n"
     "                          output, for scripts"},
    {"help", 'h', kNoValue, kAll, "-h, --help              this help, on standard output"},
    {"version", kVersion, kNoValue, kAll, "    --version           the version, copyright and licence"},
};

// What the help says of one command. The name in usage is plain text; matching uses CommandName,
// so the two have to agree.
struct CommandHelp {
  Command command;
  const char* usage;        // after "zelvik-album "
  const char* summary;      // its line in the program's help
  const char* description;  // the paragraph of its own help
};

// The order here is that of the help. A new command needs a row here and a case in CommandName.
constexpr CommandHelp kCommandHelp[] = {
    {Command::Build, "build -o OUT.gba [OPTION]... INPUT...", "build one album from pictures, folders and albums",
     "Build one album from the inputs, in the order given: picture files, folders (walked\n"
     "with their sub-folders) and albums built earlier; the album being written is never\n"
     "read as one of its own inputs. The album replaces OUT.gba only once it is complete.\n"
     "\n"
     "On a terminal the build shows one progress line; otherwise (or with TERM=dumb) it\n"
     "writes one line per picture. Every input left out of the album is named on standard\n"
     "error with the reason.\n"},
    {Command::Info, "info [OPTION]... FILE.gba", "tell what an album holds",
     "Tell whether FILE.gba is an album, how many pictures it holds and how many fit on\n"
     "each cartridge size; also whether the handheld will start it (header), its title,\n"
     "game code and save type, the sizes of the viewer it carries and of the album, its\n"
     "trailer and padding, whether the file is cut short and whether its bytes changed\n"
     "since it was built. The album is found through the viewer it carries: no\n"
     "viewer.bin is needed.\n"},
    {Command::Extract, "extract [OPTION]... FILE.gba DIR", "write an album's pictures as PNG files",
     "Write each picture of the album as DIR/picture-NNNN.png, as the handheld shows it,\n"
     "and the thumbnail strips as DIR/thumbnails.png; existing files are kept unless\n"
     "--force is given.\n"},
};

constexpr const char* kHelpDescription =
    "Turn photos, folders of photos and earlier albums into one Game Boy Advance album ROM.\n";

constexpr const char* kExitStatusHelp =
    "Exit status:\n"
    "  0  the album was written with every input (build); the file is a whole album the\n"
    "     handheld will start (info); the pictures were written (extract)\n"
    "  1  no album was written, or the file could not be read or is not an album; info:\n"
    "     also an album cut short or changed since it was built, with a wrong header or\n"
    "     with a damaged trailer or viewer; any command: what it writes to standard output\n"
    "     could not be written\n"
    "  2  wrong usage: an unknown option, a missing value, a missing input\n"
    "  3  the album was written, but inputs were left out: not a picture, not loadable,\n"
    "     damaged, declined as too large, or beyond the cartridge's capacity\n";

// The last lines of every help, as people expect to find where to report a fault.
void PrintHelpFooter(std::FILE* out) { std::fputs(ZELVIK_HELP_FOOTER, out); }

const char* CommandName(Command command) {
  switch (command) {
    case Command::Build: return "build";
    case Command::Info: return "info";
    case Command::Extract: return "extract";
  }
  return "";
}

// Whatever is neither Build nor Info gets the bit of extract, so a fourth command has to be added
// here too.
unsigned CommandBit(Command command) {
  return command == Command::Build ? kBuild : command == Command::Info ? kInfo : kExtract;
}

// Null for an id without a row; Parse tests for that before it reads the row.
const OptionRow* FindOption(int id) {
  for (const OptionRow& row : kOptionTable)
    if (row.id == id) return &row;
  return nullptr;
}

// A whole decimal number, nothing before or after it.
std::optional<long> WholeNumber(const std::string& text) {
  try {
    // stol stops at the first character it cannot use: "12x" uses 2 of 3 and is refused. Empty
    // text, text without a leading number and values too large for long throw, and end as no
    // number too.
    std::size_t used = 0;
    const long value = std::stol(text, &used, 10);
    if (used == text.size()) return value;
  } catch (const std::exception&) {}
  return std::nullopt;
}

// Takes one option's value into the options; what is wrong with it, or nothing.
std::string TakeOption(int id, const std::string& value, Options& options) {
  switch (id) {
    case 'o': options.output = value; break;
    case kSize: {
      const auto megabytes = WholeNumber(value);
      // The limit is tested before the cast to int, so a large value such as 4294967298 cannot
      // wrap round to 2. Text that is no number becomes -1 and meets the same refusal as a size
      // without an index.
      options.sizeIndex =
          megabytes && *megabytes <= 32 ? album::CartridgeSizeIndexOfMegabytes(static_cast<int>(*megabytes)) : -1;
      if (options.sizeIndex < 0) return "--size takes 2, 4, 8, 16 or 32, not '" + value + "'";
      break;
    }
    case kNoRotate: options.autoRotate = false; break;
    case kAllowLarge: options.allowLarge = true; break;
    case kFilesFrom: options.filesFrom = value; break;
    case '0': options.nullSeparated = true; break;
    case kJson: options.json = true; break;
    case kName: options.albumName = value; break;
    case kNoCaptions: options.captions = false; break;
    case kShape: {
      const auto shape = album::ParseShape(value);
      if (!shape) return "--shape takes classic, fill or fit, not '" + value + "'";
      options.conversion.shape = *shape;
      break;
    }
    case kColour: {
      const auto colour = album::ParseColour(value);
      if (!colour) return "--colour takes truncate or nearest, not '" + value + "'";
      options.conversion.colour = *colour;
      break;
    }
    case kDither: {
      // Both --dither and --dither= arrive as empty text and take the default; 0 is a valid
      // percentage, not a missing one.
      const auto percent = value.empty() ? std::optional<long>(album::kDefaultDitherPercent) : WholeNumber(value);
      if (!percent || *percent < 0 || *percent > 100)
        return "--dither takes a percentage from 0 to 100, not '" + value + "'";
      options.conversion.ditherPercent = static_cast<int>(*percent);
      break;
    }
    case kBrighten: options.conversion.brighten = true; break;
    case kColourManaged: options.conversion.colourManaged = true; break;
    case kNoColourManaged: options.conversion.colourManaged = false; break;
    // Applied on top of what came before, in the order of the words: --best --shape=fit ends with
    // fit, as the later option overwrites the shape.
    case kBest: options.conversion = options.conversion.WithBestPicture(); break;
    case kPad:
      if (value == "none")
        options.padding = album::RomPadding::None;
      else if (value == "128k")
        options.padding = album::RomPadding::Multiple128K;
      else if (value == "pow2")
        options.padding = album::RomPadding::PowerOfTwo;
      else
        return "--pad takes 128k, pow2 or none, not '" + value + "'";
      break;
    case 'j': {
      const auto jobs = WholeNumber(value);
      // Zero is refused; to ConsoleProgress it would mean one conversion per core, which is what
      // leaving out the option gives. The range test also keeps the cast to unsigned from
      // wrapping.
      if (!jobs || *jobs < 1 || *jobs > 4096) return "--jobs takes a number from 1 to 4096, not '" + value + "'";
      options.jobs = static_cast<unsigned>(*jobs);
      break;
    }
    case kViewer: options.viewer = value; break;
    case 'f': options.force = true; break;
    // Quiet and verbose share one field, so the later of the two wins.
    case 'q': options.verbosity = Verbosity::Quiet; break;
    case 'v': options.verbosity = Verbosity::Verbose; break;
  }
  // Empty means the value was taken; Parse treats other text as the message of a usage error.
  return {};
}

// A word as messages quote it.
std::string Quoted(const std::string& word) { return album::ShownName(word); }

// The long option of this command that "--name[=value]" was probably meant to be, quoted.
std::string SuggestOption(const std::string& name, unsigned commands) {
  // An option is offered when it shares a bit with commands: for one command its own options,
  // before the command the whole table.
  std::vector<std::string_view> names;
  for (const OptionRow& row : kOptionTable)
    if (row.commands & commands) names.push_back(row.name);
  const std::string closest = ClosestWord(name, names);
  // A closest word equal to the name itself would be no help, so it gives no suggestion.
  return closest.empty() || closest == name ? std::string() : Quoted("--" + closest);
}

// What is wrong with a word getopt refused, as written: an unknown letter, or a long option
// that is unknown, ambiguous or given a value it does not take.
int RefuseOption(const std::string& given, int letter, unsigned commands) {
  // A short option getopt could not name (a byte above 127 in "-\xb8") is no long one.
  if (given.rfind("--", 0) != 0)
    return UsageError("unknown option " + Quoted("-" + std::string(1, static_cast<char>(letter))));
  // For --size=8 the sign is at index 6, so 4 characters from index 2 give size; without a sign
  // the name runs to the end.
  const std::size_t equals = given.find('=');
  const std::string name = given.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
  std::vector<const OptionRow*> starting;
  const OptionRow* exact = nullptr;
  // Repeats getopt's lookup over the whole table to find out why the word was refused, as getopt
  // itself returns only '?'.
  for (const OptionRow& row : kOptionTable) {
    if (std::string_view(row.name).rfind(name, 0) == 0) starting.push_back(&row);
    if (row.name == name) exact = &row;
  }
  // A beginning that fits one option stands for it, as getopt reads it: --verb=x is refused as
  // --verbose given a value.
  if (!exact && starting.size() == 1) exact = starting.front();
  if (exact && equals != std::string::npos && exact->value == kNoValue)
    return UsageError("option " + Quoted(std::string("--") + exact->name) + " takes no value");
  // --no begins three options and is told as ambiguous. An empty name, as in --=x, begins all of
  // them, so it goes on to the unknown option instead.
  if (!exact && starting.size() > 1 && !name.empty()) {
    std::string choices;
    for (const OptionRow* row : starting) choices += " " + Quoted(std::string("--") + row->name);
    return UsageError("option " + Quoted(given) + " is ambiguous; possibilities:" + choices);
  }
  return UsageError("unknown option " + Quoted(given), SuggestOption(name, commands));
}

// Options taken from args by getopt, for one command, or before the command (none): then only
// the options of every command, and the parse stops at the first word that is not an option,
// the command's name.
ParsedOptions Parse(std::optional<Command> command, const std::vector<std::string>& args) {
  std::vector<option> longOptions;
  // A missing value is reported as ':', not '?'; '+' stops at the command's name.
  std::string shortOptions = command ? ":" : "+:";
  // Takes in the options of every command, so that one of another command is recognised and
  // refused as not applying, not as unknown.
  for (const OptionRow& row : kOptionTable) {
    longOptions.push_back({row.name, row.value, nullptr, row.id});
    // Gives "o:" for an option with a value and "q" for one without.
    if (row.id < 256) shortOptions += std::string(1, static_cast<char>(row.id)) + (row.value == kValue ? ":" : "");
  }
  // getopt_long finds the end of the table by this zeroed entry.
  longOptions.push_back({nullptr, 0, nullptr, 0});
  const unsigned commands = command ? CommandBit(*command) : kAll;

  // getopt_long permutes its argv, so it works on copies.
  const std::string name = std::string("zelvik-album") + (command ? std::string(" ") + CommandName(*command) : "");
  // The first word fills the program's place in argv; getopt starts at the second.
  std::vector<std::string> words{name};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers go into the strings of words, so words must not change or grow from here on.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  Options options;
  options.command = command.value_or(Command::Build);
  options.sizeIndex = album::kDefaultCartridgeSizeIndex;
  ParsedOptions parsed;
  optind = 0;  // start afresh: the parser keeps its state between calls
  // Keeps getopt from printing messages of its own; errors go out through UsageError.
  opterr = 0;
  const int argc = static_cast<int>(words.size());
  for (int id; (id = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr)) != -1;) {
    // For a refused long option or a missing value, optind has moved past the word, which makes
    // the one before it the option as written.
    const std::string given = argv[optind - 1] ? argv[optind - 1] : "";
    if (id == '?') {
      // (A byte above 127 comes as a negative optopt; the word at optind may be the one before.)
      const bool letter = optopt != 0 && given.rfind("--", 0) != 0;
      // Empty text sends RefuseOption to its short form, where the letter itself names the option.
      parsed.status = RefuseOption(letter ? std::string() : given, optopt, commands);
      return parsed;
    }
    if (id == ':') {
      parsed.status = UsageError("option " + Quoted(given) + " needs a value");
      return parsed;
    }
    const OptionRow* row = FindOption(id);
    // All bits asked for must be set. Before the command that is 7, so --force with build and
    // extract, 1 + 4 = 5, is refused there; after extract only 4 is asked for and it passes.
    if (!row || (row->commands & commands) != commands) {
      const std::string option = Quoted(std::string("--") + (row ? row->name : "?"));
      parsed.status = UsageError(command ? "option " + option + " does not apply to " + CommandName(*command)
                                         : "option " + option + " goes after the command it belongs to");
      return parsed;
    }
    // Help and version end the parse where they stand: a fault in an earlier option has been told
    // already, and later words are not looked at.
    if (id == 'h' || id == kVersion) {
      if (id == kVersion)
        std::fputs(album::VersionText("zelvik-album").c_str(), stdout);
      else if (command)
        PrintCommandHelp(*command, stdout);
      else
        PrintHelp(stdout);
      parsed.status = kExitOk;
      return parsed;
    }
    // optarg is null for an option without a value, and a string cannot be made from null.
    if (const std::string wrong = TakeOption(id, optarg ? optarg : "", options); !wrong.empty()) {
      parsed.status = UsageError(wrong);
      return parsed;
    }
  }
  // getopt has moved the operands behind the options, except before the command: there -q build -o
  // x.gba leaves build, -o and x.gba, since the parse stopped at build. The end is argc, which
  // leaves out the closing null.
  options.operands.assign(argv.begin() + optind, argv.begin() + argc);  // in their permuted order
  parsed.options = std::move(options);
  return parsed;
}

}  // namespace

// The general help: one usage line per command, the list of commands, the options all of them
// share and the exit statuses; options of single commands are left to PrintCommandHelp.
void PrintHelp(std::FILE* out) {
  const char* first = "Usage:";
  for (const CommandHelp& help : kCommandHelp) {
    std::fprintf(out, "%s zelvik-album %s\n", first, help.usage);
    // Six characters, like "Usage:", so the lines stay aligned.
    first = "  or: ";
  }
  std::fprintf(out, "%s zelvik-album --help | --version\n", first);
  std::fputs(kHelpDescription, out);
  std::fputs("\nCommands:\n", out);
  for (const CommandHelp& help : kCommandHelp) std::fprintf(out, "  %-9s%s\n", CommandName(help.command), help.summary);
  std::fputs("'zelvik-album COMMAND --help' tells a command's own options.\n", out);
  std::fputs("\nOptions of every command:\n", out);
  for (const OptionRow& row : kOptionTable)
    if (row.commands == kAll) std::fprintf(out, "  %s\n", row.help);
  std::fputs("\n", out);
  std::fputs(kExitStatusHelp, out);
  PrintHelpFooter(out);
}

// Shows the rows whose bits include the command, so the options of every command appear again
// here.
void PrintCommandHelp(Command command, std::FILE* out) {
  for (const CommandHelp& help : kCommandHelp) {
    if (help.command != command) continue;
    std::fprintf(out, "Usage: zelvik-album %s\n%s\nOptions:\n", help.usage, help.description);
  }
  for (const OptionRow& row : kOptionTable)
    if (row.commands & CommandBit(command)) std::fprintf(out, "  %s\n", row.help);
  PrintHelpFooter(out);
}

int UsageError(const std::string& message) { return UsageError(message, {}); }

// Returns the status for the caller to pass on. The suggestion goes in as it is, so callers quote
// it first; empty text leaves out the question.
int UsageError(const std::string& message, const std::string& suggestion) {
  PrintError(suggestion.empty() ? message : message + "; did you mean " + suggestion + "?");
  std::fputs("Try 'zelvik-album --help' for more information.\n", stderr);
  return kExitUsage;
}

ParsedOptions ParseOptions(Command command, const std::vector<std::string>& args) { return Parse(command, args); }

// Without a command the operands begin with the command's name, followed by its words unread.
ParsedOptions ParseLeadingOptions(const std::vector<std::string>& args) { return Parse(std::nullopt, args); }

// The match is exact: unlike long options, commands cannot be shortened.
std::optional<Command> FindCommand(std::string_view name) {
  for (const CommandHelp& help : kCommandHelp)
    if (name == CommandName(help.command)) return help.command;
  return std::nullopt;
}

int UnknownCommand(const std::string& name) {
  std::vector<std::string_view> names;
  for (const CommandHelp& help : kCommandHelp) names.push_back(CommandName(help.command));
  const std::string closest = ClosestWord(name, names);
  // An empty word stays unquoted, as UsageError drops the hint only when the suggestion is empty.
  return UsageError("unknown command " + Quoted(name), closest.empty() ? closest : Quoted(closest));
}

}  // namespace cli

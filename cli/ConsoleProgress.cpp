/*
 * Renders a build's progress in one of two forms, chosen once when the object is made: a single
 * line redrawn in place, or plain lines printed as events arrive. Each event updates the row text,
 * the status text or the position, and Redraw rebuilds the whole bar from those members. Begin has
 * to come before the first row, because it sets the total that rows and bar count against. Quiet
 * suppresses the text of every event, though the members are still kept up to date.
 */
#include "cli/ConsoleProgress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "album/base/TextFormat.h"
#include "cli/Commands.h"

namespace cli {

namespace {

// A terminal that understands the escape codes that redraw a line.
bool CanRedraw(std::FILE* out) {
  const char* term = std::getenv("TERM");
  return ::isatty(::fileno(out)) != 0 && term && *term && std::strcmp(term, "dumb") != 0;
}

// The conversion's step names, which the window shows as they are, in the words of the
// command line's other lines.
std::string StepName(std::string_view step) {
  static constexpr struct {
    std::string_view step, name;
  } kSteps[] = {{"Converting to 24 bits", "converting to 24 bits"},
                {"Rotate", "rotating"},
                {"Crop", "cropping"},
                {"Rescale to GBA resolution", "scaling to 240x160"},
                {"Color Quantize", "reducing to 256 colours"},
                {"Generate Thumb", "making the thumbnail"},
                {"Output to Album", "writing into the album"},
                {"Colour profile to sRGB", "colour profile to sRGB"},
                {"Loading", "loading"},
                {"Transfering Pictures", "copying the album's pictures"},
                {"Transfering Thumbs", "copying the album's thumbnails"},
                {"Writing Thumbs", "writing the thumbnails"}};
  // Only an exact match is translated; a step missing from the table still shows, recast by
  // AsClause.
  for (const auto& [known, name] : kSteps)
    if (step == known) return std::string(name);
  return AsClause(std::string(step));
}

}  // namespace

ConsoleProgress::ConsoleProgress(bool autoRotate, const album::ConversionSettings& settings, Verbosity verbosity,
                                 unsigned jobs, std::FILE* out)
    : autoRotate_(autoRotate),
      settings_(settings),
      verbosity_(verbosity),
      jobs_(jobs),
      out_(out),
      terminal_(CanRedraw(out)) {}

void ConsoleProgress::Begin(std::int32_t total) {
  total_ = total;
  position_ = 0;
  rowLine_.clear();
  statusLine_.clear();
}

void ConsoleProgress::RowStarted(std::string_view path, std::int32_t albumPictures) {
  // position_ counts finished pictures, so the row starts one further: with 4 done of 10, an album
  // of 3 reads "pictures 5-7/10". Zero albumPictures marks a single picture.
  const long first = position_ + 1;
  rowLine_ = albumPictures == 0 ? album::FormatText("picture %ld/%ld: ", first, static_cast<long>(total_))
                                : album::FormatText("pictures %ld-%ld/%ld from the album ", first,
                                                    first + albumPictures - 1, static_cast<long>(total_));
  rowLine_ += album::ShownName(path);
  statusLine_.clear();
  if (verbosity_ == Verbosity::Quiet) return;
  if (terminal_)
    Redraw();
  else
    std::fprintf(out_, "%s\n", rowLine_.c_str());
}

void ConsoleProgress::SetStatusLine(std::string_view text) {
  statusLine_ = StepName(text);
  if (verbosity_ == Verbosity::Quiet) return;
  if (terminal_)
    Redraw();
  else if (verbosity_ == Verbosity::Verbose)
    std::fprintf(out_, "  %s\n", statusLine_.c_str());
}

void ConsoleProgress::Note(std::string_view text) {
  if (verbosity_ != Verbosity::Verbose) return;
  // Leaves the bar standing and writes the note below it; the next Redraw starts a new bar there.
  if (terminal_) std::fputc('\n', out_);
  std::fprintf(out_, "  %.*s\n", static_cast<int>(text.size()), text.data());
}

void ConsoleProgress::Advance(std::int32_t amount) {
  position_ += amount;
  if (terminal_ && verbosity_ != Verbosity::Quiet) Redraw();
}

void ConsoleProgress::End() {
  if (terminal_ && verbosity_ != Verbosity::Quiet) std::fprintf(out_, "\r\033[K");
  std::fflush(out_);
}

void ConsoleProgress::Redraw() {
  winsize size{};
  const int columns = ::ioctl(::fileno(out_), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
  constexpr int kBarWidth = 24;
  // 3 of 10 pictures fill 24 * 3 / 10 = 7 marks. The 64-bit product cannot overflow, and the cap
  // at total_ keeps the count of blanks below from going negative.
  const int filled = total_ > 0 ? static_cast<int>(std::int64_t{kBarWidth} * std::min(position_, total_) / total_) : 0;
  std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, ' ') + "] " + rowLine_;
  if (!statusLine_.empty()) line += " - " + statusLine_;
  // One column stays free so that the line does not wrap; a carriage return goes only to the start
  // of the last row and would leave the rest behind.
  if (static_cast<int>(line.size()) > columns - 1) line.resize(static_cast<std::size_t>(std::max(columns - 1, 0)));
  std::fprintf(out_, "\r\033[K%s", line.c_str());
  std::fflush(out_);
}

}  // namespace cli

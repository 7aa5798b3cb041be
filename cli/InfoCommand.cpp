/*
 * Inspects one file and reports what it holds, as text or as one JSON object. RunInfo refuses
 * wrong usage and unreadable files first, then turns the result of InspectAlbum into facts, with
 * small helpers that word the header, trailer, damage and captions. Nothing is printed until the
 * facts are gathered, so both ways out after the inspection go through Print with a finished
 * report. The exit status comes from the inspection and is the same in quiet mode.
 */
#include <cstdio>

#include "album/base/TextFormat.h"
#include "album/format/AlbumInspect.h"
#include "album/format/AlbumLayout.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Facts.h"
#include "picturelist/CartridgeSizeText.h"

namespace cli {

namespace {

// The trailer's state: its name in --json and its line of text.
struct TrailerWords {
  const char* name;
  const char* text;
};

TrailerWords DescribeTrailer(album::AlbumTrailerState state) {
  switch (state) {
    case album::AlbumTrailerState::Missing: return {"none", "none (an album made before trailers)"};
    case album::AlbumTrailerState::Whole: return {"whole", "whole"};
    case album::AlbumTrailerState::Damaged: return {"damaged", "damaged (it does not agree with the album)"};
  }
  // Reached only by a value that is none of the enumerators.
  return {"", ""};
}

// What became of an album the builder marked, when it arrived but not as built: its name in
// --json and its line of text, with what to do.
TrailerWords DescribeDamage(const album::AlbumInspection& album) {
  // The empty text adds no line to the report, while scripts still get "none" under "damaged".
  if (!album.damaged()) return {"none", ""};
  switch (album.verdict) {
    case MARKED_MAGIC_DAMAGED: return {"magic", "damaged: yes, its start changed since it was built; build it again"};
    case MARKED_COUNT_DAMAGED: return {"count", "damaged: yes, its count changed since it was built; build it again"};
    case MARKED_TRAILER_DAMAGED: return {"trailer", "damaged: yes, its end changed since it was built; build it again"};
    // damaged() already holds here, so a verdict without wording of its own is still reported as
    // damage.
    default: return {"album", "damaged: yes, its bytes changed since it was built; build it again"};
  }
}

// Lists each failed check, joined by commas: a wrong logo and a missing branch give "not valid
// (logo wrong, no entry branch)" and the closing words.
std::string HeaderText(const album::CartridgeHeader& header) {
  if (header.valid()) return "valid (logo, complement, entry branch)";
  std::string wrong;
  const auto add = [&wrong](const char* what) { wrong += (wrong.empty() ? "" : ", ") + std::string(what); };
  if (!header.logo) add("logo wrong");
  if (!header.complement) add("complement byte wrong");
  if (!header.branch) add("no entry branch");
  return "not valid (" + wrong + "): the handheld will not start it";
}

// The album's name and each picture's date taken and file name, when it carries them.
void AddCaptions(Facts& facts, const std::optional<album::AlbumCaptions>& captions) {
  if (!captions) {
    // Both keys stay in the JSON, as null and an empty list, but share one line of text.
    facts.Add("album_name", nullptr, "captions: none");
    facts.Add("captions", Json::array());
    return;
  }
  facts.Add("album_name", captions->albumName, "album name: " + captions->albumName);
  Json list = Json::array();
  // All captions form one fact, so the rows are joined into one text; each row brings the line end
  // before it.
  std::string lines = "captions:";
  for (std::size_t i = 0; i < captions->pictures.size(); ++i) {
    const album::PictureCaption& picture = captions->pictures[i];
    const std::string date = picture.date ? album::FormatCaptionDate(*picture.date) : std::string();
    // A missing date is null here and "(no date)" in the text; both forms number pictures from 1.
    list.push_back(
        {{"picture", i + 1}, {"file_name", picture.name}, {"date_taken", picture.date ? Json(date) : Json(nullptr)}});
    lines += album::FormatText("\n  %4ld  %-19s  %s", static_cast<long>(i + 1),
                               date.empty() ? "(no date)" : date.c_str(), picture.name.c_str());
  }
  facts.Add("captions", std::move(list), lines);
}

// -q leaves the answer to the exit status, as grep -q does; --json is asked for, so it stays.
void Print(const Facts& facts, const Options& options) {
  if (options.json)
    facts.PrintJson(stdout);
  else if (options.verbosity != Verbosity::Quiet)
    facts.PrintText(stdout);
}

}  // namespace

// One fact a line. The album is found through the viewer it carries: no viewer.bin is needed.
int RunInfo(const Options& options) {
  if (options.operands.size() != 1) return UsageError("info takes one file");
  const std::string& file = options.operands[0];
  if (ToldUnreadable(file)) return kExitFailure;

  // What info tells, in the order it tells it; a new fact is one more Add.
  const auto album = album::InspectAlbum(file);
  Facts facts;
  facts.Add("file", file);
  facts.Add("album", album.has_value(),
            album::ShownName(file) + (album ? ": an album with " + CountOf(album->pictureCount, "picture", "pictures") +
                                                  " for the viewer it carries"
                                            : ": not an album (no viewer with an album after it)"));
  facts.Add("pictures", album ? album->pictureCount : 0);
  // What is not an album still gets a report of three facts: file, album false and pictures 0.
  if (!album) {
    Print(facts, options);
    return kExitFailure;
  }
  const album::CartridgeHeader& header = album->header;
  facts.Add("header_valid", header.valid(), "header: " + HeaderText(header));
  facts.Add("title", header.title, "title: " + header.title);
  facts.Add("game_code", header.gameCode, "game code: " + header.gameCode);
  facts.Add("save_type", album->saveType, "save type: " + (album->saveType.empty() ? "none found" : album->saveType));
  facts.Add("viewer_bytes", album->viewerSize,
            "viewer: " + CountOf(static_cast<long>(album->viewerSize), "byte", "bytes") + ", album at " +
                std::to_string(album->magicOffset));
  facts.Add("album_offset", album->magicOffset);
  // Added only when header.ours() holds; for another header the key is absent, not false.
  if (header.ours())
    facts.Add("viewer_whole", !album->viewerFault,
              "viewer whole: " + (album->viewerFault ? "no, " + *album->viewerFault : std::string("yes")));
  facts.Add("album_bytes", album->albumLength,
            "album: " + CountOf(static_cast<long>(album->albumLength), "byte", "bytes"));
  std::string cutShort = "cut short: no";
  // Two cases count as cut short. Either the file ends before neededEnd(), as with 4000 bytes of
  // 5000, and both numbers are told, or it reaches that far and the trailer is reported missing.
  if (album->cutShort() && album->fileSize < album->neededEnd())
    cutShort = album::FormatText("cut short: yes, the file has %ld bytes of the %ld its %s%s need",
                                 static_cast<long>(album->fileSize), static_cast<long>(album->neededEnd()),
                                 CountOf(album->pictureCount, "picture", "pictures").c_str(),
                                 album->marked ? " and trailer" : "");
  else if (album->cutShort())
    cutShort = "cut short: yes, the trailer its builder wrote after it is missing";
  facts.Add("cut_short", album->cutShort(), cutShort);
  const TrailerWords damage = DescribeDamage(*album);
  facts.Add("damaged", damage.name, damage.text);
  // These facts describe what follows the album, so a file cut short leaves their keys out.
  if (!album->cutShort()) {
    const TrailerWords trailer = DescribeTrailer(album->trailer);
    facts.Add("trailer", trailer.name, std::string("trailer: ") + trailer.text);
    facts.Add("padding_bytes", album->paddingBytes,
              "padding: " + CountOf(static_cast<long>(album->paddingBytes), "byte", "bytes"));
    facts.Add(
        "other_bytes_after", album->otherBytesAfter,
        album->otherBytesAfter > 0 ? "other bytes after the album: " + std::to_string(album->otherBytesAfter) : "");
  }
  if (!album->cutShort()) AddCaptions(facts, album->captions);
  facts.Add("file_bytes", album->fileSize, "file: " + CountOf(static_cast<long>(album->fileSize), "byte", "bytes"));
  Json capacity = Json::array();
  std::string capacityLines;
  // Uses the offset at which this album starts, so the counts hold for the viewer it carries, not
  // for another one.
  for (int size = 0; size < album::kCartridgeSizeCount; ++size) {
    const long pictures = album::ComputeCapacity(size, static_cast<std::int32_t>(album->magicOffset));
    capacity.push_back({{"megabytes", album::CartridgeSizeBytes(size) / (1024 * 1024)}, {"pictures", pictures}});
    // No line end before the first row and none after the last, as PrintText adds the closing one
    // itself.
    capacityLines += album::FormatText("%s  %-13s %4ld %s", capacityLines.empty() ? "" : "\n",
                                       std::string(picturelist::CartridgeSizeText(size)).c_str(), pictures,
                                       pictures == 1 ? "picture" : "pictures");
  }
  facts.Add("capacity", std::move(capacity), capacityLines);
  Print(facts, options);
  // Being an album is not enough for success; sound() decides.
  return album->sound() ? kExitOk : kExitFailure;
}

}  // namespace cli

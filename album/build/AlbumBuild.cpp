/*
 * Builds an album in a temporary file and puts it in the destination's place only when every step
 * went well. BuildAlbum counts the pictures, writes the viewer and a header, then has
 * WriteAlbumBody stream each row's records while the thumbnails gather in memory, to be written
 * after the last record. FinishAlbum corrects the count, sums the bytes as they stand in the file
 * and adds trailer, mark, captions and padding. The steps share one BuildReport, whose outcome
 * decides whether the next one runs. A row that fails by itself is listed as left out, while a
 * lack of memory or open files ends the build.
 */
#include "album/build/AlbumBuild.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <new>
#include <system_error>

#include "album/base/ByteOrder.h"
#include "album/base/FreeImageBitmap.h"
#include "album/base/SystemErrors.h"
#include "album/base/TextFormat.h"
#include "album/build/PictureLookahead.h"
#include "album/convert/PictureConversion.h"
#include "album/decode/PictureReader.h"
#include "album/files/FileReplace.h"
#include "album/files/RegularFile.h"
#include "album/format/AlbumInspect.h"
#include "album/format/AlbumLayout.h"
#include "album/format/AlbumReader.h"
#include "album/format/AlbumTrailer.h"
#include "album/picture/DateTaken.h"
#include "album/programs/ReaderLocation.h"

namespace album {

namespace {

// With an error code given, a path that cannot be looked up counts as missing instead of throwing.
bool FileExists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// Empties the thumbnail slots from `from` on: they are written only as far as the album goes,
// and the strip of the last picture must hold zeros after it.
void ClearSlots(std::vector<std::uint8_t>& area, std::int32_t from, std::int32_t to) {
  // The rows of one slot lie kStripRowBytes apart, with other slots' pixels between them, so each
  // row is cleared by itself.
  for (std::int32_t slot = from; slot < to; ++slot)
    for (std::int32_t r = 0; r < kThumbHeight; ++r)
      std::fill_n(area.data() + ThumbnailSlotOffset(slot) + std::int64_t{kStripRowBytes} * r, kThumbRowBytes,
                  std::uint8_t{0});
}

// Copies an album's records to the output and its thumbnails into the area from slot
// nextSlot on. Gives the number of pictures copied (0 when nothing could be, with whyNot
// saying why; the output is then back where it was and the slots empty).
std::int32_t CopyAlbum(const std::filesystem::path& path, std::ostream& out, std::vector<std::uint8_t>& area,
                       std::int32_t nextSlot, std::int32_t total, const ViewerImage& viewer, BuildProgress& progress,
                       std::vector<char>& record, std::string& whyNot, std::vector<PictureCaption>* captions) {
  RegularFileOpening opening;
  const auto file = OpenRegularStream(path, &opening);
  if (!file) {
    whyNot = opening.notRegular ? "it is no longer a regular file" : "it can no longer be read";
    return 0;
  }
  std::istream& in = *file;
  // The album was looked at when the pictures were counted, but may have changed since, so it is
  // checked again before anything is copied.
  const auto info = ReadAlbumInfo(in, viewer);
  if (!info) {
    whyNot = "no longer an album for this viewer";
    return 0;
  }
  const std::int32_t n = info->pictureCount;
  // The area has slots for total pictures only. With a total of 10 and nextSlot at 8, an album of
  // 3 is refused, as 3 > 2. Nothing has been written yet, so there is nothing to take back.
  if (n > total - nextSlot) {
    whyNot = "it holds more pictures than were counted";
    return 0;
  }

  progress.SetStatusLine("Transfering Pictures");
  // Kept so that a failure further on can put the output back here, and the next row's records
  // overwrite those of this one.
  const auto recordsStart = out.tellp();
  for (std::int32_t d = 0; d < n; ++d) {
    // There is no seek before the first read: this relies on ReadAlbumInfo leaving the stream at
    // the first record.
    in.read(record.data(), kRecordSize);
    if (in.gcount() != kRecordSize) {
      // The file shrank since it was checked: take back what was copied of it.
      out.seekp(recordsStart);
      whyNot = "its file could not be read whole";
      return 0;
    }
    out.write(record.data(), kRecordSize);
  }

  progress.SetStatusLine("Transfering Thumbs");
  const std::int64_t base = info->thumbnailsOffset();
  for (std::int32_t d = 0; d < n; ++d) {
    // Picture d of the album lands in slot nextSlot + d, which may sit at another place in its
    // strip than in the source. That is why thumbnails are copied row by row and not as whole
    // strips.
    std::uint8_t* slot = area.data() + ThumbnailSlotOffset(nextSlot + d);
    for (std::int32_t r = 0; r < kThumbHeight; ++r) {
      in.seekg(base + ThumbnailSlotOffset(d) + std::int64_t{kStripRowBytes} * r);
      in.read(reinterpret_cast<char*>(slot + kStripRowBytes * r), kThumbRowBytes);
    }
  }
  // A stream that has failed stays failed through the later seeks and reads, so this one check
  // covers every row of every thumbnail.
  if (!in) {
    // Clear only this album's slots: their strips also hold the thumbnails placed before them.
    ClearSlots(area, nextSlot, nextSlot + n);
    out.seekp(recordsStart);
    whyNot = "its thumbnails could not be read";
    return 0;
  }
  // Its pictures keep their captions; an album built before captions gives them none.
  if (captions) {
    // Either way the list has to grow by n entries, or the captions of all later pictures would
    // belong to the wrong ones.
    const auto copied = ReadAlbumCaptions(in, info->magicOffset, n);
    if (copied)
      captions->insert(captions->end(), copied->pictures.begin(), copied->pictures.end());
    else
      captions->resize(captions->size() + static_cast<std::size_t>(n));
  }
  return n;
}

}  // namespace

// Gives the total the header first promises and the thumbnail area is sized by. It also stores
// each row's own count in the list, which WriteAlbumBody later uses for progress. Rows that are
// missing, or albums that cannot be read, add nothing and are not reported here: the body names
// them when it reaches them.
std::int32_t CountAlbumPictures(BuildList& list, const ViewerImage& viewer) {
  std::int64_t sum = 0;
  for (std::int32_t k = 0; k < list.RowCount(); ++k) {
    const BuildItem item = list.Row(k);
    if (!FileExists(item.path)) continue;
    if (item.IsAlbum()) {
      if (const auto info = ReadAlbumInfo(item.path, viewer)) {
        sum += info->pictureCount;
        list.SetPictureCount(k, info->pictureCount);
      }
    } else {
      sum += 1;
      list.SetPictureCount(k, 1);
    }
  }
  // The sum is kept in 64 bits and capped, so a huge list cannot wrap to a negative total and pass
  // the capacity check.
  return static_cast<std::int32_t>(std::min<std::int64_t>(sum, INT32_MAX));
}

// Expects out to stand right after the header. Records go straight to out, and thumbnails to
// memory, because their place in the file depends on how many records come before them. An early
// return leaves out half written, which does no harm as long as the caller does not publish it.
BodyResult WriteAlbumBody(std::ostream& out, std::int32_t total, BuildList& list, const ViewerImage& viewer,
                          BuildProgress& progress) {
  BodyResult result;
  std::vector<std::uint8_t> area;
  std::vector<char> record;
  try {
    // Sized for every counted picture and filled with zeros, so slots that are never used are
    // already blank.
    area.assign(static_cast<std::size_t>(ThumbnailAreaSize(total)), 0);
    record.resize(kRecordSize);
  } catch (const std::bad_alloc&) {
    result.outcome = BuildOutcome::OutOfMemory;
    return result;
  }
  // The number of records written so far, and so also the slot of the next thumbnail. A row left
  // out does not move it, which keeps the slots free of gaps.
  std::int32_t nextSlot = 0;
  PictureLookahead lookahead(list, progress, progress.ConversionThreads());
  // Null when no captions are wanted, which also saves reading the date of each picture.
  std::vector<PictureCaption>* captions = progress.CaptionsName() ? &result.captions : nullptr;

  for (std::int32_t k = 0; k < list.RowCount(); ++k) {
    // Asked once a row, before it starts, so a stop takes effect between rows.
    if (!progress.GoOn()) {
      result.outcome = BuildOutcome::Stopped;
      return result;
    }
    const BuildItem item = list.Row(k);
    try {
      progress.RowStarted(item.path.native(), item.IsAlbum() ? item.pictureCount : 0);
      if (item.IsAlbum()) {
        progress.SetTopLine(FormatText("Album : %s", item.path.c_str()));
        std::string whyNot;
        const std::int32_t copied =
            CopyAlbum(item.path, out, area, nextSlot, total, viewer, progress, record, whyNot, captions);
        // Zero copied with no reason given would be an album that holds no pictures, which is not
        // a failure.
        if (copied == 0 && !whyNot.empty()) {
          // The file is opened once more to learn why it failed. If memory or open files ran out,
          // the build ends, as the rows after it would likely fail too and the album would come
          // out short.
          if (std::string exhausted = ExhaustedOpening(item.path); !exhausted.empty()) {
            result.outcome = BuildOutcome::ResourceExhausted;
            result.detail = exhausted + " reading " + ShownName(item.path.native());
            return result;
          }
          result.leftOut.push_back({item.path, whyNot});
        }
        // An album whose trailer disagrees with its pictures was changed or damaged since it
        // was built: copied as it stands, and said so as a damaged picture is.
        if (copied > 0)
          if (const auto inspected = InspectAlbum(item.path);
              inspected && inspected->trailer == AlbumTrailerState::Damaged)
            result.damaged.push_back(
                {item.path, "damaged: its trailer does not agree with its pictures, copied as it stands"});
        nextSlot += copied;
      } else {
        progress.SetTopLine(FormatText("Picture (%04ld/%04ld) : %s", static_cast<long>(k),
                                       static_cast<long>(list.RowCount()), item.path.c_str()));
        progress.SetStatusLine("Loading");
        // The order of these tests matters: a row must exist and have a slot before its picture is
        // taken from the lookahead, and prepared is then in scope for all the branches below.
        if (!FileExists(item.path)) {
          result.leftOut.push_back({item.path, "the file is missing"});
        } else if (nextSlot >= total) {
          // A file missing at the count may have appeared since. With a total of 5 and nextSlot at
          // 5, slots 0 to 4 are taken and a thumbnail would land past the end of the area.
          result.leftOut.push_back({item.path, "it was not counted at the start of the build"});
        } else if (PreparedPicture prepared = lookahead.Take(k, item); !prepared.exhausted.empty()) {
          // Tested before loaded, or a picture that failed for want of memory would be listed as
          // left out, as if its file were at fault.
          result.outcome = BuildOutcome::ResourceExhausted;
          result.detail = prepared.exhausted + " reading " + ShownName(item.path.native());
          return result;
        } else if (!prepared.loaded) {
          result.leftOut.push_back({item.path, prepared.reason});
        } else if (!prepared.converted) {
          result.leftOut.push_back({item.path, "the picture could not be converted"});
        } else {
          if (!prepared.notes.empty()) progress.Note(item.path.native() + ": " + prepared.notes);
          if (!prepared.damage.empty()) result.damaged.push_back({item.path, prepared.damage});
          // Record, thumbnail, slot number and caption go forward together, as all four are
          // matched by position alone.
          out.write(reinterpret_cast<const char*>(prepared.converted->record.data()), kRecordSize);
          PlaceThumbnail(prepared.converted->thumbnail.get(), area.data(), nextSlot);
          nextSlot += 1;
          if (captions) captions->push_back({item.path.filename().string(), ReadDateTaken(item.path)});
        }
      }
    } catch (const std::bad_alloc&) {
      result.outcome = BuildOutcome::ResourceExhausted;
      // The table of exhausted resources has an entry for ENOMEM from any call, so the optional
      // holds a text here.
      result.detail = *ExhaustedResource(ENOMEM) + " reading " + ShownName(item.path.native());
      return result;
    }
    // Rows that were left out advance too, and an album advances by the count stored in the list,
    // not by the number copied.
    progress.Advance(item.IsAlbum() ? item.pictureCount : 1);
    progress.RowDone();
  }

  progress.SetTopLine("Closing Album");
  progress.SetStatusLine("Writing Thumbs");
  // Only the part of the area that the written pictures need: with 7 of 10 converted, the size is
  // that for 7.
  out.write(reinterpret_cast<const char*>(area.data()), static_cast<std::streamsize>(ThumbnailAreaSize(nextSlot)));
  result.written = nextSlot;
  return result;
}

void WarnOverCapacity(Prompter& prompter, std::int32_t capacity) {
  prompter.Warn("Too many \u00A8pictures",
                FormatText("Maximum Album Size of %ld Pictures", static_cast<long>(capacity)));
}

namespace {

// The build's steps, in order. Each tells the report how it went; the next runs only after
// one that went well.

// The viewer, then the header promising `total` pictures.
void WriteAlbumHeader(std::ostream& out, const ViewerImage& viewer, std::int32_t total) {
  // Starts as zeros, so the bytes besides the magic and the count are zero.
  std::array<std::uint8_t, kHeaderSize> header{};
  std::memcpy(header.data(), kMagic.data(), kMagic.size());
  // Offset 4 has to agree with kMagic.size(), where FinishAlbum seeks to correct the count. A
  // total of 300 is stored as 2C 01 00 00.
  WriteLittleEndian32(header.data() + 4, static_cast<std::uint32_t>(total));
  out.write(reinterpret_cast<const char*>(viewer.bytes.data()), static_cast<std::streamsize>(viewer.bytes.size()));
  out.write(reinterpret_cast<const char*>(header.data()), kHeaderSize);
}

void WritePictures(std::ostream& out, std::int32_t total, BuildList& list, const ViewerImage& viewer,
                   BuildProgress& progress, BuildReport& report, std::vector<PictureCaption>& captions) {
  BodyResult body = WriteAlbumBody(out, total, list, viewer, progress);
  captions = std::move(body.captions);
  report.written = body.written;
  report.leftOut = std::move(body.leftOut);
  report.damaged = std::move(body.damaged);
  report.outcome = body.outcome;
  if (!body.detail.empty()) report.detail = std::move(body.detail);
  // Only a body that went well can turn into this, so a build stopped before its first picture is
  // still told as stopped.
  if (report.ok() && body.written == 0) report.outcome = BuildOutcome::NothingConverted;
}

// The CRC-32 of the album's bytes as written, from its magic: what the viewer knows it by.
std::optional<std::uint32_t> AlbumCrc(ReplacementFile& file, std::int64_t magicOffset, std::int64_t albumLength) {
  // Read in pieces of 64 KiB, so that memory use does not grow with the album: 150000 bytes are
  // read as 65536, 65536 and 18928. Passing the running value back to crc32 gives the same sum as
  // one call over all the bytes.
  std::vector<std::uint8_t> chunk(std::size_t{1} << 16);
  uLong crc = crc32(0L, Z_NULL, 0);
  for (std::int64_t at = 0; at < albumLength;) {
    const auto size = static_cast<std::size_t>(std::min<std::int64_t>(albumLength - at, std::ssize(chunk)));
    if (!file.ReadBack(static_cast<std::uint64_t>(magicOffset + at), chunk.data(), size)) return std::nullopt;
    crc = crc32(crc, chunk.data(), static_cast<uInt>(size));
    at += static_cast<std::int64_t>(size);
  }
  return static_cast<std::uint32_t>(crc);
}

// The header tells the truth about what follows it when some rows gave no record, and records
// taken back after a short read leave no bytes past the album's end. Then come the trailer,
// summing words of the album as written, and the padding asked for.
void FinishAlbum(ReplacementFile& file, const ViewerImage& viewer, std::int32_t total, RomPadding padding,
                 const std::optional<AlbumCaptions>& captions, BuildReport& report) {
  const auto magicOffset = static_cast<std::int64_t>(viewer.bytes.size());
  // This has to come before the sums below, which cover the header and so the count in it.
  if (report.written != total) {
    std::array<std::uint8_t, 4> count{};
    WriteLittleEndian32(count.data(), static_cast<std::uint32_t>(report.written));
    file.stream().seekp(static_cast<std::streamoff>(magicOffset + static_cast<std::int64_t>(kMagic.size())));
    file.stream().write(reinterpret_cast<const char*>(count.data()), count.size());
  }
  const std::int64_t albumEnd = AlbumEnd(magicOffset, report.written);
  const auto fail = [&report](const std::string& detail) {
    report.outcome = BuildOutcome::WriteFailed;
    report.detail = detail;
  };
  if (const std::error_code ec = file.Truncate(static_cast<std::uint64_t>(albumEnd))) return fail(ec.message());

  std::int64_t romEnd = albumEnd;
  // The mark and the captions are both made from the trailer's sums, so an album with no room for
  // a trailer gets neither, and only padding may follow it.
  if (TrailerFits(albumEnd)) {
    const std::int64_t albumLength = albumEnd - magicOffset;
    // The sampler asks for offsets counted from the magic, and the viewer's length is added to
    // find them in the file.
    const auto sum = AlbumSampleSum(
        [&file, magicOffset](std::int64_t offset) -> std::optional<std::uint32_t> {
          std::array<std::uint8_t, 4> word{};
          if (!file.ReadBack(static_cast<std::uint64_t>(magicOffset + offset), word.data(), word.size()))
            return std::nullopt;
          return ReadLittleEndian32(word.data());
        },
        albumLength);
    const auto crc = AlbumCrc(file, magicOffset, albumLength);
    // Without both sums no trailer can be made, so a failed read ends the build instead of leaving
    // a trailer that does not match.
    if (!sum || !crc) return fail("the album could not be read back");
    const AlbumTrailerBytes trailer = MakeAlbumTrailer(report.written, *sum, *crc);
    file.stream().seekp(static_cast<std::streamoff>(albumEnd));
    file.stream().write(reinterpret_cast<const char*>(trailer.data()), static_cast<std::streamsize>(trailer.size()));
    romEnd += kAlbumTrailerSize;
    // The mark that a trailer follows, at the end of the viewer's padding where there is room
    // (our viewer always leaves it): no album from before has one.
    if (viewer.paddedSize - viewer.rawSize >= kAlbumMarkSize) {
      // The mark's bytes lie just before the magic, outside the range that was summed, so writing
      // it now leaves both sums true.
      const AlbumMarkBytes mark = MakeAlbumMark(report.written, *sum, *crc);
      file.stream().seekp(static_cast<std::streamoff>(magicOffset - kAlbumMarkSize));
      file.stream().write(reinterpret_cast<const char*>(mark.data()), static_cast<std::streamsize>(mark.size()));
    }
    // The captions after the trailer, where they too leave the album on the cartridge it fits.
    if (captions) {
      const std::vector<std::uint8_t> block = MakeCaptionBlock(*captions, *crc);
      // Captions that do not fit are dropped without a message; romEnd then stays at the trailer's
      // end, where the padding starts.
      if (BlockFits(romEnd, std::ssize(block))) {
        file.stream().seekp(static_cast<std::streamoff>(romEnd));
        file.stream().write(reinterpret_cast<const char*>(block.data()), std::ssize(block));
        romEnd += std::ssize(block);
      }
    }
  }
  const std::int64_t padded = PaddedRomSize(romEnd, padding);
  if (padded > romEnd) {
    file.stream().seekp(static_cast<std::streamoff>(romEnd));
    // At most 64 KiB is held in memory and written repeatedly: 100000 bytes of padding go out as
    // 65536 and 34464.
    const std::vector<char> fill(static_cast<std::size_t>(std::min<std::int64_t>(padded - romEnd, 1 << 16)),
                                 static_cast<char>(kPaddingByte));
    for (std::int64_t left = padded - romEnd; left > 0;) {
      const auto chunk = std::min<std::int64_t>(left, static_cast<std::int64_t>(fill.size()));
      file.stream().write(fill.data(), static_cast<std::streamsize>(chunk));
      left -= chunk;
    }
  }
  if (const std::error_code ec = file.Truncate(static_cast<std::uint64_t>(padded))) return fail(ec.message());
}

// The finished album takes the destination's place.
void PublishAlbum(ReplacementFile& file, BuildReport& report) {
  // The album is complete by now, so a failure here has its own outcome, apart from those of
  // writing it.
  if (const std::error_code ec = file.Commit()) {
    report.outcome = BuildOutcome::CopyFailed;
    report.detail = ec.message();
  }
}

}  // namespace

// The checks that need no output come first, so a build refused for its size or for want of the
// reader never touches the destination. Progress begins only after the last of these early
// returns, so each Begin is matched by the End at the bottom.
BuildReport BuildAlbum(const std::filesystem::path& destination, BuildList& list, const ViewerImage& viewer,
                       std::int32_t capacity, BuildProgress& progress, Prompter& prompter) {
  BuildReport report;
  const std::int32_t total = CountAlbumPictures(list, viewer);
  report.counted = total;
  if (total > capacity) {
    WarnOverCapacity(prompter, capacity);
    report.outcome = BuildOutcome::OverCapacity;
    return report;
  }

  // Without the reader no picture can be read: said once, before anything is made.
  for (std::int32_t k = 0; k < list.RowCount(); ++k) {
    // Only rows that are pictures need the reader; a list made of albums alone is built without
    // it.
    if (list.Row(k).IsAlbum() || PictureReaderAvailable()) continue;
    report.outcome = BuildOutcome::ReaderMissing;
    report.detail = ReaderMissingText();
    return report;
  }

  // Made before the first picture is converted, so an unwritable destination costs nothing.
  // Every way out of here that does not publish it removes it.
  ReplacementFile file;
  if (const std::error_code ec = file.Open(destination)) {
    report.outcome = BuildOutcome::TemporaryFileFailed;
    report.detail = destination.string() + ": " + ec.message();
    return report;
  }

  progress.Begin(total);
  try {
    WriteAlbumHeader(file.stream(), viewer, total);
    std::vector<PictureCaption> pictureCaptions;
    WritePictures(file.stream(), total, list, viewer, progress, report, pictureCaptions);
    std::optional<AlbumCaptions> captions;
    if (const auto name = progress.CaptionsName()) captions = AlbumCaptions{*name, std::move(pictureCaptions)};
    // FinishAlbum may change the outcome, so it is asked again before publishing: an album that
    // failed there must not replace the old one.
    if (report.ok()) FinishAlbum(file, viewer, total, progress.Padding(), captions, report);
    if (report.ok()) PublishAlbum(file, report);
  } catch (const std::bad_alloc&) {
    // Reached when memory runs out between the rows or in the finishing steps. WriteAlbumBody
    // handles a shortage within a row itself, since it can name the file.
    report.outcome = BuildOutcome::OutOfMemory;
  }
  // Runs after a successful commit as well, so Discard has to leave a published album alone.
  file.Discard();
  progress.End();
  return report;
}

// One sentence for a person, built from the outcome and, for some outcomes, the detail. The detail
// must therefore be set wherever an outcome that prints it is.
std::string DescribeBuild(const BuildReport& report) {
  switch (report.outcome) {
    case BuildOutcome::Written: {
      // One damaged picture out of 12 gives "Album written with 12 pictures, 1 of them damaged and
      // taken as far as it decodes".
      std::string text = FormatText("Album written with %ld picture%s", static_cast<long>(report.written),
                                    report.written == 1 ? "" : "s");
      if (!report.damaged.empty())
        text += FormatText(", %ld of them damaged and taken as far as %s", static_cast<long>(report.damaged.size()),
                           report.damaged.size() == 1 ? "it decodes" : "they decode");
      return text;
    }
    case BuildOutcome::OverCapacity:
      // Uses the number counted, as nothing has been written at that point.
      return FormatText("%ld pictures do not fit on the chosen cartridge", static_cast<long>(report.counted));
    case BuildOutcome::TemporaryFileFailed:
      return FormatText("Cannot write the album %s; nothing was converted", report.detail.c_str());
    case BuildOutcome::Stopped: return "The build was stopped; nothing was written";
    case BuildOutcome::OutOfMemory: return "Not enough memory for the album; nothing was written";
    case BuildOutcome::NothingConverted: return "Not one picture could be put in the album; nothing was written";
    case BuildOutcome::WriteFailed:
      return FormatText("Writing the album failed: %s; nothing was written", report.detail.c_str());
    case BuildOutcome::ResourceExhausted:
      return FormatText("The build ran out of resources: %s; nothing was written", report.detail.c_str());
    case BuildOutcome::ReaderMissing:
      return FormatText("Cannot read pictures: %s; nothing was written", report.detail.c_str());
    case BuildOutcome::CopyFailed:
      return FormatText("The album could not be saved: %s; the destination is unchanged", report.detail.c_str());
  }
  // The switch has no default, so a compiler can point out an outcome added without a text; such a
  // one would give an empty string.
  return {};
}

}  // namespace album

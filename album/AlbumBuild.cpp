/*
 * Builds an album file from the rows of a list. The pictures are counted first, then the viewer, a
 * header and the body go to a temporary file, which is copied over the destination only when all
 * of that went well. Records are written as the rows are walked, but thumbnails gather in one
 * memory area, because they belong after the last record. A shared slot number ties the two
 * together: it grows only when a record is kept, so picture n of the records is also thumbnail n.
 * Rows that fail are listed with a reason and the build goes on.
 */
#include "AlbumBuild.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <new>

#include "AlbumLayout.h"
#include "AlbumReader.h"
#include "ByteOrder.h"
#include "FileReplace.h"
#include "FreeImageBitmap.h"
#include "PictureConversion.h"
#include "PictureLookahead.h"
#include "TextFormat.h"

namespace album {

namespace {

// The error_code form does not throw: a path that cannot be queried counts as missing.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// Copies an album's records to the output and its thumbnails into the area from slot
// nextSlot on. Gives the number of pictures copied (0 when nothing could be).
std::int32_t CopyAlbum(const std::string& path, std::ostream& out, std::vector<std::uint8_t>& area,
                       std::int32_t nextSlot, std::int32_t total, const ViewerImage& viewer, BuildProgress& progress,
                       std::string& whyNot) {
  std::ifstream in(path, std::ios::binary);
  // Success leaves the stream at the first record, so the record loop below reads on without
  // seeking.
  const auto info = in ? ReadAlbumInfo(in, viewer) : std::nullopt;
  if (!info) {
    whyNot = "no longer an album for this viewer";
    return 0;
  }
  const std::int32_t n = info->pictureCount;
  // The area has slots for total pictures and no more. With total 10 and nextSlot 7, an album of 3
  // fits and one of 4 is refused. Subtracting, rather than adding n to nextSlot, cannot overflow
  // on a huge count.
  if (n > total - nextSlot) {
    whyNot = "it holds more pictures than were counted";
    return 0;
  }

  progress.SetStatusLine("Transfering Pictures");
  // Both failure paths below seek back here, so that the next row's records overwrite the ones
  // given up.
  const auto recordsStart = out.tellp();
  std::vector<char> record(kRecordSize);
  for (std::int32_t d = 0; d < n; ++d) {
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
  // A picture may land in another column of a strip than it had in its own album, so thumbnails
  // cannot be copied as one block. Each is moved row by row: kThumbRowBytes of pixels, with
  // kStripRowBytes from one row to the next on both sides.
  const std::int64_t base = info->thumbnailsOffset();
  for (std::int32_t d = 0; d < n; ++d) {
    std::uint8_t* slot = area.data() + ThumbnailSlotOffset(nextSlot + d);
    for (std::int32_t r = 0; r < kThumbHeight; ++r) {
      in.seekg(base + ThumbnailSlotOffset(d) + std::int64_t{kStripRowBytes} * r);
      in.read(reinterpret_cast<char*>(slot + kStripRowBytes * r), kThumbRowBytes);
    }
  }
  // One test after the loops is enough: once a read or seek fails, the stream stays failed and the
  // later reads do nothing.
  if (!in) {
    // Clear only this album's slots: their strips also hold the thumbnails placed before them.
    for (std::int32_t d = 0; d < n; ++d)
      for (std::int32_t r = 0; r < kThumbHeight; ++r)
        std::fill_n(area.data() + ThumbnailSlotOffset(nextSlot + d) + std::int64_t{kStripRowBytes} * r, kThumbRowBytes,
                    std::uint8_t{0});
    out.seekp(recordsStart);
    whyNot = "its thumbnails could not be read";
    return 0;
  }
  return n;
}

}  // namespace

// Also stores each readable row's count in the list, which WriteAlbumBody later uses to advance
// the progress bar. Missing files and unreadable albums add nothing and keep the count they had.
std::int32_t CountAlbumPictures(BuildList& list, const ViewerImage& viewer) {
  std::int64_t sum = 0;
  for (std::int32_t k = 0; k < list.RowCount(); ++k) {
    const BuildItem item = list.Row(k);
    if (!FileExists(item.path)) continue;
    if (item.format == kAlbumFormat) {
      if (const auto info = ReadAlbumInfo(item.path, viewer)) {
        sum += info->pictureCount;
        list.SetPictureCount(k, info->pictureCount);
      }
    } else {
      sum += 1;
      list.SetPictureCount(k, 1);
    }
  }
  // The sum is kept in 64 bits and capped here, so that a huge list cannot wrap to a negative
  // total and slip under the capacity check.
  return static_cast<std::int32_t>(std::min<std::int64_t>(sum, INT32_MAX));
}

// Expects the stream to stand right behind the header. The total must be the one counted
// beforehand, as it fixes the size of the thumbnail area; fewer pictures may be written, never
// more.
BodyResult WriteAlbumBody(std::ostream& out, std::int32_t total, BuildList& list, const ViewerImage& viewer,
                          BuildProgress& progress) {
  BodyResult result;
  std::vector<std::uint8_t> area;
  try {
    // Filled with zeros, so slots of the last strip that get no thumbnail are written as zeros.
    area.assign(static_cast<std::size_t>(ThumbnailAreaSize(total)), 0);
  } catch (const std::bad_alloc&) {
    result.outcome = BuildOutcome::OutOfMemory;
    return result;
  }
  std::int32_t nextSlot = 0;
  // Conversions may run ahead on other threads, but records are written by this loop alone, in row
  // order.
  PictureLookahead lookahead(list, progress, progress.ConversionThreads());

  for (std::int32_t k = 0; k < list.RowCount(); ++k) {
    if (!progress.GoOn()) {
      result.outcome = BuildOutcome::Stopped;
      return result;
    }
    const BuildItem item = list.Row(k);
    if (item.format == kAlbumFormat) {
      progress.SetTopLine(FormatText("Album : %s", item.path.c_str()));
      std::string whyNot;
      const std::int32_t copied = CopyAlbum(item.path, out, area, nextSlot, total, viewer, progress, whyNot);
      // An album of zero pictures also gives 0, but without a reason, and is not reported as left
      // out.
      if (copied == 0 && !whyNot.empty()) result.leftOut.push_back({item.path, whyNot});
      nextSlot += copied;
      // Moves on by the counted number even when the copy failed, since those pictures are part of
      // the bar's total.
      progress.Advance(item.pictureCount);
    } else {
      progress.SetTopLine(FormatText("Picture (%04ld/%04ld) : %s", static_cast<long>(k),
                                     static_cast<long>(list.RowCount()), item.path.c_str()));
      progress.SetStatusLine("Loading");
      if (!FileExists(item.path)) {
        result.leftOut.push_back({item.path, "the file is missing"});
      } else if (nextSlot >= total) {
        // A file that appeared after the count has no slot reserved. With a total of 5 the slots
        // are 0 to 4, so at nextSlot 5 a thumbnail would land outside the area.
        result.leftOut.push_back({item.path, "it was not counted at the start of the build"});
      } else if (PreparedPicture prepared = lookahead.Take(k, item); !prepared.loaded) {
        result.leftOut.push_back({item.path, "the picture could not be loaded"});
      } else if (!prepared.converted) {
        // The variable declared in the condition above stays in scope for this branch and the
        // next.
        result.leftOut.push_back({item.path, "the picture could not be converted"});
      } else {
        out.write(reinterpret_cast<const char*>(prepared.converted->record.data()), kRecordSize);
        PlaceThumbnail(prepared.converted->thumbnail.get(), area.data(), nextSlot);
        // Record and thumbnail are both in place before the slot is used up; the failing branches
        // leave the number for the next picture.
        nextSlot += 1;
      }
      progress.Advance(1);
    }
    progress.RowDone();
  }

  progress.SetTopLine("Closing Album");
  progress.SetStatusLine("Writing Thumbs");
  // Sized by the pictures kept, not by the total, so strips reserved for failed rows are not
  // written.
  out.write(reinterpret_cast<const char*>(area.data()), static_cast<std::streamsize>(ThumbnailAreaSize(nextSlot)));
  result.written = nextSlot;
  return result;
}

void WarnOverCapacity(Prompter& prompter, std::int32_t capacity) {
  prompter.Warn("Too many \u00A8pictures", FormatText("Maximum Album Size of %ld Pictures", static_cast<long>(capacity)));
}

// Until the final copy the destination is not written to, so a stopped or failed build leaves its
// old content. From the body on, each step runs only while the report is still ok, which keeps the
// first failure's outcome and detail.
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

  const std::filesystem::path temporary = kTemporaryAlbumName;
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  if (!out) {
    report.outcome = BuildOutcome::TemporaryFileFailed;
    report.detail = std::strerror(errno);
    return report;
  }

  progress.Begin(total);
  std::array<std::uint8_t, kHeaderSize> header{};
  std::memcpy(header.data(), kMagic.data(), kMagic.size());
  // The count is provisional: it holds if every counted picture gives a record, and is rewritten
  // below otherwise.
  WriteLittleEndian32(header.data() + 4, static_cast<std::uint32_t>(total));
  out.write(reinterpret_cast<const char*>(viewer.bytes.data()), static_cast<std::streamsize>(viewer.bytes.size()));
  out.write(reinterpret_cast<const char*>(header.data()), kHeaderSize);

  BodyResult body = WriteAlbumBody(out, total, list, viewer, progress);
  report.written = body.written;
  report.leftOut = std::move(body.leftOut);
  report.outcome = body.outcome;
  // Only a result that is ok so far is changed, so a stopped build that wrote nothing is still
  // reported as stopped.
  if (report.ok() && body.written == 0) report.outcome = BuildOutcome::NothingConverted;

  if (report.ok() && body.written != total) {
    // Some rows gave no record: the header tells the truth about what follows it.
    WriteLittleEndian32(header.data() + 4, static_cast<std::uint32_t>(body.written));
    // The header starts right after the viewer's bytes. If 12 pictures were counted and 10
    // written, the 12 there becomes 10; a reader would otherwise look for the thumbnails two
    // records too far on.
    out.seekp(static_cast<std::streamoff>(viewer.bytes.size()));
    out.write(reinterpret_cast<const char*>(header.data()), kHeaderSize);
  }
  // Brings out errors of writes still held in the stream's buffer. Closing is tested separately
  // below, as it can fail too.
  out.flush();
  if (report.ok() && !out) {
    report.outcome = BuildOutcome::WriteFailed;
    report.detail = std::strerror(errno);
  }
  // Must come before the length is checked and the file is copied, so that all bytes have left the
  // stream.
  out.close();
  if (report.ok() && !out) {
    report.outcome = BuildOutcome::WriteFailed;
    report.detail = std::strerror(errno);
  }

  std::error_code ec;
  if (report.ok()) {
    // Records taken back after a short read may have left bytes past the album's end.
    const auto length = static_cast<std::uintmax_t>(AlbumEnd(viewer.bytes.size(), body.written));
    // If the size cannot be read, file_size gives the largest value, which differs from the
    // length; the resize is then tried and its result replaces the error.
    if (std::filesystem::file_size(temporary, ec) != length) std::filesystem::resize_file(temporary, length, ec);
    if (ec) {
      report.outcome = BuildOutcome::WriteFailed;
      report.detail = ec.message();
    }
  }
  if (report.ok()) {
    if (const std::error_code copy = ReplaceFileWithCopy(temporary, destination)) {
      report.outcome = BuildOutcome::CopyFailed;
      report.detail = copy.message();
    }
  }
  // A destination chosen under the temporary file's own name now holds the album.
  if (!(report.ok() && std::filesystem::equivalent(temporary, destination, ec))) std::filesystem::remove(temporary, ec);
  // No path returns between Begin and here, so each Begin is matched by one End; the early returns
  // above come before Begin.
  progress.End();
  return report;
}

// The switch has no default, which lets a compiler warn when a new outcome lacks its text; the
// empty string at the end covers values outside the enumeration.
std::string DescribeBuild(const BuildReport& report) {
  switch (report.outcome) {
    case BuildOutcome::Written:
      return FormatText("Album written with %ld picture%s", static_cast<long>(report.written),
                        report.written == 1 ? "" : "s");
    case BuildOutcome::OverCapacity:
      return FormatText("%ld pictures do not fit on the chosen cartridge", static_cast<long>(report.counted));
    case BuildOutcome::TemporaryFileFailed:
      return FormatText("Could not create the temporary file %s: %s", kTemporaryAlbumName, report.detail.c_str());
    case BuildOutcome::Stopped:
      return "The build was stopped; nothing was written";
    case BuildOutcome::OutOfMemory:
      return "Not enough memory for the thumbnails; nothing was written";
    case BuildOutcome::NothingConverted:
      return "Not one picture could be put in the album; nothing was written";
    case BuildOutcome::WriteFailed:
      return FormatText("Writing the album failed: %s; nothing was written", report.detail.c_str());
    case BuildOutcome::CopyFailed:
      return FormatText("The album could not be saved: %s; the destination is unchanged", report.detail.c_str());
  }
  return {};
}

}  // namespace album

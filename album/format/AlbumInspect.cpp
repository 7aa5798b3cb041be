/*
 * Finds the album inside a file and reports on the viewer before it, the album's own state and the
 * bytes after it. The start is found by the album's magic or, failing that, by a mark where our
 * own viewer ends; the picture count then fixes the album's length, on which the later steps rest.
 * One stream serves them all, and a short read leaves it failed, so steps clear it and seek before
 * they read. A file with no album to be found gives nothing, while one cut short gives a partial
 * result.
 */
#include "album/format/AlbumInspect.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

#include "album/base/ByteOrder.h"
#include "album/files/RegularFile.h"
#include "album/format/AlbumLayout.h"
#include "album/format/AlbumReader.h"
#include "album/format/ViewerCheck.h"
#include "album/format/ViewerImage.h"

namespace album {

namespace {

// The strings loaders look for, word-aligned, each followed by three digits.
constexpr std::array<std::string_view, 6> kSaveTypePrefixes = {"EEPROM_V", "SRAM_F_V",   "SRAM_V",
                                                               "FLASH_V",  "FLASH512_V", "FLASH1M_V"};

// The first match in the area wins, and an empty string means none. No prefix is the beginning of
// another, so their order in the table does not matter.
std::string FindSaveType(const std::vector<std::uint8_t>& area) {
  for (std::size_t at = 0; at + 4 <= area.size(); at += 4) {
    for (const std::string_view prefix : kSaveTypePrefixes) {
      // "SRAM_V" is 6 bytes, so with its three digits a match ends 9 bytes on. The outer loop only
      // promises 4 bytes, hence the check against the area's end before comparing.
      const std::size_t end = at + prefix.size() + 3;
      if (end > area.size() || std::memcmp(area.data() + at, prefix.data(), prefix.size()) != 0) continue;
      const auto digit = [&area](std::size_t i) { return std::isdigit(area[i]) != 0; };
      if (digit(end - 3) && digit(end - 2) && digit(end - 1))
        return std::string(reinterpret_cast<const char*>(area.data() + at), end - at);
    }
  }
  return {};
}

// Where our viewer's padding ends, when the file starts with our viewer whose own trailer
// tells its length: an album's magic belongs there even when it is not there.
std::optional<std::int64_t> OwnViewerEnd(std::istream& in) {
  std::vector<std::uint8_t> start(std::size_t{1} << 20);
  in.clear();
  in.seekg(0);
  in.read(reinterpret_cast<char*>(start.data()), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  if (!ReadCartridgeHeader(start).ours()) return std::nullopt;
  // Tries each possible end in turn, the lowest first. Only the first MiB was read, so a trailer
  // that ends beyond it is not found.
  for (std::size_t end = kViewerTrailerSize; end <= start.size(); ++end)
    if (const auto length = ViewerTrailerLengthEndingAt(start, end)) return PaddedViewerSize(*length);
  return std::nullopt;
}

// The mark before an album whose magic is (or belongs) at magicOffset.
std::optional<AlbumMarkBytes> ReadMark(std::istream& in, std::int64_t magicOffset) {
  // The mark ends exactly where the magic starts; a smaller offset has no room for one and would
  // seek before the file's start.
  if (magicOffset < kAlbumMarkSize) return std::nullopt;
  AlbumMarkBytes mark{};
  in.clear();
  in.seekg(magicOffset - kAlbumMarkSize);
  in.read(reinterpret_cast<char*>(mark.data()), static_cast<std::streamsize>(mark.size()));
  if (in.gcount() != static_cast<std::streamsize>(mark.size()) || !IsMark(mark.data())) return std::nullopt;
  return mark;
}

}  // namespace

std::optional<AlbumInspection> InspectAlbum(const std::filesystem::path& file) {
  const auto opened = OpenRegularStream(file);
  if (!opened) return std::nullopt;
  std::istream& in = *opened;
  AlbumInspection inspection;
  std::optional<AlbumMarkBytes> mark;
  std::array<std::uint8_t, kHeaderSize> albumHeader{};
  if (LocateCarriedAlbum(in)) {
    // The offset is taken from where the search left the stream, so nothing may read or seek in
    // between.
    inspection.magicOffset = static_cast<std::int64_t>(in.tellg());
    mark = ReadMark(in, inspection.magicOffset);
  } else if (const auto viewerEnd = OwnViewerEnd(in)) {
    // No magic, but a mark: the album was damaged there, or the copy stopped before it.
    mark = ReadMark(in, *viewerEnd);
    if (!mark) return std::nullopt;
    inspection.magicOffset = *viewerEnd;
  } else {
    return std::nullopt;
  }
  in.clear();
  in.seekg(inspection.magicOffset);
  in.read(reinterpret_cast<char*>(albumHeader.data()), kHeaderSize);
  const bool headerRead = in.gcount() == kHeaderSize;
  inspection.marked = mark.has_value();
  if (mark) {
    inspection.verdict = headerRead ? JudgeMarkedStart(mark->data(), albumHeader.data()) : MARKED_CUT_SHORT;
    // The mark's count is preferred because the album's header may be damaged or missing.
    inspection.pictureCount = static_cast<std::int32_t>(ReadLittleEndian32(mark->data() + MARK_AT_COUNT));
  } else {
    // An unread header gives -1, which is refused below together with counts too large for a
    // signed 32-bit number.
    inspection.pictureCount = headerRead ? static_cast<std::int32_t>(ReadLittleEndian32(albumHeader.data() + 4)) : -1;
  }
  if (inspection.pictureCount < 0) return std::nullopt;
  // Must come before the length is worked out and memory is set aside from these values.
  if (!FitsLargestCartridge(inspection.magicOffset, inspection.pictureCount)) return std::nullopt;
  inspection.albumLength = AlbumEnd(0, inspection.pictureCount);
  in.clear();
  in.seekg(0, std::ios::end);
  inspection.fileSize = static_cast<std::int64_t>(in.tellg());

  // The carried viewer: the bytes before the album, its padding of zeros (and the mark) dropped.
  std::vector<std::uint8_t> area(static_cast<std::size_t>(std::min(inspection.magicOffset, inspection.fileSize)));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(area.data()), static_cast<std::streamsize>(area.size()));
  // The area is no longer than the file, so a short read here is a read failure, not a cut copy.
  if (in.gcount() != static_cast<std::streamsize>(area.size())) return std::nullopt;
  inspection.header = ReadCartridgeHeader(area);
  const auto padding = mark ? area.rbegin() + kAlbumMarkSize : area.rbegin();
  // Searches backwards, so the distance to the front is the size: a last nonzero byte at index 899
  // gives 900, and an area of zeros gives 0. Zeros that end the viewer itself are dropped as well.
  // Skipping the mark stays in range, since one was read only where the area has room for it.
  const auto lastByte = std::find_if(padding, area.rend(), [](std::uint8_t b) { return b != 0; });
  inspection.viewerSize = static_cast<std::int64_t>(area.rend() - lastByte);
  if (inspection.header.ours())
    inspection.viewerFault = WhyOwnViewerNotWhole(
        std::span<const std::uint8_t>(area.data(), static_cast<std::size_t>(inspection.viewerSize)));
  inspection.saveType = FindSaveType(area);
  // Cut short before its end: nothing after it to judge. A damaged start leaves the rest to be
  // looked at as laid out by the mark.
  if (inspection.verdict == MARKED_CUT_SHORT || inspection.fileSize < inspection.albumEnd()) {
    if (inspection.marked) inspection.verdict = MARKED_CUT_SHORT;
    // The fields for the trailer, the captions and the bytes after the album keep their initial
    // values.
    return inspection;
  }

  // Offsets count from the album's magic, not the file's start. A word not there in full gives
  // nothing, and the clear keeps one failed read from spoiling the next.
  const AlbumWordReader wordAt = [&in, &inspection](std::int64_t offset) -> std::optional<std::uint32_t> {
    std::array<std::uint8_t, 4> word{};
    in.clear();
    in.seekg(inspection.magicOffset + offset);
    in.read(reinterpret_cast<char*>(word.data()), word.size());
    if (in.gcount() != static_cast<std::streamsize>(word.size())) return std::nullopt;
    return ReadLittleEndian32(word.data());
  };
  std::array<std::uint8_t, kAlbumTrailerSize> trailer{};
  in.clear();
  in.seekg(inspection.albumEnd());
  in.read(reinterpret_cast<char*>(trailer.data()), trailer.size());
  const auto trailerRead = static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0));
  inspection.trailer =
      CheckAlbumTrailer(wordAt, inspection.albumLength, inspection.pictureCount, trailer.data(), trailerRead);
  if (!mark) {
    // Without a mark, the end counts as erased only if each sampled word up to the last thumbnail
    // row's end is all ones. An unreadable word compares unequal and so counts as not erased; an
    // album of no pictures starts false and reads nothing.
    inspection.endErased = inspection.pictureCount > 0;
    const std::int64_t lastWords = LastThumbnailRowEnd(static_cast<std::uint32_t>(inspection.pictureCount));
    for (std::int64_t at = lastWords - 4 * kLastWordsSampled; at < lastWords; at += 4)
      inspection.endErased = inspection.endErased && wordAt(at) == 0xFFFFFFFFu;
  } else if (inspection.verdict == MARKED_WHOLE) {
    const auto sum = AlbumSampleSum(wordAt, inspection.albumLength);
    // If the sum could not be worked out, the complement of the recorded one is passed: for
    // 0x00000001 that is 0xFFFFFFFE. It can never equal the recorded sum, so a failed read is not
    // taken for a match.
    inspection.verdict = JudgeMarkedEnd(mark->data(), trailer.data(), static_cast<std::uint32_t>(trailerRead),
                                        sum.value_or(~ReadLittleEndian32(mark->data() + MARK_AT_SAMPLE_SUM)));
  }

  // What follows: padding, or something else.
  std::int64_t after = inspection.albumEnd();
  // The length the trailer states counts only when larger than the trailer's fixed size, so a zero
  // there still steps past the trailer.
  if (inspection.trailer != AlbumTrailerState::Missing)
    after += std::max<std::int64_t>(ReadLittleEndian16(trailer.data() + 6), kAlbumTrailerSize);
  if (inspection.trailer == AlbumTrailerState::Whole) {
    inspection.captions = ReadAlbumCaptions(in, inspection.magicOffset, inspection.pictureCount);
    if (inspection.captions) after += inspection.captions->blockBytes;
  }
  // The lengths added above come from the file's contents and may reach past its end; then nothing
  // is left to count.
  after = std::min(after, inspection.fileSize);
  in.clear();
  in.seekg(after);
  std::array<char, 1 << 16> chunk{};
  // The last read usually comes back short and fails the stream, but its bytes are still counted
  // before the loop ends: 70000 bytes are taken as 65536 and then 4464.
  while (in) {
    in.read(chunk.data(), chunk.size());
    const std::streamsize got = in.gcount();
    for (std::streamsize i = 0; i < got; ++i)
      ++(static_cast<std::uint8_t>(chunk[static_cast<std::size_t>(i)]) == kPaddingByte ? inspection.paddingBytes
                                                                                       : inspection.otherBytesAfter);
  }
  return inspection;
}

}  // namespace album

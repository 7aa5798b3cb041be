/*
 * Examines a file that carries an album without being given the viewer it was built with. It finds
 * the album, then works outward: the bytes before it are read as the viewer, and those behind it
 * as a trailer, padding or something else. A file with no usable album gives nothing, while one
 * that is cut short gives a report filled only as far as the viewer's part.
 */
#include "AlbumInspect.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

#include "AlbumLayout.h"
#include "AlbumReader.h"
#include "ByteOrder.h"
#include "RegularFile.h"
#include "ViewerCheck.h"

namespace album {

namespace {

// The strings loaders look for, word-aligned, each followed by three digits.
constexpr std::array<std::string_view, 6> kSaveTypePrefixes = {"EEPROM_V", "SRAM_F_V",   "SRAM_V",
                                                               "FLASH_V",  "FLASH512_V", "FLASH1M_V"};

// Tries every fourth byte and gives the first match by address, digits included. For the six
// letters of "SRAM_V" at 0, end is 9 and the digits must be at 6, 7 and 8. Without a match the
// result is empty.
std::string FindSaveType(const std::vector<std::uint8_t>& area) {
  for (std::size_t at = 0; at + 4 <= area.size(); at += 4) {
    for (const std::string_view prefix : kSaveTypePrefixes) {
      const std::size_t end = at + prefix.size() + 3;
      // The length test comes first, so the comparison and the digit tests stay inside the area.
      if (end > area.size() || std::memcmp(area.data() + at, prefix.data(), prefix.size()) != 0) continue;
      const auto digit = [&area](std::size_t i) { return std::isdigit(area[i]) != 0; };
      if (digit(end - 3) && digit(end - 2) && digit(end - 1))
        return std::string(reinterpret_cast<const char*>(area.data() + at), end - at);
    }
  }
  return {};
}

}  // namespace

std::optional<AlbumInspection> InspectAlbum(const std::filesystem::path& file) {
  const auto opened = OpenRegularStream(file);
  if (!opened) return std::nullopt;
  std::istream& in = *opened;
  if (!LocateCarriedAlbum(in)) return std::nullopt;
  AlbumInspection inspection;
  // Has to be taken before the count is read, which moves the stream on.
  inspection.magicOffset = static_cast<std::int64_t>(in.tellg());
  inspection.pictureCount = ReadAlbumCount(in);
  if (inspection.pictureCount < 0) return std::nullopt;
  // Bounds the offset and the count before the offset is used as a buffer size below.
  if (!FitsLargestCartridge(inspection.magicOffset, inspection.pictureCount)) return std::nullopt;
  // With the magic taken to be at 0, the end of the album equals its length.
  inspection.albumLength = AlbumEnd(0, inspection.pictureCount);
  in.clear();
  in.seekg(0, std::ios::end);
  inspection.fileSize = static_cast<std::int64_t>(in.tellg());

  // The carried viewer: the bytes before the album, its padding of zeros dropped.
  std::vector<std::uint8_t> area(static_cast<std::size_t>(inspection.magicOffset));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(area.data()), static_cast<std::streamsize>(area.size()));
  if (in.gcount() != static_cast<std::streamsize>(area.size())) return std::nullopt;
  inspection.header = ReadCartridgeHeader(area);
  // Searches backwards for the last byte that is not zero. If that is index 899 of 1024, the
  // viewer size is 900; an area of zeros alone gives 0.
  const auto lastByte = std::find_if(area.rbegin(), area.rend(), [](std::uint8_t b) { return b != 0; });
  inspection.viewerSize = static_cast<std::int64_t>(area.rend() - lastByte);
  if (inspection.header.ours())
    inspection.viewerFault = WhyOwnViewerNotWhole(
        std::span<const std::uint8_t>(area.data(), static_cast<std::size_t>(inspection.viewerSize)));
  inspection.saveType = FindSaveType(area);
  if (inspection.cutShort()) return inspection;

  // Offsets count from the magic, not from the file's start. The stream is cleared on each call
  // because an earlier read may have run into the end of the file, and seeking would then fail.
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
  // A file may end inside the trailer. The bytes not read stay zero, and the check is told how
  // many are real.
  const auto trailerRead = static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0));
  inspection.trailer =
      CheckAlbumTrailer(wordAt, inspection.albumLength, inspection.pictureCount, trailer.data(), trailerRead);

  // What follows: padding, or something else.
  std::int64_t after = inspection.albumEnd();
  // A trailer states its own length in bytes 6 and 7, but is taken to be at least
  // kAlbumTrailerSize long. When it is missing, counting starts right at the album's end.
  if (inspection.trailer != AlbumTrailerState::Missing)
    after += std::max<std::int64_t>(ReadLittleEndian16(trailer.data() + 6), kAlbumTrailerSize);
  // A stated length may reach past the file; counting then starts at the end and finds nothing.
  after = std::min(after, inspection.fileSize);
  in.clear();
  in.seekg(after);
  std::array<char, 1 << 16> chunk{};
  while (in) {
    in.read(chunk.data(), chunk.size());
    // The last read usually comes back short and fails the stream, yet its bytes still count: the
    // loop tests the stream only after they are tallied.
    const std::streamsize got = in.gcount();
    for (std::streamsize i = 0; i < got; ++i)
      ++(static_cast<std::uint8_t>(chunk[static_cast<std::size_t>(i)]) == kPaddingByte ? inspection.paddingBytes
                                                                                       : inspection.otherBytesAfter);
  }
  return inspection;
}

}  // namespace album

// How an album file ends, written out from the agreed layout alone (not from the builder's
// code, nor from the layout's header the builder and the viewer share: only their byte order's),
// so that the viewer's checks are held against an independent writer: the trailer our builder writes after the last
// thumbnail strip with the mark before the album that says it follows, an album from before
// there were either, and copies cut short.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/LittleEndian.h"

namespace viewer_test {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kTrailerBytes = 32;
constexpr std::uint32_t kTrailerVersion = 2;
constexpr std::size_t kSampleStep = 4096;
constexpr std::size_t kEndSampleWords = 16;
constexpr std::size_t kMarkBytes = 20;  // the last bytes of the viewer's padding

inline std::uint32_t Get32(const Bytes& bytes, std::size_t at) { return ReadLittleEndian32(bytes.data() + at); }

inline void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) { WriteLittleEndian32(bytes.data() + at, value); }

inline std::uint32_t RotatingSum(std::uint32_t sum, std::uint32_t word) { return ((sum << 5) | (sum >> 27)) + word; }

// Bytes from the album's magic (at albumOffset) to where its trailer belongs, by its count.
inline std::size_t AlbumLength(const Bytes& rom, std::size_t albumOffset) {
  const std::size_t count = Get32(rom, albumOffset + 4);
  return 8 + 38912 * count + 17760 * ((count + 3) / 4);
}

// The words at every 4 KiB from the magic, then the album's last 16 words.
inline std::uint32_t SampleSum(const Bytes& rom, std::size_t albumOffset) {
  const std::size_t length = AlbumLength(rom, albumOffset);
  std::uint32_t sum = 0;
  for (std::size_t at = 0; at < length; at += kSampleStep) sum = RotatingSum(sum, Get32(rom, albumOffset + at));
  for (std::size_t at = length < 4 * kEndSampleWords ? 0 : length - 4 * kEndSampleWords; at < length; at += 4)
    sum = RotatingSum(sum, Get32(rom, albumOffset + at));
  return sum;
}

inline std::uint32_t AlbumCrc(const Bytes& rom, std::size_t albumOffset) {
  return static_cast<std::uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), rom.data() + albumOffset, static_cast<uInt>(AlbumLength(rom, albumOffset))));
}

// The file cut where the album ends, its mark gone: an album as written before there were
// trailers (or by another builder).
inline Bytes WithoutTrailer(Bytes rom, std::size_t albumOffset) {
  rom.resize(albumOffset + AlbumLength(rom, albumOffset));
  std::fill(rom.begin() + static_cast<std::ptrdiff_t>(albumOffset - kMarkBytes),
            rom.begin() + static_cast<std::ptrdiff_t>(albumOffset), 0);
  return rom;
}

// The album with the trailer our builder writes, the mark before it, and nothing after it.
inline Bytes WithTrailer(const Bytes& original, std::size_t albumOffset) {
  Bytes rom = WithoutTrailer(original, albumOffset);
  const std::size_t at = rom.size();
  const std::uint32_t count = Get32(rom, albumOffset + 4), sample = SampleSum(rom, albumOffset),
                      crc = AlbumCrc(rom, albumOffset);
  rom.resize(at + kTrailerBytes, 0);
  Put32(rom, at, 0x546B765Au);  // "ZvkT"
  rom[at + 4] = kTrailerVersion;
  rom[at + 6] = kTrailerBytes;
  Put32(rom, at + 8, static_cast<std::uint32_t>(AlbumLength(rom, albumOffset)));
  Put32(rom, at + 12, count);
  Put32(rom, at + 16, sample);
  Put32(rom, at + 24, crc);
  std::uint32_t sum = 0;
  for (std::size_t word = 0; word < 5; ++word) sum = RotatingSum(sum, Get32(rom, at + 4 * word));
  Put32(rom, at + 20, RotatingSum(sum, crc));
  // "ZvkM", the count, the sample sum, the CRC, and the sum of those four words.
  const std::size_t mark = albumOffset - kMarkBytes;
  Put32(rom, mark, 0x4D6B765Au);
  Put32(rom, mark + 4, count);
  Put32(rom, mark + 8, sample);
  Put32(rom, mark + 12, crc);
  sum = 0;
  for (std::size_t word = 0; word < 4; ++word) sum = RotatingSum(sum, Get32(rom, mark + 4 * word));
  Put32(rom, mark + 16, sum);
  return rom;
}

}  // namespace viewer_test

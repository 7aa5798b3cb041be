// How an album file ends, written out from the agreed trailer layout alone (not from the
// builder's code), so that the viewer's checks are held against an independent writer: the
// trailer our builder writes after the last thumbnail strip, an album from before there were
// trailers, and copies cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace viewer_test {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kTrailerBytes = 32;
constexpr std::uint32_t kTrailerVersion = 1;
constexpr std::size_t kSampleStep = 4096;
constexpr std::size_t kEndSampleWords = 16;

inline std::uint32_t Get32(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

inline void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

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

// The file cut where the album ends: an album as written before there were trailers.
inline Bytes WithoutTrailer(Bytes rom, std::size_t albumOffset) {
  rom.resize(albumOffset + AlbumLength(rom, albumOffset));
  return rom;
}

// The album with the trailer our builder writes, and nothing after it.
inline Bytes WithTrailer(const Bytes& original, std::size_t albumOffset) {
  Bytes rom = WithoutTrailer(original, albumOffset);
  const std::size_t at = rom.size();
  rom.resize(at + kTrailerBytes, 0);
  Put32(rom, at, 0x546B765Au);  // "ZvkT"
  rom[at + 4] = kTrailerVersion;
  rom[at + 6] = kTrailerBytes;
  Put32(rom, at + 8, static_cast<std::uint32_t>(AlbumLength(rom, albumOffset)));
  Put32(rom, at + 12, Get32(rom, albumOffset + 4));
  Put32(rom, at + 16, SampleSum(rom, albumOffset));
  std::uint32_t sum = 0;
  for (std::size_t word = 0; word < 5; ++word) sum = RotatingSum(sum, Get32(rom, at + 4 * word));
  Put32(rom, at + 20, sum);
  return rom;
}

}  // namespace viewer_test

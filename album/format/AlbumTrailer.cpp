/*
 * Builds an album's trailer and mark, and checks a trailer against the album it follows. The
 * checker recomputes the sample sum through the caller's word reader, so builder and checker must
 * sample the same words in the same order. A separate test tells whether a block still fits behind
 * the ROM.
 */
#include "album/format/AlbumTrailer.h"

#include <cstring>

#include "album/base/ByteOrder.h"
#include "album/format/AlbumLayout.h"

namespace album {

std::optional<std::uint32_t> AlbumSampleSum(const AlbumWordReader& wordAt, std::int64_t albumLength) {
  std::uint32_t sum = 0;
  for (std::int64_t offset = 0; offset < albumLength; offset += kSampleStep) {
    const auto word = wordAt(offset);
    if (!word) return std::nullopt;
    sum = AlbumRotatingSum(sum, *word);
  }
  // Words already taken by the stepping loop are summed again if they fall in this tail. An 8-byte
  // album without pictures starts at offset -56, skips the negative offsets, then adds words 0 and
  // 4, so word 0 counts twice.
  for (std::int64_t offset = albumLength - 4 * kLastWordsSampled; offset < albumLength; offset += 4) {
    if (offset < 0) continue;
    const auto word = wordAt(offset);
    if (!word) return std::nullopt;
    sum = AlbumRotatingSum(sum, *word);
  }
  return sum;
}

AlbumTrailerBytes MakeAlbumTrailer(std::int32_t pictureCount, std::uint32_t sampleSum, std::uint32_t albumCrc) {
  AlbumTrailerBytes trailer{};
  MakeTrailer(trailer.data(), static_cast<std::uint32_t>(pictureCount), sampleSum, albumCrc);
  return trailer;
}

AlbumMarkBytes MakeAlbumMark(std::int32_t pictureCount, std::uint32_t sampleSum, std::uint32_t albumCrc) {
  AlbumMarkBytes mark{};
  MakeMark(mark.data(), static_cast<std::uint32_t>(pictureCount), sampleSum, albumCrc);
  return mark;
}

AlbumTrailerState CheckAlbumTrailer(const AlbumWordReader& wordAt, std::int64_t albumLength, std::int32_t pictureCount,
                                    const std::uint8_t* trailerBytes, std::size_t trailerSize) {
  if (trailerSize < sizeof kTrailerMagic || std::memcmp(trailerBytes, kTrailerMagic, sizeof kTrailerMagic) != 0)
    return AlbumTrailerState::Missing;
  // The fields of version 1 are there in every later version too.
  if (trailerSize < kAlbumTrailerSize) return AlbumTrailerState::Damaged;
  // The stored fields are compared before any sampling, so a mismatch costs no album reads. The
  // CRC is not recomputed here: Whole speaks for the sampled words only.
  if (TrailerOwnSum(trailerBytes) != ReadLittleEndian32(trailerBytes + TRAILER_AT_OWN_SUM) ||
      ReadLittleEndian32(trailerBytes + TRAILER_AT_LENGTH) != albumLength ||
      ReadLittleEndian32(trailerBytes + TRAILER_AT_COUNT) != static_cast<std::uint32_t>(pictureCount))
    return AlbumTrailerState::Damaged;
  const auto sum = AlbumSampleSum(wordAt, albumLength);
  if (!sum || *sum != ReadLittleEndian32(trailerBytes + TRAILER_AT_SAMPLE_SUM)) return AlbumTrailerState::Damaged;
  return AlbumTrailerState::Whole;
}

bool TrailerFits(std::int64_t romEnd) { return BlockFits(romEnd, kAlbumTrailerSize); }

bool BlockFits(std::int64_t romEnd, std::int64_t bytes) {
  // Only a size the ROM fits now can be crossed; sizes it has already outgrown are passed over.
  // Filling a cartridge exactly is allowed: at 2097148 bytes a 4-byte block fits, a 5-byte one
  // does not.
  for (int size = 0; size < kCartridgeSizeCount; ++size) {
    const std::int64_t cartridge = CartridgeSizeBytes(size);
    if (romEnd <= cartridge && romEnd + bytes > cartridge) return false;
  }
  return true;
}

}  // namespace album

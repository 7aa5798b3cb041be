/*
 * Builds an album's trailer and later tests the album against it. Both directions use the same
 * rolling sum twice: over words sampled from the album, and over the trailer's own first five
 * words. The result of AlbumSampleSum goes into MakeAlbumTrailer as a field; CheckAlbumTrailer
 * samples again through its reader and compares.
 */
#include "AlbumTrailer.h"

#include <cstring>

#include "AlbumLayout.h"
#include "ByteOrder.h"

namespace album {

std::optional<std::uint32_t> AlbumSampleSum(const AlbumWordReader& wordAt, std::int64_t albumLength) {
  std::uint32_t sum = 0;
  for (std::int64_t offset = 0; offset < albumLength; offset += kSampleStep) {
    const auto word = wordAt(offset);
    if (!word) return std::nullopt;
    sum = RotatingSum(sum, *word);
  }
  // A length of 5000 samples 0 and 4096 above, then 4936 to 4996 here. An album under 64 bytes
  // makes this start below zero, and those offsets are skipped.
  for (std::int64_t offset = albumLength - 4 * kLastWordsSampled; offset < albumLength; offset += 4) {
    if (offset < 0) continue;
    const auto word = wordAt(offset);
    if (!word) return std::nullopt;
    sum = RotatingSum(sum, *word);
  }
  return sum;
}

AlbumTrailerBytes MakeAlbumTrailer(std::uint32_t albumLength, std::int32_t pictureCount, std::uint32_t sampleSum) {
  AlbumTrailerBytes trailer{};
  std::memcpy(trailer.data(), kAlbumTrailerMagic.data(), kAlbumTrailerMagic.size());
  WriteLittleEndian16(trailer.data() + 4, kAlbumTrailerVersion);
  WriteLittleEndian16(trailer.data() + 6, kAlbumTrailerSize);
  WriteLittleEndian32(trailer.data() + 8, albumLength);
  WriteLittleEndian32(trailer.data() + 12, static_cast<std::uint32_t>(pictureCount));
  WriteLittleEndian32(trailer.data() + 16, sampleSum);
  // The own sum covers bytes 0..19, so it must come after those fields are written; bytes 24..31
  // stay zero.
  std::uint32_t own = 0;
  for (int i = 0; i < 5; ++i) own = RotatingSum(own, ReadLittleEndian32(trailer.data() + 4 * i));
  WriteLittleEndian32(trailer.data() + 20, own);
  return trailer;
}

AlbumTrailerState CheckAlbumTrailer(const AlbumWordReader& wordAt, std::int64_t albumLength, std::int32_t pictureCount,
                                    const std::uint8_t* trailerBytes, std::size_t trailerSize) {
  if (trailerSize < kAlbumTrailerMagic.size() ||
      std::memcmp(trailerBytes, kAlbumTrailerMagic.data(), kAlbumTrailerMagic.size()) != 0)
    return AlbumTrailerState::Missing;
  // The fields of version 1 are there in every later version too.
  if (trailerSize < kAlbumTrailerSize) return AlbumTrailerState::Damaged;
  std::uint32_t own = 0;
  for (int i = 0; i < 5; ++i) own = RotatingSum(own, ReadLittleEndian32(trailerBytes + 4 * i));
  if (own != ReadLittleEndian32(trailerBytes + 20) || ReadLittleEndian32(trailerBytes + 8) != albumLength ||
      ReadLittleEndian32(trailerBytes + 12) != static_cast<std::uint32_t>(pictureCount))
    return AlbumTrailerState::Damaged;
  // Sampling reads across the album, so it waits until the trailer itself has proved consistent.
  const auto sum = AlbumSampleSum(wordAt, albumLength);
  if (!sum || *sum != ReadLittleEndian32(trailerBytes + 16)) return AlbumTrailerState::Damaged;
  return AlbumTrailerState::Whole;
}

bool TrailerFits(std::int64_t romEnd) {
  for (int size = 0; size < kCartridgeSizeCount; ++size) {
    const std::int64_t cartridge = CartridgeSizeBytes(size);
    // With a cartridge of C bytes, an end at C - 32 still fits, while C - 31 up to C do not.
    if (romEnd <= cartridge && romEnd + kAlbumTrailerSize > cartridge) return false;
  }
  return true;
}

}  // namespace album

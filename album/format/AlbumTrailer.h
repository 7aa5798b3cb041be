// The trailer a build writes right after the last thumbnail strip: a marker, the album's
// length and picture count, a sum over words sampled across the album and the CRC-32 of all of
// it, so the viewer can tell an album cut short (a failed copy) from a whole one quickly, and
// know a changed album. The mark before the album says a trailer follows. Both are laid out in
// formats/AlbumFormat.h, which the viewer reads too. Readers of albums skip them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "formats/AlbumFormat.h"

namespace album {

inline constexpr std::uint16_t kAlbumTrailerVersion = TRAILER_VERSION;
inline constexpr std::uint16_t kAlbumTrailerSize = TRAILER_BYTES;    // of versions 1 and 2; later versions only grow
inline constexpr std::int64_t kSampleStep = SAMPLE_STEP;             // one word every 4 KiB...
inline constexpr std::int64_t kLastWordsSampled = END_SAMPLE_WORDS;  // ...and the album's last 16 words
inline constexpr std::int64_t kAlbumMarkSize = MARK_BYTES;

// The album's little-endian word at an offset from its magic, or nothing when it cannot be read.
using AlbumWordReader = std::function<std::optional<std::uint32_t>(std::int64_t offset)>;

// The rotating sum over the sampled words of an album of albumLength bytes (from its magic):
// each offset 0, 4096, ... below the length, then the last 16 words. Nothing when a word
// cannot be read.
[[nodiscard]] std::optional<std::uint32_t> AlbumSampleSum(const AlbumWordReader& wordAt, std::int64_t albumLength);

using AlbumTrailerBytes = std::array<std::uint8_t, kAlbumTrailerSize>;
[[nodiscard]] AlbumTrailerBytes MakeAlbumTrailer(std::int32_t pictureCount, std::uint32_t sampleSum,
                                                 std::uint32_t albumCrc);

using AlbumMarkBytes = std::array<std::uint8_t, kAlbumMarkSize>;
[[nodiscard]] AlbumMarkBytes MakeAlbumMark(std::int32_t pictureCount, std::uint32_t sampleSum, std::uint32_t albumCrc);

enum class AlbumTrailerState {
  Missing,  // no marker after the thumbnails: an album made before trailers, or cut short there
  Whole,    // the trailer and the sampled words agree with the album
  Damaged,  // a marker, but its own sum, its length or count, or the sampled words disagree
};

// Checks the trailer of the album whose magic is at offset 0 of wordAt's view. trailerBytes
// holds what follows the thumbnail area (up to kAlbumTrailerSize bytes, fewer when the file
// ends sooner).
[[nodiscard]] AlbumTrailerState CheckAlbumTrailer(const AlbumWordReader& wordAt, std::int64_t albumLength,
                                                  std::int32_t pictureCount, const std::uint8_t* trailerBytes,
                                                  std::size_t trailerSize);

// Whether a trailer after an album ending at romEnd (from the start of the file) would carry
// the ROM past a cartridge size it fits: such an album goes without one, as albums did before.
[[nodiscard]] bool TrailerFits(std::int64_t romEnd);
// The same for any block of `bytes` after romEnd.
[[nodiscard]] bool BlockFits(std::int64_t romEnd, std::int64_t bytes);

}  // namespace album

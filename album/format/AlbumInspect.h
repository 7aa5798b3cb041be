// What a cartridge user needs to know of an album file, found through the viewer it carries:
// whether the handheld will start it, which viewer and save type it has, and whether the file
// holds all of it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "album/format/AlbumTrailer.h"
#include "album/format/Captions.h"
#include "album/format/CartridgeHeader.h"

namespace album {

struct AlbumInspection {
  CartridgeHeader header;  // of the file's first bytes
  std::int64_t fileSize = 0;
  std::int64_t magicOffset = 0;            // where the album starts: the carried viewer, padded
  std::int64_t viewerSize = 0;             // our viewer: its own length; others: up to the zeros before the album
  std::optional<std::string> viewerFault;  // why the carried copy of our viewer is not whole
  std::string saveType;                    // the save-type string loaders look for, e.g. "SRAM_V113"; empty: none
  std::int32_t pictureCount = 0;
  std::int64_t albumLength = 0;  // from the magic to the end of the thumbnails
  AlbumTrailerState trailer = AlbumTrailerState::Missing;
  // Whether the builder's mark says a trailer follows, and then what became of the album as
  // the viewer judges it (the same function judges both).
  bool marked = false;
  MarkedAlbumVerdict verdict = MARKED_WHOLE;
  // Unmarked, the last words of its last thumbnail read as erased flash, as the viewer sees it.
  bool endErased = false;
  std::optional<AlbumCaptions> captions;  // from the block after a whole trailer
  std::int64_t paddingBytes = 0;          // 0xFF bytes after the album, its trailer and its captions
  std::int64_t otherBytesAfter = 0;       // anything else after them

  std::int64_t albumEnd() const { return magicOffset + albumLength; }
  // Where the file must reach: the album's end, and with the mark its trailer's.
  std::int64_t neededEnd() const { return albumEnd() + (marked ? kAlbumTrailerSize : 0); }
  // Fewer bytes than the count needs, or a marked album without its trailer: a copy that
  // stopped early.
  bool cutShort() const { return fileSize < albumEnd() || endErased || (marked && verdict == MARKED_CUT_SHORT); }
  // A marked album that arrived, but not as built.
  bool damaged() const { return marked && verdict != MARKED_WHOLE && verdict != MARKED_CUT_SHORT; }
  // What keeps the cartridge from starting or showing the album whole.
  bool sound() const {
    return header.valid() && !viewerFault && !cutShort() && !damaged() && trailer != AlbumTrailerState::Damaged;
  }
};

// Nothing when the file cannot be read or holds no album: no handheld header, no magic where
// the carried viewer could end (and no mark of ours there), or a negative count.
[[nodiscard]] std::optional<AlbumInspection> InspectAlbum(const std::filesystem::path& file);

}  // namespace album

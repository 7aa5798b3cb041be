// The album's captions: its name, and each picture's date taken and file name, kept in the
// caption block after the trailer (laid out in formats/AlbumFormat.h). Text is UTF-8 here and
// the viewer's 16-bit codes there; what the viewer's font lacks becomes its placeholder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/AlbumFormat.h"

namespace album {

struct CaptionDate {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const CaptionDate&) const = default;
};

struct PictureCaption {
  std::string name;  // the picture's file name, no folder
  std::optional<CaptionDate> date;
  bool operator==(const PictureCaption&) const = default;
};

struct AlbumCaptions {
  std::string albumName;
  std::vector<PictureCaption> pictures;  // one for each picture, in album order
  std::uint32_t blockBytes = 0;          // read from an album: the size of its block
};

// The codes the viewer draws for UTF-8 text, at most `limit` of them (bytes that are not UTF-8
// and characters outside its font each give the placeholder).
std::vector<std::uint16_t> CaptionCodes(std::string_view text, std::size_t limit);
// Codes back to UTF-8; the placeholder reads as U+FFFD.
std::string CaptionCodesText(const std::vector<std::uint16_t>& codes);

// The name given, or when it is empty the album file's name without its extension.
std::string AlbumNameFor(const std::filesystem::path& output, const std::string& given);

// A picture's file name as a name for a file of its own in a folder: without its extension,
// never a path (no '/', '\\'), never hidden or "..", placeholders as '_'; empty when nothing
// is left.
std::string SafeFileStem(const std::string& name);

// "2026-05-03 14:22:07".
std::string FormatCaptionDate(const CaptionDate& date);

// The block for an album whose trailer carries albumCrc. Names longer than the block holds are
// cut at a character.
std::vector<std::uint8_t> MakeCaptionBlock(const AlbumCaptions& captions, std::uint32_t albumCrc);

// The captions of a whole block for an album of `pictures` with that CRC; nothing when the
// bytes are not one. Text comes back as the block holds it (cut, placeholders as U+FFFD).
std::optional<AlbumCaptions> ParseCaptionBlock(const std::uint8_t* bytes, std::size_t size, std::uint32_t pictures,
                                               std::uint32_t albumCrc);

// The caption block after the trailer of the album whose magic is at magicOffset; nothing when
// the album carries none (built before captions, or without them) or it is not whole.
std::optional<AlbumCaptions> ReadAlbumCaptions(std::istream& in, std::int64_t magicOffset, std::int32_t pictures);
std::optional<AlbumCaptions> ReadAlbumCaptions(const std::filesystem::path& file, std::int64_t magicOffset,
                                               std::int32_t pictures);

// Where the block for an album of `pictures` starts, from the magic: right after its trailer.
std::int64_t CaptionsOffset(std::int32_t pictures);

}  // namespace album

// The date a photograph was taken, from the Exif DateTimeOriginal its file carries: in a JPEG's
// APP1 segment, a TIFF file itself, a PNG's eXIf chunk, a WebP's EXIF chunk, a HEIF file's Exif
// item or a JPEG XL file's Exif box. Read from the file's first bytes only, with every walk
// bounded, since the file is anybody's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "album/format/Captions.h"

namespace album {

inline constexpr std::size_t kDateTakenReadLimit = 256 * 1024;  // bytes of the file looked at

// From the file's bytes (of any length; only what they hold is looked at).
std::optional<CaptionDate> DateTakenFromBytes(std::span<const std::uint8_t> bytes);

// From the file's first kDateTakenReadLimit bytes; nothing when it cannot be read.
std::optional<CaptionDate> ReadDateTaken(const std::filesystem::path& file);

}  // namespace album

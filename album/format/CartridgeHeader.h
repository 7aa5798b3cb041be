// The header at the start of every handheld program: what the handheld checks before it
// starts a cartridge, and the names that tell one program from another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "album/format/CartridgeLogo.h"

namespace album {

inline constexpr std::size_t kCartridgeHeaderSize = 0xC0;
inline constexpr std::size_t kLogoOffset = 4;
inline constexpr std::size_t kTitleOffset = 0xA0;
inline constexpr std::size_t kTitleSize = 12;
inline constexpr std::size_t kGameCodeOffset = 0xAC;
inline constexpr std::size_t kGameCodeSize = 4;
inline constexpr std::size_t kComplementOffset = 0xBD;

// Our own viewer's names, as viewer/Start.s writes them.
inline constexpr std::string_view kOwnViewerTitle = "ZELVIK ALBUM";
inline constexpr std::string_view kOwnViewerGameCode = "ZALB";

// The complement byte the handheld expects over bytes 0xA0..0xBC; header holds at least
// kCartridgeHeaderSize bytes.
[[nodiscard]] std::uint8_t HeaderComplement(std::span<const std::uint8_t> header);

// What a header says. Every check is false for bytes too short to hold a header.
struct CartridgeHeader {
  bool whole = false;       // at least kCartridgeHeaderSize bytes
  bool branch = false;      // starts with an ARM branch: the entry point jumps over the header
  bool logo = false;        // the handheld's logo at 4..159
  bool complement = false;  // the complement byte matches
  std::string title;        // printable characters, trailing zeros dropped
  std::string gameCode;
  bool valid() const { return whole && branch && logo && complement; }
  bool ours() const { return whole && title == kOwnViewerTitle && gameCode == kOwnViewerGameCode; }
};
[[nodiscard]] CartridgeHeader ReadCartridgeHeader(std::span<const std::uint8_t> bytes);

}  // namespace album

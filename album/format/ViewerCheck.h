// Whether a file is a handheld program that can head an album. Every viewer needs what the
// handheld checks (entry branch, logo, complement) and room for a picture after it; our own
// viewer must also be whole, as the length and checksum it ends with say.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace album {

struct ViewerVerdict {
  bool ok = false;
  std::string reason;  // why not, e.g. "its header is wrong (the logo is not the handheld's)"
};

[[nodiscard]] ViewerVerdict CheckViewerProgram(std::span<const std::uint8_t> bytes);

// The last 12 bytes of our viewer.bin: its length (these included), the CRC-32 of the bytes
// before them, and the marker.
inline constexpr std::size_t kViewerTrailerSize = 12;
inline constexpr char kViewerTrailerMagic[4] = {'Z', 'v', 'k', 'V'};

// The length our viewer's trailer gives, when the trailer's last byte is bytes[end - 1] and
// the length agrees with end; the checksum is not looked at.
[[nodiscard]] std::optional<std::uint32_t> ViewerTrailerLengthEndingAt(std::span<const std::uint8_t> bytes,
                                                                       std::size_t end);

// Why our viewer's bytes are not whole, or nothing when they are.
[[nodiscard]] std::optional<std::string> WhyOwnViewerNotWhole(std::span<const std::uint8_t> bytes);

}  // namespace album

/*
 * Reads the fixed fields of a cartridge header into separate flags and texts, so that a caller can
 * tell which check failed. Bytes too short for a header are turned away first, and the later reads
 * rely on that.
 */
#include "album/format/CartridgeHeader.h"

#include <algorithm>

namespace album {

namespace {

constexpr std::size_t kComplementFirst = 0xA0;
constexpr std::size_t kComplementLast = 0xBC;
constexpr std::uint8_t kComplementBias = 0x19;
constexpr std::uint8_t kBranchOpcode = 0xEA;  // the top byte of an unconditional ARM `b`

// Zeros at the end are dropped, those inside become spaces, and other unprintable bytes become
// '?': "AB\0C\0" gives "AB C".
std::string HeaderText(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
  std::string text;
  for (std::size_t i = offset; i < offset + size; ++i) {
    const auto c = static_cast<char>(bytes[i]);
    text += (bytes[i] >= 0x20 && bytes[i] < 0x7F) ? c : (bytes[i] == 0 ? '\0' : '?');
  }
  while (!text.empty() && text.back() == '\0') text.pop_back();
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

}  // namespace

std::uint8_t HeaderComplement(std::span<const std::uint8_t> header) {
  unsigned sum = 0;
  for (std::size_t i = kComplementFirst; i <= kComplementLast; ++i) sum += header[i];
  // Sum and bias are subtracted from 0 modulo 256: 29 zero bytes give 0xE7.
  return static_cast<std::uint8_t>(0u - sum - kComplementBias);
}

CartridgeHeader ReadCartridgeHeader(std::span<const std::uint8_t> bytes) {
  CartridgeHeader header;
  if (bytes.size() < kCartridgeHeaderSize) return header;
  header.whole = true;
  // ARM code is stored little-endian, so the instruction's top byte comes fourth.
  header.branch = bytes[3] == kBranchOpcode;
  header.logo = DigestLogo(bytes.subspan(kLogoOffset).first<kCartridgeLogo.size()>()) == kCartridgeLogoDigest;
  header.complement = bytes[kComplementOffset] == HeaderComplement(bytes);
  header.title = HeaderText(bytes, kTitleOffset, kTitleSize);
  header.gameCode = HeaderText(bytes, kGameCodeOffset, kGameCodeSize);
  return header;
}

}  // namespace album

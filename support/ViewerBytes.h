// Generated viewer images: tests need a viewer's bytes, never a real viewer. Header only, so
// that the fuzz targets share it without the rest of the test support.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "album/format/CartridgeHeader.h"
#include "album/format/ViewerImage.h"
#include "support/Xorshift.h"

namespace testing_support {

// A branch instruction, then noise: a program of some kind, but no handheld's (no logo), so
// nothing that starts with it is an album of a viewer. Each seed gives other bytes.
inline std::vector<std::uint8_t> MakeNoiseBytes(std::size_t size, std::uint32_t seed = 7) {
  std::vector<std::uint8_t> bytes(size);
  Xorshift random(seed);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random.Next() >> 11);
  const std::uint8_t branch[4] = {0x2E, 0x00, 0x00, 0xEA};
  std::copy_n(std::begin(branch), std::min<std::size_t>(4, size), bytes.begin());
  return bytes;
}

// A foreign handheld program as the builder sees one: the noise above with the handheld's
// logo and a matching complement byte, as every handheld program has. Each seed gives other
// noise (title and game code included), so no picture format claims these bytes. Bytes too
// few for a header get what fits of one.
inline std::vector<std::uint8_t> MakeViewerBytes(std::size_t size, std::uint32_t seed = 7) {
  std::vector<std::uint8_t> bytes = MakeNoiseBytes(std::max(size, album::kCartridgeHeaderSize), seed);
  std::copy(album::kCartridgeLogo.begin(), album::kCartridgeLogo.end(), bytes.begin() + album::kLogoOffset);
  bytes[album::kComplementOffset] = album::HeaderComplement(bytes);
  bytes.resize(size);
  return bytes;
}

// The viewer image as loading those bytes from a file would give it.
inline album::ViewerImage MakeViewer(const std::vector<std::uint8_t>& bytes) {
  album::ViewerImage viewer;
  viewer.rawSize = static_cast<std::uint32_t>(bytes.size());
  viewer.paddedSize = album::PaddedViewerSize(viewer.rawSize);
  viewer.bytes = bytes;
  viewer.bytes.resize(viewer.paddedSize, 0);
  return viewer;
}

inline album::ViewerImage MakeViewer(std::size_t size, std::uint32_t seed = 7) {
  return MakeViewer(MakeViewerBytes(size, seed));
}

}  // namespace testing_support

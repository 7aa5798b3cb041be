// Generated viewer images: tests need a viewer's bytes, never a real viewer. Header only, so
// that the fuzz targets share it without the rest of the test support.
#pragma once

#include <cstdint>
#include <vector>

#include "album/ViewerImage.h"

namespace testing_support {

// A branch instruction, then noise: no picture format claims these bytes, and each seed gives
// other bytes 4..67, which is what tells the albums of one viewer from another's.
inline std::vector<std::uint8_t> MakeViewerBytes(std::size_t size, std::uint32_t seed = 7) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t state = seed * 2654435761u + 1u;
  for (std::size_t i = 0; i < size; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    bytes[i] = static_cast<std::uint8_t>(state >> 11);
  }
  // A handheld program starts with a branch over its header.
  const std::uint8_t branch[4] = {0x2E, 0x00, 0x00, 0xEA};
  for (std::size_t i = 0; i < 4 && i < size; ++i) bytes[i] = branch[i];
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

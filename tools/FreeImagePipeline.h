// The picture conversion written out from the FreeImage calls and the record layout alone:
// the yardstick the tests hold the engine against and the benchmark times the engine against.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <vector>

namespace tools {

struct PipelinePicture {
  std::vector<std::uint8_t> record;  // palette, then 160 rows of 240 indices, top row first
  std::vector<std::uint16_t> thumb;  // 37 rows of 58 GBA colours, top row first
};

// Converts to 24 bits, turns a tall picture when autoRotate, cuts the central 3:2 band, then
// rescales (Lanczos3) and quantizes, each step a FreeImage call on a new bitmap.
PipelinePicture RunFreeImagePipeline(FIBITMAP* source, bool autoRotate);

}  // namespace tools

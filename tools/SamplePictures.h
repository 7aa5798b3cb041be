// Photo-like pictures made on demand (smooth colour fields, shapes, fine texture), so the
// project needs no binary fixtures for its samples, tests and benchmark.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "album/base/FreeImageBitmap.h"

namespace tools {

// A 24-bit picture of the given size; the same seed always gives the same pixels.
album::FreeImageBitmap MakeSamplePicture(int width, int height, std::uint32_t seed);

struct SamplePicture {
  const char* name;
  int width;
  int height;
  FREE_IMAGE_FORMAT format;
};

// A small folder's worth: landscape and portrait, JPEG and PNG.
const std::vector<SamplePicture>& DefaultSamples();

// A PNG file that is all header: it claims width x height 8-bit RGB pixels, and its one data
// chunk (filled to make the file 778 bytes) holds none of them. A decompression bomb's header.
std::vector<std::uint8_t> OversizedPngHeader(std::uint32_t width, std::uint32_t height);

// Writes the picture in the format the sample names; false when FreeImage could not save it.
bool SaveSamplePicture(const SamplePicture& sample, std::uint32_t seed, const std::filesystem::path& file);

}  // namespace tools

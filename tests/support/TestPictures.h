// Pictures made for tests: photo-like files, bitmaps filled by a function, and JPEG files
// stored turned with their Exif orientation. FreeImage is started for the whole test program.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "album/base/FreeImageBitmap.h"

namespace testing_support {

// A photo-like picture saved in the given format; gives the path as a string.
std::string SavePicture(const std::filesystem::path& file, int width, int height, std::uint32_t seed,
                        FREE_IMAGE_FORMAT format = FIF_PNG);
// A picture of one colour (0xRRGGBB), saved in the format its extension names.
void SaveOneColourPicture(const std::filesystem::path& file, int width, int height, std::uint32_t rgb = 0xC83C1E);
// A 24-bit picture filled by fill(x, y) (y = 0 is the top row), giving 0xRRGGBB.
album::FreeImageBitmap MakeBitmap(int width, int height, const std::function<std::uint32_t(int, int)>& fill);
album::FreeImageBitmap LoadPicture(const std::filesystem::path& file);

// A picture of flat 8x8 blocks, each its own colour. A best-quality 4:4:4 JPEG of it decodes
// to the same pixels whichever way round it was stored, so turned files compare exactly.
album::FreeImageBitmap MakeBlockScene(int blocksWide, int blocksHigh);
// The upright picture as a camera stores it under an Exif orientation (1, 3, 6 or 8): turned
// so that applying the orientation brings it upright again.
album::FreeImageBitmap StoreForOrientation(FIBITMAP* upright, int orientation);
// Saves a best-quality 4:4:4 JPEG whose Exif block carries the orientation (none when 0).
void SaveJpegWithOrientation(const std::filesystem::path& file, FIBITMAP* stored, int orientation,
                             int flags = JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444);
// A small HEIC (or AVIF) whose picture's coding is renamed to one no decoder knows: a file
// recognised as HEIF that this machine cannot read.
void SaveHeifOfUnknownCoding(const std::filesystem::path& file, bool avif = false);
// True when both bitmaps have the same size, depth and pixels.
bool SamePixels(FIBITMAP* a, FIBITMAP* b);
// The sRGB picture's pixels (24 bits) as they are in the colour space the ICC profile describes.
album::FreeImageBitmap FromSrgb(FIBITMAP* srgbPicture, const std::vector<std::uint8_t>& profile);

}  // namespace testing_support

// HEIC, AVIF and JPEG XL files made from bitmaps with the libraries' own encoders, for the
// tests, the fuzz seeds and the benchmark: no binary fixtures, nothing but Debian's libraries.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

enum class ModernFormat { Heic, Avif, Jxl };

struct ModernEncoding {
  ModernFormat format = ModernFormat::Heic;
  int quality = 90;                           // lossy quality, 0..100
  int bitDepth = 8;                           // 8, or 10 for HEIC/AVIF (the picture's 8 bits scaled up)
  int orientation = 1;                        // stored orientation, 1..8 as in Exif, for a bitmap stored turned
  std::vector<std::uint8_t> iccProfile = {};  // embedded when not empty; pixels are taken as in it
  FIBITMAP* secondPicture = nullptr;          // HEIC/AVIF: a second picture after the primary one
  int speed = 0;                              // 0: the encoder's default; higher: faster (for large pictures)
};

// Encodes a 24- or 32-bit bitmap (32: with its alpha). Empty bytes and the error in `error`
// when the encoder fails.
std::vector<std::uint8_t> EncodeModern(FIBITMAP* bitmap, const ModernEncoding& encoding, std::string* error = nullptr);

// The same, written to a file; false when encoding or writing failed.
bool SaveModern(const std::filesystem::path& file, FIBITMAP* bitmap, const ModernEncoding& encoding);

}  // namespace tools

// How many bytes a picture file needs for the pixels its header promises, for the formats
// whose FreeImage readers take a file that ends early (or holds junk where numbers belong)
// without a word, and give a picture garbled or cut.
#pragma once

#include <cstdint>
#include <cstdio>

namespace album {

enum class PictureExtent {
  Whole,      // every byte the header promises is there, or the format is not one of these
  EndsEarly,  // the file ends before the pixels do
  NoPixels,   // the file ends before its pixels begin: nothing to decode (some readers would spin)
  Garbled,    // text pixels (PNM's plain forms) that are not numbers
};

// For the formats whose entry in the table of formats (PictureFormats.h) names a measure (PCX,
// WBMP, Koala, IFF and the PNM forms), from the file's bytes; the file's position is left
// anywhere. For EndsEarly, `needed` receives the size the file would need (0 where padding it
// would not help: the text forms).
PictureExtent CheckPictureExtent(std::int32_t format, std::FILE* file, std::uint64_t& needed);

// The measures the table names, each from the file's start.
PictureExtent MeasurePcx(std::FILE* file, std::uint64_t& needed);
PictureExtent MeasureWbmp(std::FILE* file, std::uint64_t& needed);
PictureExtent MeasureKoala(std::FILE* file, std::uint64_t& needed);
PictureExtent MeasureIff(std::FILE* file, std::uint64_t& needed);
PictureExtent MeasurePnm(std::FILE* file, std::uint64_t& needed);  // the plain forms; the raw ones are Whole

}  // namespace album

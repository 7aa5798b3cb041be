// Files that carry an Exif DateTimeOriginal, put together byte by byte: the Exif TIFF structure
// and each kind of file that can hold it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

using ExifFile = std::vector<std::uint8_t>;

// IFD0 pointing to an Exif IFD that holds DateTimeOriginal (the 19 characters and a NUL).
ExifFile ExifTiff(const std::string& date, bool bigEndian = false);

// A picture file of our own (JPEG or PNG bytes) with the Exif added as its kind keeps it.
ExifFile JpegWithExif(const ExifFile& jpeg, const ExifFile& tiff);
ExifFile PngWithExif(const ExifFile& png, const ExifFile& tiff);

// The other kinds, as containers with no picture in them: only where the Exif stands matters.
ExifFile WebpWithExif(const ExifFile& tiff);
ExifFile HeifWithExif(const ExifFile& tiff);
ExifFile JxlWithExif(const ExifFile& tiff);

}  // namespace testing_support

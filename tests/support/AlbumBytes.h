// Albums at the level of their bytes: one put together byte by byte, one taken apart with the
// layout alone, and the conversion written out from the FreeImage calls to hold the engine's
// records and thumbnails against.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "album/format/ViewerImage.h"
#include "support/FileBytes.h"
#include "tools/FreeImagePipeline.h"

namespace testing_support {

// An album file put together byte by byte: the viewer's bytes padded to 512, the magic,
// count, and records and thumbnail strips whose bytes tell which picture they belong to.
Bytes MakeAlbumBytes(const album::ViewerImage& viewer, std::int32_t count, std::string_view magic = "Kav!");

// An album file taken apart with the layout alone, for the viewer it was built with.
class AlbumFile {
 public:
  AlbumFile(Bytes bytes, std::size_t paddedViewerSize);
  static AlbumFile Read(const std::filesystem::path& file, std::size_t paddedViewerSize);

  const Bytes& bytes() const { return bytes_; }
  std::string Magic() const;
  std::int32_t Count() const;
  // Where its thumbnails end.
  std::size_t AlbumEnd() const;
  // The size a built album must have for its count: header, records, ceil(count/4) strips,
  // the 32-byte trailer every build writes and the caption block after it, if any.
  std::size_t ExpectedSize() const;
  // 32 when a trailer follows the thumbnails, else 0.
  std::size_t TrailerBytes() const;
  // The caption block's size after the trailer (as it says), else 0.
  std::size_t CaptionBytes() const;
  Bytes Record(std::int32_t i) const;
  std::size_t ThumbnailAreaOffset() const;
  // What the file holds after the records, its trailer left out.
  std::size_t ThumbnailAreaBytes() const {
    return bytes_.size() - ThumbnailAreaOffset() - TrailerBytes() - CaptionBytes();
  }
  // Slot i of the thumbnail area as 37 rows of 58 colours, read at the documented offsets.
  std::vector<std::uint16_t> Thumbnail(std::int32_t i) const;
  // The colour at column x (0..239) of row y of the whole thumbnail area.
  std::uint16_t ThumbnailAreaPixel(std::size_t y, std::size_t x) const;

 private:
  Bytes bytes_;
  std::size_t padded_;
};

// The conversion written out from the FreeImage calls and the record layout alone, to hold
// the engine's result against.
using ReferencePicture = tools::PipelinePicture;
inline ReferencePicture ReferenceConvert(FIBITMAP* source, bool autoRotate) {
  return tools::RunFreeImagePipeline(source, autoRotate);
}
// The thumbnail of a converted picture (FreeImage 5-5-5) as rows of GBA colours.
std::vector<std::uint16_t> ThumbnailColours(FIBITMAP* thumbnail555);

// The colour a record shows at (x, y), y = 0 being the top row.
std::uint16_t RecordPixel(const Bytes& record, int x, int y);
constexpr int Red(std::uint16_t c) { return c & 0x1F; }
constexpr int Green(std::uint16_t c) { return (c >> 5) & 0x1F; }
constexpr int Blue(std::uint16_t c) { return (c >> 10) & 0x1F; }

}  // namespace testing_support

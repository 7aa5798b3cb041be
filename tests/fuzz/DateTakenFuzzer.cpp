// Arbitrary bytes as a picture file's start, for the date-taken reader, and as a caption block.
#include "album/format/Captions.h"
#include "album/picture/DateTaken.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const auto date = album::DateTakenFromBytes(std::span(data, size))) {
    fuzz::Require(date->month >= 1 && date->month <= 12 && date->day >= 1 && date->day <= 31);
    fuzz::Require(date->hour <= 23 && date->minute <= 59 && date->second <= 60);
  }
  // The first byte, a picture count; the rest, a block that claims to be that album's.
  if (size > 0) {
    const std::uint32_t pictures = data[0];
    const std::uint32_t crc = size >= 21 ? ReadLittleEndian32(data + 1 + CAPTIONS_AT_ALBUM_CRC) : 0;
    if (const auto captions = album::ParseCaptionBlock(data + 1, size - 1, pictures, crc)) {
      fuzz::Require(captions->pictures.size() == pictures && captions->blockBytes <= size - 1);
      // Read back, a block says what it was made from (within its bounds).
      const std::vector<std::uint8_t> again = album::MakeCaptionBlock(*captions, crc);
      fuzz::Require(album::ParseCaptionBlock(again.data(), again.size(), pictures, crc).has_value());
    }
  }
  return 0;
}

// The reader process's answer: this fixed record at the start of the memory file, the pixels
// from kReaderPixelsOffset on, laid out as the FreeImage bitmap they came from (bottom row
// first, `pitch` bytes a row), then the picture's ICC profile when it has one. Both sides are this program's build; the record is still
// checked like any input before it is believed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace album {

inline constexpr std::uint32_t kReaderMagic = 0x5a445231;  // "1RDZ"
inline constexpr std::size_t kReaderPixelsOffset = 65536;  // a page boundary whatever the page size
inline constexpr std::size_t kReaderTextBytes = 2048;
inline constexpr int kReaderPictureFd = 3;
inline constexpr int kReaderAnswerFd = 4;

enum class ReaderAnswer : std::int32_t {
  Decoded = 1,
  Unreadable = 2,
  OutOfMemory = 3,  // an allocation was refused and the reader gave up
  NoRoom = 4,       // the memory file could not grow to hold the pixels
  NotReadableHere = 5,  // a format this machine's decoders cannot read (the reason in `damage`)
};

struct ReaderReply {
  std::uint32_t magic = kReaderMagic;
  ReaderAnswer answer = ReaderAnswer::Unreadable;
  std::int32_t width = 0, height = 0;
  std::int32_t decodedBpp = 0;  // as decoded, before being laid over black
  // The bitmap handed back (Picture mode).
  std::int32_t imageType = 0, bpp = 0, pitch = 0;
  std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
  std::uint32_t paletteSize = 0;
  std::uint8_t palette[256][4] = {};
  std::uint32_t transparencyCount = 0;
  std::uint8_t transparency[256] = {};
  std::uint32_t transparent = 0;
  std::uint32_t cmyk = 0;
  std::uint32_t endedEarly = 0;
  std::uint64_t pixelBytes = 0;
  std::uint64_t profileBytes = 0;  // right after the pixels
  char damage[kReaderTextBytes] = {};  // NUL-terminated
  char notes[kReaderTextBytes] = {};
};
static_assert(sizeof(ReaderReply) <= kReaderPixelsOffset);

}  // namespace album

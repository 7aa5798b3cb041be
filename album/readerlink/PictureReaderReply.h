// The reader process stays for the pictures of one thread: it is sent a ReaderOrder over its
// socket with three descriptors (the picture, the memory file for the answer, the file for its
// error output) and answers with one byte on the socket once the answer is written. The
// answer: this fixed record at the start of the memory file, the pixels from
// kReaderPixelsOffset on, laid out as the FreeImage bitmap they came from (bottom row first,
// `pitch` bytes a row), then the picture's ICC profile when it has one (from kReaderPixelsOffset
// on when the pixels are in a file of their own). Both sides are this program's build; the
// record is still checked like any input before it is believed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "album/picture/PictureFileStatus.h"

namespace album {

enum class ReaderMode : std::int32_t {
  Header = 1,   // the size and depth only (the pixels are decoded where the format needs it)
  Picture = 2,  // the pixels, upright and laid over black
};

inline constexpr std::uint32_t kReaderMagic = 0x5a445231;  // "1RDZ"
inline constexpr std::size_t kReaderPixelsOffset = 65536;  // a page boundary whatever the page size
inline constexpr std::size_t kReaderTextBytes = 2048;
inline constexpr int kReaderSocketFd = 3;  // the reader's end of its socket
inline constexpr int kReaderOrderFds = 3;  // picture, answer, error output, in this order

struct ReaderOrder {
  std::uint32_t magic = kReaderMagic;
  std::int32_t mode = 0;  // ReaderMode
  std::int32_t format = -1;
  std::int32_t loadFlags = 0;  // FreeImage's
  std::uint32_t threads = 1;   // for libheif and libjxl
  std::uint64_t memoryBytes = 0;
  std::uint32_t cpuSeconds = 0;
  // Picture mode: a size the reader learns is held to these before a pixel is kept.
  std::uint64_t mostPixels = 0;  // 0: any
  std::int32_t largeSide = 0;    // 0: any
  std::int32_t allowLarge = 1;
  std::int32_t sizeKnown = 0;   // the program read the size already: no header-only read first
  std::int32_t reuseFiles = 0;  // the program holds no pixels this reader handed back: their file may be reused
};

// The byte a reader sends when the answer is written (with the memory file holding the pixels,
// when they have one of their own): whether it stays for the next picture.
inline constexpr char kReaderStays = 'S';
inline constexpr char kReaderLeaves = 'L';
// The exit status of a reader that could not take its own rights away, and reads nothing.
inline constexpr int kReaderNotConfined = 4;
// The exit status of a reader whose answer did not fit under the file-size limit.
inline constexpr int kReaderFileLimit = 5;

// Whether a picture of this size may be kept under the order's rules: Read when it may,
// TooLarge when a side above largeSide is not allowed, TooLargeToDecode when it has more pixels
// than mostPixels. The reader asks it before keeping a pixel, the program again of what the
// reader says.
inline constexpr PictureFileStatus SizeRule(const ReaderOrder& order, std::uint64_t width, std::uint64_t height) {
  // As the program asks them when it knows the size: the large-picture question first.
  if (!order.allowLarge && order.largeSide > 0 &&
      (width > static_cast<std::uint64_t>(order.largeSide) || height > static_cast<std::uint64_t>(order.largeSide)))
    return PictureFileStatus::TooLarge;
  if (order.mostPixels > 0 && width * height > order.mostPixels) return PictureFileStatus::TooLargeToDecode;
  return PictureFileStatus::Read;
}

// A memory file that holds pixels is at most twice what they need, and this: a reader may hand
// back the file of a larger picture again. The program maps only the pixels' bytes, and
// refuses a larger file unmapped.
inline constexpr std::uint64_t kReaderFileSlack = 1u << 20;
inline constexpr bool ReaderFileFits(std::uint64_t fileBytes, std::uint64_t neededBytes) {
  return fileBytes >= neededBytes && fileBytes <= 2 * neededBytes + kReaderFileSlack;
}

struct ReaderReply {
  std::uint32_t magic = kReaderMagic;
  // One of those ReaderMayAnswer allows, checked on arrival. TooLarge and TooLargeToDecode come
  // with the size in width and height when a size rule refused it.
  PictureFileStatus status = PictureFileStatus::Unreadable;
  // TooLargeToDecode: an allocation was refused, the reader gave up. The program knows whether
  // it ran out of the picture's allowance or of less that the program itself was given.
  std::uint32_t outOfMemory = 0;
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
  // Where the pixels are: in the memory file sent with the answer byte, from pixelsOffset on,
  // when pixelsInOwnFile; else in the answer's file from kReaderPixelsOffset on.
  std::uint32_t pixelsInOwnFile = 0;
  std::uint64_t pixelsOffset = 0;
  std::uint64_t profileBytes = 0;  // in the answer's file, after the pixels there are
  // What the reader process has used since it started, for benchmarks.
  std::uint64_t cpuMicroseconds = 0;
  std::uint64_t peakKilobytes = 0;
  // NUL-terminated, as the fields of the same names in DecodedPicture.h.
  char reason[kReaderTextBytes] = {};
  char damage[kReaderTextBytes] = {};
  char notes[kReaderTextBytes] = {};
};
static_assert(sizeof(ReaderReply) <= kReaderPixelsOffset);

}  // namespace album

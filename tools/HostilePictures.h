// Picture files that have hurt FreeImage's readers, made small and at run time: for the tests
// of the decoder, the command line and the window, for the benchmark that prints what each
// costs, and as seeds of the decode fuzzer. Also one small file of every format FreeImage reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

using FileBytes = std::vector<std::uint8_t>;

enum class HostileKind {
  ReaderCrash,  // the reader dies (heap overflow, SIGSEGV)
  ReaderHang,   // the reader never returns
  Bomb,         // the header claims 65535 x 65535 in a format read only whole
};

struct HostilePicture {
  std::string file;  // the name to save it under; its extension names the format
  HostileKind kind;
  FileBytes bytes;
};

// A cut PSD, a cut XBM, a cut EXR, GIF/DDS/IFF/WBMP/SGI bombs and PSDs with one byte changed.
std::vector<HostilePicture> HostilePictures();

// A bilevel (1 bit a pixel) TIFF claiming width x height, its one strip cut to 6 KB: whole at
// 1 bit it is small beside the picture it makes at 24 bits.
FileBytes BilevelTiff(std::uint32_t width, std::uint32_t height);

// A DDS header claiming width x height (192 bytes, no pixels).
FileBytes DdsBomb(std::uint32_t width, std::uint32_t height);

// A 64 x 48 photo-like PSD as FreeImage writes it; the hostile PSDs are made from it.
FileBytes SmallPsd();

struct FormatSample {
  std::string file;  // "sample.bmp", ...
  FileBytes bytes;
};

// One small picture (a few dozen pixels) in each format FreeImage reads: saved by FreeImage
// where it writes the format, put together by hand where it does not.
std::vector<FormatSample> FormatSamples();

void WriteBytes(const std::filesystem::path& file, const FileBytes& bytes);

}  // namespace tools

// make-format-samples DIR: one photo-like sample in each format the web engine's test builds
// from besides JPEG and PNG (WebP, GIF, TIFF, BMP, written by FreeImage; HEIC, AVIF and JPEG
// XL, by the libraries' encoders).
#include <cstdio>
#include <filesystem>

#include "album/base/FreeImageBitmap.h"
#include "tools/ModernEncode.h"
#include "tools/SamplePictures.h"

namespace {

// GIF holds 8 bits a pixel: the sample is quantised first, as a person's GIF would be.
bool SaveGif(const std::filesystem::path& file) {
  const album::FreeImageBitmap colour = tools::MakeSamplePicture(200, 150, 11);
  const album::FreeImageBitmap eight(colour ? FreeImage_ColorQuantize(colour.get(), FIQ_WUQUANT) : nullptr);
  return eight && FreeImage_Save(FIF_GIF, eight.get(), file.c_str(), 0);
}

struct ModernSample {
  const char* name;
  int width, height;
  tools::ModernEncoding encoding;
};

// Each decoder's paths the pictures people have take: 10-bit HEVC stored turned, AV1 turned the
// other way (Debian 12's libaom encodes no 10-bit AVIF), lossy JPEG XL (the decoder's own colours,
// in floating point) and lossless JPEG XL stored upside down.
const ModernSample kModernSamples[] = {
    {"sample.heic", 320, 240, {.format = tools::ModernFormat::Heic, .bitDepth = 10, .orientation = 6}},
    {"sample.avif", 300, 200, {.format = tools::ModernFormat::Avif, .orientation = 8}},
    {"sample.jxl", 320, 240, {.format = tools::ModernFormat::Jxl}},
    {"lossless.jxl", 200, 150, {.format = tools::ModernFormat::Jxl, .quality = 100, .orientation = 3}},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-format-samples DIR\n");
    return 2;
  }
  const album::FreeImageLibrary freeImage;
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const tools::SamplePicture samples[] = {
      {"sample.webp", 320, 200, FIF_WEBP},
      {"sample.tif", 300, 400, FIF_TIFF},
      {"sample.bmp", 260, 180, FIF_BMP},
  };
  std::uint32_t seed = 21;
  for (const tools::SamplePicture& sample : samples) {
    if (!tools::SaveSamplePicture(sample, seed++, folder / sample.name)) {
      std::fprintf(stderr, "make-format-samples: could not write %s\n", sample.name);
      return 1;
    }
  }
  if (!SaveGif(folder / "sample.gif")) {
    std::fprintf(stderr, "make-format-samples: could not write sample.gif\n");
    return 1;
  }
  for (const ModernSample& sample : kModernSamples) {
    const album::FreeImageBitmap picture = tools::MakeSamplePicture(sample.width, sample.height, seed++);
    if (!picture || !tools::SaveModern(folder / sample.name, picture.get(), sample.encoding)) {
      std::fprintf(stderr, "make-format-samples: could not write %s\n", sample.name);
      return 1;
    }
  }
  return 0;
}

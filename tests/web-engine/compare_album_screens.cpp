// compare-album-screens [--best] NATIVE.gba WEB.gba PICTURE...: how far the web engine's album
// lies from the command line's, for a format whose decoder may round differently in wasm. For
// each picture (one record in each album, in order) one JSON object on its own line: the screen
// pixels that differ and the largest difference in a channel, the same for the album's
// thumbnails (of how many pixels), and the PSNR of each album's screen against the 24-bit 240x160 picture of the
// same shape, made here from the natively decoded picture.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "album/base/FreeImageBitmap.h"
#include "album/convert/PictureConversion.h"
#include "album/decode/PictureDecode.h"
#include "album/format/AlbumLayout.h"
#include "album/format/AlbumPictures.h"
#include "album/format/AlbumReader.h"
#include "bench/QualityMetrics.h"

namespace {

namespace fs = std::filesystem;

struct Difference {
  std::size_t differing = 0;  // pixels with any channel changed
  int largest = 0;            // the largest change of one channel, 0..255
};

Difference Compare(const bench::RgbImage& a, const bench::RgbImage& b) {
  Difference difference;
  for (std::size_t i = 0; i + 2 < a.pixels.size() && i + 2 < b.pixels.size(); i += 3) {
    int pixelLargest = 0;
    for (std::size_t c = 0; c < 3; ++c)
      pixelLargest = std::max(pixelLargest, std::abs(a.pixels[i + c] - b.pixels[i + c]));
    if (pixelLargest > 0) ++difference.differing;
    difference.largest = std::max(difference.largest, pixelLargest);
  }
  return difference;
}

std::optional<bench::RgbImage> Screen(album::AlbumContentReader& album, std::int32_t i) {
  std::vector<std::uint8_t> record(album::kRecordSize);
  if (!album.ReadRecord(i, record.data())) return std::nullopt;
  const album::FreeImageBitmap shown = album::RecordToBitmap(record.data());
  if (!shown) return std::nullopt;
  return bench::RgbImageOf(shown.get());
}

std::optional<bench::RgbImage> Thumbnails(const fs::path& file) {
  auto album = album::AlbumContentReader::Open(file);
  if (!album) return std::nullopt;
  const album::FreeImageBitmap thumbnails = album::ThumbnailsToBitmap(*album);
  if (!thumbnails) return std::nullopt;
  return bench::RgbImageOf(thumbnails.get());
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "compare-album-screens: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  album::ConversionSettings settings;
  if (!args.empty() && args.front() == "--best") {
    settings = album::ConversionSettings::Best();
    args.erase(args.begin());
  }
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: compare-album-screens [--best] NATIVE.gba WEB.gba PICTURE...\n");
    return 2;
  }
  const album::FreeImageLibrary freeImage;
  auto native = album::AlbumContentReader::Open(args[0]);
  auto web = album::AlbumContentReader::Open(args[1]);
  if (!native || !web) return Fail("not an album: " + args[native ? 1 : 0]);
  const auto nativeThumbnails = Thumbnails(args[0]), webThumbnails = Thumbnails(args[1]);
  if (!nativeThumbnails || !webThumbnails) return Fail("the thumbnails cannot be read");
  const Difference thumbnails = Compare(*nativeThumbnails, *webThumbnails);
  for (std::size_t i = 0; i + 2 < args.size(); ++i) {
    const fs::path picture = args[i + 2];
    const album::PictureHeader header = album::ReadPictureHeader(picture);
    const album::DecodedPicture decoded = album::DecodePicture(picture, header.format, true);
    if (!decoded.ok()) return Fail("cannot decode " + picture.string());
    const album::FreeImageBitmap reference = album::MakeScreenPicture(decoded.bitmap.get(), settings, true);
    const auto nativeScreen = Screen(*native, static_cast<std::int32_t>(i));
    const auto webScreen = Screen(*web, static_cast<std::int32_t>(i));
    if (!reference || !nativeScreen || !webScreen) return Fail("cannot compare picture " + std::to_string(i + 1));
    const bench::RgbImage ideal = bench::RgbImageOf(reference.get());
    const Difference screen = Compare(*nativeScreen, *webScreen);
    std::printf(
        "{\"picture\": \"%s\", \"differing\": %zu, \"largest\": %d, \"thumbnailsDiffering\": %zu, "
        "\"thumbnailsLargest\": %d, \"thumbnailsPixels\": %zu, \"psnrNative\": %.3f, \"psnrWeb\": %.3f}\n",
        picture.filename().c_str(), screen.differing, screen.largest, thumbnails.differing, thumbnails.largest,
        nativeThumbnails->pixels.size() / 3, bench::CompareImages(ideal, *nativeScreen).psnr,
        bench::CompareImages(ideal, *webScreen).psnr);
  }
  return 0;
}

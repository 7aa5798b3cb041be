// Writes a small starting corpus for each fuzz target: albums for the fuzz viewer, tiny
// pictures in the formats FreeImage writes and in HEIC, AVIF and JPEG XL, desktop entries and
// command lines.
//   fuzz-seeds CORPUS_ROOT   (makes CORPUS_ROOT/TARGET/seed-N for every target)
#include <cstdio>
#include <string>
#include <vector>

#include "album/base/FreeImageBitmap.h"
#include "album/format/AlbumLayout.h"
#include "album/format/Captions.h"
#include "album/picture/PictureFormats.h"
#include "support/ExifBytes.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/HostilePictures.h"
#include "tools/ModernEncode.h"
#include "tools/SamplePictures.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

Bytes Album(std::int32_t pictures, std::size_t magicBlock) {
  const album::ViewerImage& viewer = fuzz::FuzzViewer();
  Bytes bytes(viewer.bytes.begin(), viewer.bytes.end());
  bytes.resize(viewer.bytes.size() * magicBlock);
  bytes += magicBlock == 1 ? "Kav!" : "kAV!";
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((pictures >> shift) & 0xff);
  const std::int64_t body = std::int64_t{album::kRecordSize} * pictures + album::ThumbnailAreaSize(pictures);
  for (std::int64_t i = 0; i < body; ++i) bytes += static_cast<char>(i * 31 % 251);
  return bytes;
}

// A small photo in every format of the table that FreeImage writes from 24 bits.
std::vector<Bytes> Pictures() {
  const album::FreeImageLibrary freeImage;
  const fs::path scratch = fuzz::ScratchFolder();
  std::vector<Bytes> pictures;
  for (const album::PictureFormat& format : album::PictureFormats()) {
    if (format.decodedBy != album::DecodedBy::FreeImage) continue;
    const auto fif = static_cast<FREE_IMAGE_FORMAT>(format.id);
    if (!FreeImage_FIFSupportsWriting(fif) || !FreeImage_FIFSupportsExportBPP(fif, 24)) continue;
    const std::string name = "a." + std::string(album::ExtensionsOf(format).front());
    const fs::path file = scratch / name;
    if (!tools::SaveSamplePicture({name.c_str(), 12, 8, fif}, 7, file)) continue;
    std::ifstream in(file, std::ios::binary);
    pictures.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return pictures;
}

// HEIC, AVIF and JPEG XL made by their encoders: plain, turned, with alpha and deeper than 8
// bits, each decoder's paths.
std::vector<Bytes> ModernPictures() {
  const album::FreeImageLibrary freeImage;
  std::vector<Bytes> pictures;
  const album::FreeImageBitmap small = tools::MakeSamplePicture(12, 8, 7);
  const album::FreeImageBitmap withAlpha(FreeImage_ConvertTo32Bits(small.get()));
  for (const tools::ModernFormat format :
       {tools::ModernFormat::Heic, tools::ModernFormat::Avif, tools::ModernFormat::Jxl}) {
    tools::ModernEncoding plain;
    plain.format = format;
    tools::ModernEncoding turned = plain;
    turned.orientation = 6;
    tools::ModernEncoding deep = plain;
    deep.bitDepth = format == tools::ModernFormat::Heic ? 10 : 8;  // Debian 12's libaom stops on 10-bit AVIF
    for (const auto& [bitmap, encoding] : {std::pair{small.get(), plain}, std::pair{small.get(), turned},
                                           std::pair{withAlpha.get(), plain}, std::pair{small.get(), deep}}) {
      const std::vector<std::uint8_t> bytes = tools::EncodeModern(bitmap, encoding);
      if (!bytes.empty()) pictures.emplace_back(bytes.begin(), bytes.end());
    }
  }
  return pictures;
}

// NUL-separated arguments.
Bytes Arguments(std::initializer_list<const char*> args) {
  Bytes bytes;
  for (const char* arg : args) {
    if (!bytes.empty()) bytes += '\0';
    bytes += arg;
  }
  return bytes;
}

void WriteSeeds(const fs::path& folder, const std::vector<Bytes>& seeds) {
  fs::create_directories(folder);
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream out(folder / ("seed-" + std::to_string(i)), std::ios::binary);
    out << seeds[i];
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: fuzz-seeds CORPUS_ROOT\n", stderr);
    return 2;
  }
  const fs::path root = argv[1];
  const std::vector<Bytes> albums = {Album(0, 1), Album(1, 1), Album(5, 2)};
  WriteSeeds(root / "album-reader", albums);
  WriteSeeds(root / "album-copy", albums);

  // The first byte picks the extension; the pictures have none, their content decides.
  const char gba = fuzz::ExtensionByte(".gba"), none = fuzz::ExtensionByte("");
  const std::vector<Bytes> modern = ModernPictures();
  std::vector<Bytes> probe;
  for (const Bytes& album : albums) probe.push_back(gba + album);
  for (const Bytes& picture : Pictures()) probe.push_back(none + picture);
  for (const Bytes& picture : modern) probe.push_back(none + picture);
  WriteSeeds(root / "picture-probe", probe);

  // The decoder's: one small picture of every format FreeImage reads, and the pictures that
  // crash or bomb its readers (not the one that spins: each run of it costs seconds).
  std::vector<Bytes> decode;
  {
    const album::FreeImageLibrary freeImage;
    for (const tools::FormatSample& sample : tools::FormatSamples())
      decode.push_back(none + Bytes(sample.bytes.begin(), sample.bytes.end()));
    for (const tools::HostilePicture& picture : tools::HostilePictures())
      if (picture.kind != tools::HostileKind::ReaderHang)
        decode.push_back(none + Bytes(picture.bytes.begin(), picture.bytes.end()));
  }
  for (const Bytes& picture : modern) decode.push_back(none + picture);
  WriteSeeds(root / "picture-decode", decode);

  // Every kind of file that carries a date taken, and a caption block behind a count byte.
  {
    using namespace testing_support;
    const ExifFile tiff = ExifTiff("2024:07:14 10:30:05"), big = ExifTiff("2019:12:31 23:59:58", true);
    const auto text = [](const ExifFile& bytes) { return Bytes(bytes.begin(), bytes.end()); };
    std::vector<Bytes> dates = {text(tiff), text(big), text(WebpWithExif(tiff)), text(HeifWithExif(big)),
                                text(JxlWithExif(tiff))};
    const album::AlbumCaptions captions{"Été", {{"a.jpg", album::CaptionDate{2024, 7, 14, 10, 30, 5}}, {"b.png", {}}}};
    dates.push_back('\x02' + text(album::MakeCaptionBlock(captions, 0)));
    WriteSeeds(root / "date-taken", dates);
  }

  WriteSeeds(root / "desktop-link",
             {"[Desktop Entry]\nType=Link\nName=Beach\nURL=file:///home/anna/Pictures/beach%20day.jpg\n",
              "# made by hand\n[Desktop Entry]\r\nType = Link\r\nURL=/srv/photos/a\\sb.png\r\n\n[Extra]\nURL=x\n",
              "[Desktop Entry]\nType=Application\nExec=viewer %f\n"});

  WriteSeeds(root / "command-line",
             {Arguments({"build", "-o", "out.gba", "--size", "16", "--no-rotate", "a.jpg", "folder"}),
              Arguments({"build", "--output", "out.gba", "--viewer", "viewer.bin", "--allow-large", "--", "-a.png"}),
              Arguments({"info", "album.gba", "--viewer", "v.bin"}), Arguments({"extract", "album.gba", "pictures"}),
              Arguments({"build", "--help"}), Arguments({"--version"})});
  return 0;
}

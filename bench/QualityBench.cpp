/*
 * Measures how much colour each conversion choice loses and what CPU it costs, printed as one
 * Markdown table row per choice. The bitmaps are gathered once, from generated samples and the
 * folders given, and then every choice runs over the same set. For each picture, the record is
 * turned back into a bitmap and compared with a 24-bit reference made under the same settings. The
 * means over the set make the row. The classic row has to come before the others, because their
 * percentages are taken from it.
 */
#include "bench/QualityBench.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "album/convert/ConversionSettings.h"
#include "album/convert/PictureConversion.h"
#include "album/decode/PictureDecode.h"
#include "album/format/AlbumPictures.h"
#include "bench/QualityMetrics.h"
#include "tools/SamplePictures.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

struct Choice {
  const char* name;
  album::ConversionSettings settings;
};

std::vector<Choice> Choices() {
  using album::ColourRule;
  using album::PictureShape;
  // The row labels say 75 as fixed text while the value comes from this constant, so a change
  // there needs new labels here.
  const int dither = album::kDefaultDitherPercent;
  // Differs from the "best" row in this one flag, so those two rows side by side show what
  // brightening does.
  album::ConversionSettings brightened = album::ConversionSettings::Best();
  brightened.brighten = true;
  return {
      {"classic (default)", {}},
      {"nearest", {PictureShape::Classic, ColourRule::Nearest, 0, false}},
      {"dither 75", {PictureShape::Classic, ColourRule::Truncate, dither, false}},
      {"nearest, dither 75", {PictureShape::Classic, ColourRule::Nearest, dither, false}},
      {"nearest, dither 100", {PictureShape::Classic, ColourRule::Nearest, 100, false}},
      {"fill", {PictureShape::Fill, ColourRule::Truncate, 0, false}},
      {"fit", {PictureShape::Fit, ColourRule::Truncate, 0, false}},
      {"best", album::ConversionSettings::Best()},
      {"best, brighten (*)", brightened},
  };
}

// Held for the whole run, since every choice converts the same bitmaps again.
struct Picture {
  std::string name;
  album::FreeImageBitmap bitmap;
};

std::vector<Picture> Pictures(const std::vector<fs::path>& folders) {
  std::vector<Picture> pictures;
  std::uint32_t seed = 1;
  // Seeds count up from 1 in sample order, so reordering the samples changes which seed each one
  // gets.
  for (const tools::SamplePicture& sample : tools::DefaultSamples())
    pictures.push_back({sample.name, tools::MakeSamplePicture(sample.width, sample.height, seed++)});
  for (const fs::path& folder : folders) {
    // With the error code, a folder that cannot be opened gives an empty walk instead of an
    // exception.
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
      if (entry.is_regular_file(ec)) files.push_back(entry.path());
    // A directory walk has no set order; sorting keeps the pictures in the same order from run to
    // run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const album::PictureHeader header = album::ReadPictureHeader(file);
      // Files that do not read as pictures are passed over silently, so a folder may hold other
      // things too.
      if (header.status != album::PictureFileStatus::Read) continue;
      album::DecodedPicture decoded = album::DecodePicture(file, header.format, true);
      // A copy: the decoded pixels live in the reader's mapping, which goes with `decoded`.
      if (decoded.ok())
        pictures.push_back({file.filename().string(), album::FreeImageBitmap(FreeImage_Clone(decoded.bitmap.get()))});
    }
  }
  return pictures;
}

// Counts the calling thread only: waiting, or work done on another thread, does not show.
double CpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

int RunQualityBench(const std::vector<fs::path>& folders) {
  const std::vector<Picture> pictures = Pictures(folders);
  if (pictures.empty()) return 1;
  std::printf(
      "quality: %zu pictures (the samples and %zu folder(s)), each record against the 24-bit\n"
      "240x160 picture of the same shape; CPU per picture on one thread, decode not counted\n\n",
      pictures.size(), folders.size());
  std::printf("| choice | mean CIEDE2000 | smooth-area CIEDE2000 | PSNR dB | CPU ms |\n|---|---|---|---|---|\n");
  double classicSmooth = 0;
  for (const Choice& choice : Choices()) {
    Quality sum;
    double cpu = 0;
    for (const Picture& picture : pictures) {
      // Made with the choice's own settings, so a fill or fit row is not charged for its different
      // framing. It is also made before the clock starts, so its cost stays out of the CPU column.
      const album::FreeImageBitmap reference = album::MakeScreenPicture(picture.bitmap.get(), choice.settings, true);
      album::FixedChoices observer(true, choice.settings);
      const double start = CpuSeconds();
      const auto converted = album::ConvertPictureToRecord(picture.bitmap.get(), observer);
      cpu += CpuSeconds() - start;
      if (!reference || !converted) {
        std::fprintf(stderr, "zelvik-bench: %s did not convert\n", picture.name.c_str());
        return 1;
      }
      const album::FreeImageBitmap shown = album::RecordToBitmap(converted->record.data());
      const Quality q = CompareImages(RgbImageOf(reference.get()), RgbImageOf(shown.get()));
      sum.deltaE += q.deltaE, sum.smoothDeltaE += q.smoothDeltaE, sum.psnr += q.psnr;
    }
    const auto n = static_cast<double>(pictures.size());
    // Stays 0 until the classic row has run, and a row printed before that would show +0 %. With
    // classic at 4.00, a choice at 3.00 prints -25 %.
    if (choice.settings.IsClassic()) classicSmooth = sum.smoothDeltaE / n;
    std::printf("| %s | %.2f | %.2f (%+.0f %%) | %.2f | %.1f |\n", choice.name, sum.deltaE / n, sum.smoothDeltaE / n,
                classicSmooth > 0 ? 100.0 * (sum.smoothDeltaE / n / classicSmooth - 1) : 0.0, sum.psnr / n,
                1000.0 * cpu / n);
  }
  std::printf(
      "\n(*) measured against the unbrightened picture: brightening is for the original handheld's\n"
      "unlit screen, so on a PC it is meant to differ.\n");
  return 0;
}

}  // namespace bench

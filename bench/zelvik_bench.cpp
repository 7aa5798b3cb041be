// zelvik-bench: builds an album from generated large photos and prints where the time goes
// (decode, conversion, write) for each picture, the totals, and the peak memory.
//
//   zelvik-bench [--count N] [--width W] [--height H] [--format jpg|png] [--dir DIR] [--threads N]
//
// Every second picture is portrait, so turning is measured too. The pictures are made in a
// child process (and kept in DIR when given, to be reused), so the memory figures are the
// album builder's own. With --threads above 1 the pictures are converted side by side as the
// command line and the window do; the split per picture is then not measured, only the whole.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "album/AlbumBuild.h"
#include "album/AlbumLayout.h"
#include "album/FreeImageBitmap.h"
#include "picturelist/PictureList.h"
#include "tools/SamplePictures.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  int count = 8;
  int width = 4000;  // 12 megapixels
  int height = 3000;
  FREE_IMAGE_FORMAT format = FIF_JPEG;
  std::string dir;
  unsigned threads = 1;
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr, "zelvik-bench: %s\nusage: zelvik-bench [--count N] [--width W] [--height H] "
                       "[--format jpg|png] [--dir DIR] [--threads N]\n", why);
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") Usage("builds an album from generated photos and times it");
    if (i + 1 >= argc) Usage(("option " + arg + " needs a value").c_str());
    const std::string value = argv[++i];
    if (arg == "--count") {
      options.count = std::atoi(value.c_str());
    } else if (arg == "--width") {
      options.width = std::atoi(value.c_str());
    } else if (arg == "--height") {
      options.height = std::atoi(value.c_str());
    } else if (arg == "--format") {
      if (value != "jpg" && value != "png") Usage("--format takes jpg or png");
      options.format = value == "jpg" ? FIF_JPEG : FIF_PNG;
    } else if (arg == "--dir") {
      options.dir = value;
    } else if (arg == "--threads") {
      options.threads = static_cast<unsigned>(std::max(1, std::atoi(value.c_str())));
    } else {
      Usage(("unknown option " + arg).c_str());
    }
  }
  if (options.count < 1 || options.width < 1 || options.height < 1) Usage("count and sizes must be positive");
  return options;
}

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

long PeakMegabytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

std::string PictureName(const Options& options, int i) {
  char name[64];
  std::snprintf(name, sizeof name, "photo-%03d.%s", i + 1, options.format == FIF_JPEG ? "jpg" : "png");
  return name;
}

// Writes the pictures that are not there yet, in a child process.
bool MakePictures(const Options& options, const fs::path& folder) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    for (int i = 0; i < options.count; ++i) {
      const fs::path file = folder / PictureName(options, i);
      if (fs::exists(file)) continue;
      const bool portrait = i % 2 == 1;
      const album::FreeImageBitmap bitmap = tools::MakeSamplePicture(
          portrait ? options.height : options.width, portrait ? options.width : options.height, static_cast<std::uint32_t>(i + 1));
      // Quality 90, as cameras and phones save.
      if (!bitmap || !FreeImage_Save(options.format, bitmap.get(), file.c_str(), options.format == FIF_JPEG ? 90 : 0))
        ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Takes the time at every line the build shows: a picture row goes "Loading" (decode),
// "Converting to 24 bits" ... "Output to Album" (conversion), then record and thumbnail out
// until the row is done (write).
class TimingProgress : public album::BuildProgress {
 public:
  struct Row {
    Clock::time_point loading, converting, output, done;
    std::vector<std::pair<std::string, Clock::time_point>> steps;
  };

  explicit TimingProgress(unsigned threads) : threads_(threads) {}
  bool AutoRotate() override { return true; }
  unsigned ConversionThreads() const override { return threads_; }
  void Begin(std::int32_t) override { begin = Clock::now(); }
  void SetTopLine(std::string_view text) override {
    if (text.rfind("Picture", 0) == 0) rows.emplace_back();
  }
  void SetStatusLine(std::string_view text) override {
    const Clock::time_point now = Clock::now();
    if (text == "Writing Thumbs") {
      finishing = now;
      return;
    }
    if (rows.empty()) return;
    Row& row = rows.back();
    if (text == "Loading") row.loading = now;
    if (text == "Converting to 24 bits") row.converting = now;
    if (text == "Output to Album") row.output = now;
    row.steps.emplace_back(std::string(text), now);
  }
  void Advance(std::int32_t) override {}
  bool GoOn() override { return true; }
  void RowDone() override {
    if (!rows.empty()) rows.back().done = Clock::now();
  }
  void End() override { end = Clock::now(); }

  std::vector<Row> rows;
  Clock::time_point begin, finishing, end;

 private:
  unsigned threads_;
};

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  const album::FreeImageLibrary freeImage;

  std::string work = (fs::temp_directory_path() / "zelvik-bench-XXXXXX").string();
  if (!::mkdtemp(work.data())) Usage("cannot make a temporary folder");
  const fs::path pictures = options.dir.empty() ? fs::path(work) / "pictures" : fs::absolute(options.dir);
  fs::create_directories(pictures);
  std::printf("zelvik-bench: %d photos of %dx%d (every second one portrait), %s, in %s\n", options.count,
              options.width, options.height, options.format == FIF_JPEG ? "JPEG quality 90" : "PNG",
              pictures.c_str());
  std::fflush(stdout);
  const Clock::time_point making = Clock::now();
  if (!MakePictures(options, pictures)) Usage("could not write the pictures");
  std::printf("pictures ready in %.1f s\n", Milliseconds(Clock::now() - making) / 1000);
  fs::current_path(work);

  // A viewer image of 64 KiB, the size of a small handheld program.
  album::ViewerImage viewer;
  viewer.rawSize = viewer.paddedSize = 65536;
  viewer.bytes.assign(viewer.paddedSize, 0);

  struct : album::Prompter {
    bool AskYesNo(album::QuestionId, std::string_view, std::string_view) override { return true; }
    void Warn(std::string_view caption, std::string_view text) override {
      std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                   static_cast<int>(text.size()), text.data());
    }
  } prompter;
  picturelist::PlainPictureRows rows;
  picturelist::PictureListEvents events;
  picturelist::PictureList list(rows, viewer, prompter, events);
  list.SetCartridgeSize(album::kDefaultCartridgeSizeIndex);

  const Clock::time_point adding = Clock::now();
  static_cast<void>(list.AddPath(pictures.string(), picturelist::DroppedKind::Folder));
  const double addMs = Milliseconds(Clock::now() - adding);
  const long peakAfterAdding = PeakMegabytes();
  if (rows.Count() != options.count) {
    std::fprintf(stderr, "zelvik-bench: %d of %d pictures were added\n", rows.Count(), options.count);
    return 1;
  }

  TimingProgress progress(options.threads);
  const album::BuildReport report = album::BuildAlbum(fs::path(work) / "bench.gba", list, viewer,
                                                      list.pictureCapacity(), progress, prompter);
  if (!report.ok()) {
    std::fprintf(stderr, "zelvik-bench: %s\n", album::DescribeBuild(report).c_str());
    return 1;
  }
  const long peakAfterBuild = PeakMegabytes();

  const double n = static_cast<double>(progress.rows.size());
  const double buildMs = Milliseconds(progress.end - progress.begin);
  // Side by side, the step texts of a picture are shown when its turn comes: only the whole counts.
  if (options.threads == 1) {
    std::printf("\n%-16s %10s %10s %10s %10s\n", "picture", "decode ms", "convert ms", "write ms", "total ms");
    double decodeSum = 0, convertSum = 0, writeSum = 0;
    std::map<std::string, double> stepSums;
    for (std::size_t i = 0; i < progress.rows.size(); ++i) {
      const TimingProgress::Row& row = progress.rows[i];
      const double decode = Milliseconds(row.converting - row.loading);
      const double convert = Milliseconds(row.output - row.converting);
      const double write = Milliseconds(row.done - row.output);
      decodeSum += decode;
      convertSum += convert;
      writeSum += write;
      std::printf("%-16s %10.1f %10.1f %10.1f %10.1f\n", PictureName(options, static_cast<int>(i)).c_str(), decode,
                  convert, write, decode + convert + write);
      for (std::size_t s = 1; s + 1 < row.steps.size(); ++s) {
        stepSums[row.steps[s].first] += Milliseconds(row.steps[s + 1].second - row.steps[s].second);
      }
    }
    std::printf("%-16s %10.1f %10.1f %10.1f %10.1f\n", "mean", decodeSum / n, convertSum / n, writeSum / n,
                (decodeSum + convertSum + writeSum) / n);

    std::printf("\nconversion steps, summed over all pictures:\n");
    for (const char* step : {"Converting to 24 bits", "Rotate", "Crop", "Rescale to GBA resolution", "Color Quantize",
                             "Generate Thumb"})
      std::printf("  %-28s %10.1f ms\n", step, stepSums[step]);
  }

  std::printf("\nadding (probing decodes each picture once): %.1f ms\n", addMs);
  std::printf("build with %u conversion%s at once, start to album in place: %.1f ms (%.2f s per picture)\n",
              options.threads, options.threads == 1 ? "" : "s", buildMs, buildMs / n / 1000);
  std::printf("  of which thumbnails, closing and copy: %.1f ms\n", Milliseconds(progress.end - progress.finishing));
  std::printf("album: %d pictures, %ju bytes\n", report.written,
              static_cast<std::uintmax_t>(fs::file_size(fs::path(work) / "bench.gba")));
  std::printf("peak memory (ru_maxrss): %ld MB after adding, %ld MB after the build\n", peakAfterAdding,
              peakAfterBuild);

  fs::current_path(fs::temp_directory_path());
  std::error_code ec;
  fs::remove_all(work, ec);
  return 0;
}

// zelvik-probe-bench: what reading only the header saves when a folder of photos is added.
// Prints, for generated baseline and progressive JPEGs, the time per file of the header read
// probing does, of FreeImage's own header-only load and of a full decode; then adding the
// whole folder to a list (header-only probing) against decoding every file of it; then the
// cost of probing a 778-byte PNG header that claims 60000 x 60000 pixels. Asserts nothing.
//
//   zelvik-probe-bench [--count N] [--width W] [--height H] [--dir DIR]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "album/PictureDecode.h"
#include "picturelist/PictureList.h"
#include "tools/SamplePictures.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  int count = 20;
  int width = 4000;  // 12 megapixels
  int height = 3000;
  std::string dir;
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr, "zelvik-probe-bench: %s\nusage: zelvik-probe-bench [--count N] [--width W] [--height H] [--dir DIR]\n",
               why);
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) Usage(("option " + arg + " needs a value").c_str());
    const std::string value = argv[++i];
    if (arg == "--count") options.count = std::atoi(value.c_str());
    else if (arg == "--width") options.width = std::atoi(value.c_str());
    else if (arg == "--height") options.height = std::atoi(value.c_str());
    else if (arg == "--dir") options.dir = value;
    else Usage(("unknown option " + arg).c_str());
  }
  if (options.count < 1 || options.width < 1 || options.height < 1) Usage("count and sizes must be positive");
  return options;
}

struct Cost {
  double wallMs = 0;
  double cpuMs = 0;
};

double CpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

Cost Measure(const std::function<void()>& work) {
  const auto wall = std::chrono::steady_clock::now();
  const double cpu = CpuMs();
  work();
  return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count(), CpuMs() - cpu};
}

// A folder of photos, every second one portrait, saved at quality 90 as cameras do.
std::vector<std::string> MakeFolder(const Options& options, const fs::path& folder, bool progressive) {
  fs::create_directories(folder);
  std::vector<std::string> files;
  for (int i = 0; i < options.count; ++i) {
    const fs::path file = folder / ("photo-" + std::to_string(1000 + i) + ".jpg");
    files.push_back(file.string());
    if (fs::exists(file)) continue;
    const bool portrait = i % 2 == 1;
    const album::FreeImageBitmap bitmap = tools::MakeSamplePicture(
        portrait ? options.height : options.width, portrait ? options.width : options.height, static_cast<std::uint32_t>(i + 1));
    if (!FreeImage_Save(FIF_JPEG, bitmap.get(), file.c_str(), 90 | (progressive ? JPEG_PROGRESSIVE : 0))) {
      std::fprintf(stderr, "zelvik-probe-bench: cannot write %s\n", file.c_str());
      std::exit(1);
    }
  }
  return files;
}

class QuietPrompter : public album::Prompter {
 public:
  bool AskYesNo(album::QuestionId, std::string_view, std::string_view) override { return true; }
  void Warn(std::string_view, std::string_view) override {}
};

void Row(const char* what, const Cost& cost, int files) {
  std::printf("  %-44s %9.2f ms/file wall  %9.2f ms/file CPU\n", what, cost.wallMs / files, cost.cpuMs / files);
}

void MeasureFolder(const Options& options, const fs::path& root, bool progressive) {
  const fs::path folder = root / (progressive ? "progressive" : "baseline");
  const std::vector<std::string> files = MakeFolder(options, folder, progressive);
  const int n = static_cast<int>(files.size());
  std::printf("%d %s JPEGs of %dx%d:\n", n, progressive ? "progressive" : "baseline", options.width, options.height);

  const Cost header = Measure([&] {
    for (const std::string& file : files)
      if (album::ReadPictureHeader(file).status != album::PictureFileStatus::Read) std::exit(1);
  });
  const Cost noPixels = Measure([&] {
    for (const std::string& file : files) album::FreeImageBitmap(FreeImage_Load(FIF_JPEG, file.c_str(), FIF_LOAD_NOPIXELS));
  });
  const Cost full = Measure([&] {
    for (const std::string& file : files)
      if (!album::DecodePicture(file, FIF_JPEG, true).ok()) std::exit(1);
  });
  Row("probing's header read (one thread)", header, n);
  Row("FreeImage header-only load (one thread)", noPixels, n);
  Row("full decode, as probing did (one thread)", full, n);
  std::printf("  header read saves %.0fx the CPU of a full decode\n", full.cpuMs / std::max(header.cpuMs, 1e-3));

  // The whole add as the window and the command line do it (files examined ahead on every core).
  const album::ViewerImage viewer;
  QuietPrompter prompter;
  picturelist::PlainPictureRows rows;
  picturelist::PictureListEvents events;
  picturelist::PictureList list(rows, viewer, prompter, events);
  list.SetCartridgeSize(4);
  const Cost add = Measure([&] { (void)list.AddPath(folder.string(), picturelist::DroppedKind::Folder); });
  std::printf("  adding the folder: %d rows in %.1f ms wall, %.1f ms CPU (full decoding of every file: %.0f ms CPU, %.0fx more)\n",
              rows.Count(), add.wallMs, add.cpuMs, full.cpuMs, full.cpuMs / std::max(add.cpuMs, 1e-3));
}

// The header of a PNG claiming 60000 x 60000 pixels, probed in a child so its peak memory is its own.
void MeasureBomb(const fs::path& root) {
  const fs::path file = root / "bomb.png";
  const std::vector<std::uint8_t> png = tools::OversizedPngHeader(60000, 60000);
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out || std::fwrite(png.data(), 1, png.size(), out) != png.size() || std::fclose(out) != 0) std::exit(1);
  const pid_t child = ::fork();
  if (child == 0) {
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const album::ViewerImage viewer;
    const auto wall = std::chrono::steady_clock::now();
    const picturelist::ExaminedPicture examined = picturelist::ExaminePath(file.string(), viewer);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
    ::getrusage(RUSAGE_SELF, &after);
    std::printf("%ju-byte PNG header claiming %dx%d: probed in %.2f ms, peak memory +%ld kB, %s\n",
                static_cast<std::uintmax_t>(fs::file_size(file)), examined.entry.width, examined.entry.height, ms,
                after.ru_maxrss - before.ru_maxrss,
                examined.verdict == picturelist::ProbeVerdict::LargePicture ? "the question is asked" : "NOT asked");
    std::fflush(stdout);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  const album::FreeImageLibrary freeImage;
  const fs::path root = options.dir.empty() ? fs::temp_directory_path() / ("zelvik-probe-bench-" + std::to_string(::getpid()))
                                            : fs::path(options.dir);
  fs::create_directories(root);
  MeasureBomb(root);
  MeasureFolder(options, root, false);
  MeasureFolder(options, root, true);
  if (options.dir.empty()) fs::remove_all(root);
  return 0;
}

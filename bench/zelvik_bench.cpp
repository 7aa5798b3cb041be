// zelvik-bench: where the time and memory of adding and building go, on the sample pictures and
// on generated 12 and 24 megapixel photos, against the plain FreeImage conversion.
//
//   zelvik-bench [--count N] [--format jpg|png] [--dir DIR] [--threads N] [--formats-only]
//   zelvik-bench --quality [FOLDER]...   (see QualityBench.h)
//   zelvik-bench --hostile               (what pictures that hurt FreeImage's readers cost)
//   zelvik-bench --corpus|--pipeline|--versus|--bombs ...  (the program against FreeImage's pipeline,
//                                        as processes: see PipelineVersus.h)
//
// For each set of pictures it prints:
//   - probing, per file: CPU of reading the header only (FIF_LOAD_NOPIXELS) and of a full decode;
//   - the window's picture preview, per file: CPU from the whole decode and from the reduced one;
//   - conversion, per picture, on one thread: CPU of the decode, of the plain FreeImage pipeline
//     (FreeImage_ConvertTo24Bits, _Rotate, _Copy, _Rescale twice, _ColorQuantize) and of ours,
//     their ratio with and without the decode, the peak memory of each, and whether both gave
//     the same bytes;
//   - adding the folder and building the album with one thread and with every thread: wall time,
//     CPU and the peak memory of the process;
//   - one picture built alone with one and with every thread (its rescales share the rows).
// Then, for one 12 MP photo saved as JPEG (quality 90), HEIC, AVIF and JPEG XL, through the
// engine's own probe and decoder: CPU of the probe (header only), of the decode and of the
// conversion on one thread, and the decode's wall time and CPU with every thread.
// Every measurement runs in a child process of its own, so its memory figure is its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "album/base/EveryCore.h"
#include "album/base/FreeImageBitmap.h"
#include "album/build/AlbumBuild.h"
#include "album/convert/PictureConversion.h"
#include "album/decode/PictureDecode.h"
#include "album/decode/PictureReader.h"
#include "album/format/AlbumLayout.h"
#include "bench/PipelineVersus.h"
#include "bench/QualityBench.h"
#include "picturelist/PictureList.h"
#include "picturelist/SelectionPreview.h"
#include "support/SilentProgress.h"
#include "tools/FreeImagePipeline.h"
#include "tools/HostilePictures.h"
#include "tools/ModernEncode.h"
#include "tools/SamplePictures.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  int count = 4;
  FREE_IMAGE_FORMAT format = FIF_JPEG;
  std::string dir;
  unsigned threads = album::EveryCore();
  bool formatsOnly = false;  // only the photo in each format
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "zelvik-bench: %s\nusage: zelvik-bench [--count N] [--format jpg|png] [--dir DIR] [--threads N] "
               "[--formats-only]\n"
               "       zelvik-bench --quality [FOLDER]...\n",
               why);
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") Usage("measures adding and building against the plain FreeImage conversion");
    if (arg == "--formats-only") {
      options.formatsOnly = true;
      continue;
    }
    if (i + 1 >= argc) Usage(("option " + arg + " needs a value").c_str());
    const std::string value = argv[++i];
    if (arg == "--count") {
      options.count = std::atoi(value.c_str());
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
  if (options.count < 1) Usage("--count must be positive");
  return options;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// CPU of the whole process (every thread, ended ones included) and of its picture reader
// processes, those it waited for and those still running, so far, in seconds.
double ProcessCpu() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  rusage readers{};
  ::getrusage(RUSAGE_CHILDREN, &readers);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 + seconds(readers.ru_utime) +
         seconds(readers.ru_stime) + album::RunningReadersUsage().cpuSeconds;
}

// The largest peak resident memory of the picture readers of this process, in MB.
long ReaderPeakMb() {
  rusage readers{};
  ::getrusage(RUSAGE_CHILDREN, &readers);
  return std::max(readers.ru_maxrss, album::RunningReadersUsage().peakKilobytes) / 1024;
}

// Runs work(figures) in a child process; figures is a plain struct the child fills in and
// hands back through a pipe. peakMb is the child's peak resident memory.
template <class Figures, class Work>
bool InChild(Figures& figures, long& peakMb, const Work& work) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::close(fds[0]);
    Figures mine{};
    const bool ok = work(mine);
    if (ok && ::write(fds[1], &mine, sizeof mine) != static_cast<ssize_t>(sizeof mine)) ::_exit(1);
    ::_exit(ok ? 0 : 1);
  }
  ::close(fds[1]);
  const bool got = ::read(fds[0], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
  ::close(fds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  peakMb = usage.ru_maxrss / 1024;
  return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Picture {
  std::string name;
  int width, height;
  FREE_IMAGE_FORMAT format;
  int saveFlags;
};

struct PictureSet {
  std::string title;
  fs::path folder;
  std::vector<Picture> pictures;
};

std::vector<PictureSet> PictureSets(const Options& options, const fs::path& root) {
  std::vector<PictureSet> sets;
  PictureSet samples{"sample pictures", root / "samples", {}};
  for (const tools::SamplePicture& sample : tools::DefaultSamples())
    samples.pictures.push_back(
        {sample.name, sample.width, sample.height, sample.format, sample.format == FIF_JPEG ? JPEG_QUALITYGOOD : 0});
  sets.push_back(std::move(samples));
  const char* extension = options.format == FIF_JPEG ? ".jpg" : ".png";
  for (const auto& [title, width, height] :
       {std::tuple{"12 MP photos", 4000, 3000}, std::tuple{"24 MP photos", 6000, 4000}}) {
    PictureSet set{title, root / (std::to_string(width * height / 1000000) + "mp"), {}};
    for (int i = 0; i < options.count; ++i) {
      // Every second photo is portrait, so turning is measured too; quality 90, as cameras save.
      const bool portrait = i % 2 == 1;
      set.pictures.push_back({"photo-" + std::to_string(i + 1) + extension, portrait ? height : width,
                              portrait ? width : height, options.format, options.format == FIF_JPEG ? 90 : 0});
    }
    sets.push_back(std::move(set));
  }
  return sets;
}

// Writes the pictures that are not there yet (in a child: the memory it takes stays there).
bool MakePictures(const PictureSet& set) {
  struct None {
    int unused;
  } none{};
  long peak = 0;
  return InChild(none, peak, [&](None&) {
    fs::create_directories(set.folder);
    for (std::size_t i = 0; i < set.pictures.size(); ++i) {
      const Picture& picture = set.pictures[i];
      const fs::path file = set.folder / picture.name;
      if (fs::exists(file)) continue;
      const album::FreeImageBitmap bitmap =
          tools::MakeSamplePicture(picture.width, picture.height, static_cast<std::uint32_t>(i + 1));
      if (!bitmap || !FreeImage_Save(picture.format, bitmap.get(), file.c_str(), picture.saveFlags)) return false;
    }
    return true;
  });
}

struct ProbeFigures {
  double headerMs = 0;  // CPU per file
  double fullMs = 0;
};

bool MeasureProbing(const std::vector<fs::path>& files, ProbeFigures& figures, long& peak) {
  return InChild(figures, peak, [&](ProbeFigures& out) {
    for (const bool header : {true, false}) {
      const double start = ProcessCpu();
      for (const fs::path& file : files) {
        const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(file.c_str(), 0);
        const album::FreeImageBitmap bitmap(FreeImage_Load(format, file.c_str(), header ? FIF_LOAD_NOPIXELS : 0));
        if (!bitmap || FreeImage_GetWidth(bitmap.get()) == 0) return false;
      }
      (header ? out.headerMs : out.fullMs) = (ProcessCpu() - start) * 1000 / static_cast<double>(files.size());
    }
    return true;
  });
}

struct PreviewFigures {
  double fullMs = 0;     // CPU per picture, whole decode
  double reducedMs = 0;  // decoded only as large as the window's preview area
};

// The window's picture preview: the picture prepared and scaled into a 530 x 400 area, from the
// whole decode and from the decode reduced to the area (album::DecodeOptions::reducedTo).
bool MeasurePreview(const std::vector<fs::path>& files, PreviewFigures& figures, long& peak) {
  return InChild(figures, peak, [&](PreviewFigures& out) {
    constexpr int kAreaWidth = 530, kAreaHeight = 400;
    const album::ViewerImage noViewer;
    for (const bool reduced : {false, true}) {
      const double start = ProcessCpu();
      for (const fs::path& file : files) {
        picturelist::PictureEntry entry;
        entry.path = file;
        entry.format = FreeImage_GetFileType(file.c_str(), 0);
        entry.pictureCount = 1;
        const album::FreeImageBitmap prepared =
            picturelist::PreparePreviewBitmap(entry, noViewer, reduced ? kAreaWidth : 0);
        if (!prepared) return false;
        if (!picturelist::ScalePreview(prepared.get(), kAreaWidth, kAreaHeight).bitmap) return false;
      }
      (reduced ? out.reducedMs : out.fullMs) = (ProcessCpu() - start) * 1000 / static_cast<double>(files.size());
    }
    return true;
  });
}

struct ConversionFigures {
  double decode = 0;  // CPU seconds per picture, one thread (ours: the reader process's too)
  double convert = 0;
  long readerPeakMb = 0;
  std::uint64_t digest = 14695981039346656037u;  // of every record and thumbnail, in order (FNV-1a)
};

void AddToDigest(std::uint64_t& digest, const void* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) digest = (digest ^ static_cast<const std::uint8_t*>(data)[i]) * 1099511628211u;
}

// Decodes and converts every file, the plain FreeImage way or ours (through the one decoder,
// in the reader process), on one thread.
bool MeasureConversion(const std::vector<fs::path>& files, bool plain, ConversionFigures& figures, long& peak) {
  return InChild(figures, peak, [&](ConversionFigures& out) {
    for (const fs::path& file : files) {
      double start = ProcessCpu();
      const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(file.c_str(), 0);
      album::FreeImageBitmap plainSource;
      album::DecodedPicture decoded;
      if (plain)
        plainSource.reset(FreeImage_Load(format, file.c_str(), 0));
      else
        decoded = album::DecodePicture(file, format, true);
      FIBITMAP* source = plain ? plainSource.get() : decoded.bitmap.get();
      if (!source) return false;
      out.decode += ProcessCpu() - start;

      start = ProcessCpu();
      if (plain) {
        const tools::PipelinePicture picture = tools::RunFreeImagePipeline(source, true);
        out.convert += ProcessCpu() - start;
        AddToDigest(out.digest, picture.record.data(), picture.record.size());
        for (const std::uint16_t colour : picture.thumb) {
          const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8)};
          AddToDigest(out.digest, bytes, 2);  // as the album stores it
        }
        continue;
      }
      testing_support::SilentProgress observer;
      const auto ours = album::ConvertPictureToRecord(source, observer, 1);
      out.convert += ProcessCpu() - start;
      if (!ours) return false;
      AddToDigest(out.digest, ours->record.data(), ours->record.size());
      std::vector<std::uint8_t> strip(album::kStripSize, 0);
      album::PlaceThumbnail(ours->thumbnail.get(), strip.data(), 0);
      for (int y = 0; y < album::kThumbHeight; ++y)
        AddToDigest(out.digest, strip.data() + album::kStripRowBytes * y, 2 * album::kThumbWidth);
    }
    out.decode /= static_cast<double>(files.size());
    out.convert /= static_cast<double>(files.size());
    out.readerPeakMb = ReaderPeakMb();
    return true;
  });
}

class SilentPrompter : public album::Prompter {
 public:
  bool AskYesNo(album::QuestionId, std::string_view, std::string_view) override { return true; }
  void Warn(std::string_view caption, std::string_view text) override {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
  }
};

struct BuildFigures {
  double addWall = 0, addCpu = 0;  // seconds, adding the folder (or the file)
  double buildWall = 0, buildCpu = 0;
  int pictures = 0;
};

// Adds `what` (a folder, or one file) to a fresh list and builds the album with `threads`
// conversions at once, in the working folder `work`.
bool MeasureBuild(const fs::path& what, bool folder, unsigned threads, const fs::path& work, BuildFigures& figures,
                  long& peak) {
  return InChild(figures, peak, [&](BuildFigures& out) {
    fs::current_path(work);     // the build's temporary file goes here
    album::ViewerImage viewer;  // 64 KiB, the size of a small handheld program
    viewer.rawSize = viewer.paddedSize = 65536;
    viewer.bytes.assign(viewer.paddedSize, 0);
    SilentPrompter prompter;
    picturelist::PlainPictureRows rows;
    picturelist::PictureListEvents events;
    picturelist::PictureList list(rows, viewer, prompter, events);
    list.SetCartridgeSize(album::kDefaultCartridgeSizeIndex);

    Clock::time_point start = Clock::now();
    double cpu = ProcessCpu();
    const picturelist::AddReport added =
        list.AddPath(what, folder ? picturelist::DroppedKind::Folder : picturelist::DroppedKind::File);
    out.addWall = Seconds(Clock::now() - start);
    out.addCpu = ProcessCpu() - cpu;
    if (!added.AllAdded()) std::fprintf(stderr, "zelvik-bench: not every picture of %s was added\n", what.c_str());

    testing_support::SilentProgress progress(threads);
    start = Clock::now();
    cpu = ProcessCpu();
    const album::BuildReport report =
        album::BuildAlbum(work / "bench.gba", list, viewer, list.pictureCapacity(), progress, prompter);
    out.buildWall = Seconds(Clock::now() - start);
    out.buildCpu = ProcessCpu() - cpu;
    out.pictures = report.written;
    if (!report.ok()) std::fprintf(stderr, "zelvik-bench: %s\n", album::DescribeBuild(report).c_str());
    return report.ok();
  });
}

void Report(const PictureSet& set, const Options& options, const fs::path& work) {
  std::vector<fs::path> files;
  for (const Picture& picture : set.pictures) files.push_back(set.folder / picture.name);
  std::printf("\n== %s: %zu pictures in %s ==\n", set.title.c_str(), files.size(), set.folder.c_str());

  ProbeFigures probe;
  long peak = 0;
  if (MeasureProbing(files, probe, peak))
    std::printf("probing, CPU per file:     header only %8.2f ms   full decode %8.2f ms   (%.0fx less)\n",
                probe.headerMs, probe.fullMs, probe.fullMs / std::max(probe.headerMs, 1e-6));
  else
    std::printf("probing: a file did not load\n");

  PreviewFigures preview;
  if (MeasurePreview(files, preview, peak))
    std::printf("window preview, CPU each:  whole decode %8.2f ms   reduced decode %8.2f ms   (%.0f %%)\n",
                preview.fullMs, preview.reducedMs, 100 * preview.reducedMs / std::max(preview.fullMs, 1e-6));
  else
    std::printf("window preview: a file did not load\n");

  ConversionFigures plain, ours;
  long plainPeak = 0, oursPeak = 0;
  if (MeasureConversion(files, true, plain, plainPeak) && MeasureConversion(files, false, ours, oursPeak)) {
    std::printf("conversion, CPU per picture on one thread:\n");
    std::printf("  decode: FreeImage %.3f s | ours, in the reader process %.3f s (%+.1f ms a picture)\n", plain.decode,
                ours.decode, (ours.decode - plain.decode) * 1000);
    std::printf("  conversion: FreeImage pipeline %.3f s | ours %.3f s | ours/FreeImage %.2f\n", plain.convert,
                ours.convert, ours.convert / plain.convert);
    std::printf("  with the decode: FreeImage %.3f s | ours %.3f s | ours/FreeImage %.2f\n",
                plain.decode + plain.convert, ours.decode + ours.convert,
                (ours.decode + ours.convert) / (plain.decode + plain.convert));
    std::printf("  peak memory decoding and converting: FreeImage %ld MB | ours %ld MB, its reader process %ld MB\n",
                plainPeak, oursPeak, ours.readerPeakMb);
    std::printf("  records and thumbnails: %s\n", plain.digest == ours.digest ? "identical" : "DIFFERENT");
  } else {
    std::printf("conversion: a picture did not load or convert\n");
  }

  std::vector<unsigned> threadCounts = {1};
  if (options.threads > 1) threadCounts.push_back(options.threads);
  for (const unsigned threads : threadCounts) {
    BuildFigures build;
    if (MeasureBuild(set.folder, true, threads, work, build, peak))
      std::printf(
          "folder, %u thread%s: adding %.2f s wall (%.2f s CPU) | build %.2f s wall, %.2f s CPU, %.2f s a "
          "picture | peak memory %ld MB\n",
          threads, threads == 1 ? " " : "s", build.addWall, build.addCpu, build.buildWall, build.buildCpu,
          build.buildWall / std::max(1, build.pictures), peak);
    else
      std::printf("folder, %u threads: the build failed\n", threads);
  }
  for (const unsigned threads : threadCounts) {
    BuildFigures alone;
    if (MeasureBuild(files.front(), false, threads, work, alone, peak))
      std::printf("%s alone, %u thread%s: build %.2f s wall, %.2f s CPU | peak memory %ld MB\n",
                  files.front().filename().c_str(), threads, threads == 1 ? " " : "s", alone.buildWall, alone.buildCpu,
                  peak);
  }
}

struct FormatFile {
  const char* title;
  const char* name;
  int encoding;  // -1: JPEG through FreeImage; else a tools::ModernFormat
};
constexpr FormatFile kFormatFiles[] = {{"JPEG", "photo.jpg", -1},
                                       {"HEIC", "photo.heic", static_cast<int>(tools::ModernFormat::Heic)},
                                       {"AVIF", "photo.avif", static_cast<int>(tools::ModernFormat::Avif)},
                                       {"JPEG XL", "photo.jxl", static_cast<int>(tools::ModernFormat::Jxl)}};

// One 12 MP photo in each format, made with the encoders' faster settings (what is measured is
// the decoding, not how well the file was made).
bool MakeFormatPictures(const fs::path& folder) {
  struct None {
    int unused;
  } none{};
  long peak = 0;
  return InChild(none, peak, [&](None&) {
    fs::create_directories(folder);
    const album::FreeImageBitmap photo = tools::MakeSamplePicture(4000, 3000, 1);
    if (!photo) return false;
    for (const FormatFile& format : kFormatFiles) {
      const fs::path file = folder / format.name;
      if (fs::exists(file)) continue;
      tools::ModernEncoding encoding;
      encoding.speed = 1;
      encoding.format = static_cast<tools::ModernFormat>(format.encoding);
      const bool saved = format.encoding < 0 ? FreeImage_Save(FIF_JPEG, photo.get(), file.c_str(), 90)
                                             : tools::SaveModern(file, photo.get(), encoding);
      if (!saved) return false;
    }
    return true;
  });
}

struct FormatFigures {
  double probeMs = 0;                          // CPU per probe
  double decode = 0;                           // CPU seconds, one thread
  double convert = 0;                          // CPU seconds, one thread
  double decodeAllWall = 0, decodeAllCpu = 0;  // with every thread
  std::int64_t bytes = 0;
};

bool MeasureFormat(const fs::path& file, unsigned threads, FormatFigures& figures, long& peak) {
  return InChild(figures, peak, [&](FormatFigures& out) {
    out.bytes = static_cast<std::int64_t>(fs::file_size(file));
    constexpr int kProbes = 20;
    double start = ProcessCpu();
    album::PictureHeader header;
    for (int i = 0; i < kProbes; ++i) header = album::ReadPictureHeader(file);
    out.probeMs = (ProcessCpu() - start) * 1000 / kProbes;
    if (header.status != album::PictureFileStatus::Read) return false;

    start = ProcessCpu();
    album::DecodedPicture decoded = album::DecodePicture(file, header.format, true);
    out.decode = ProcessCpu() - start;
    if (!decoded.ok()) return false;
    start = ProcessCpu();
    testing_support::SilentProgress observer;
    const auto record = album::ConvertPictureToRecord(decoded.bitmap.get(), observer, 1);
    out.convert = ProcessCpu() - start;
    if (!record) return false;
    decoded = {};

    start = ProcessCpu();
    const Clock::time_point wall = Clock::now();
    decoded = album::DecodePicture(file, header.format, true, {.threads = threads});
    out.decodeAllWall = Seconds(Clock::now() - wall);
    out.decodeAllCpu = ProcessCpu() - start;
    return decoded.ok();
  });
}

void ReportFormats(const fs::path& root, const Options& options) {
  const fs::path folder = root / "formats";
  std::printf("\n== one 12 MP photo (4000x3000) in each format, through our probe and decoder ==\n");
  const Clock::time_point making = Clock::now();
  if (!MakeFormatPictures(folder)) {
    std::printf("formats: a file could not be written\n");
    return;
  }
  std::printf("files ready in %.1f s\n", Seconds(Clock::now() - making));
  std::printf("%-8s %9s | %10s | %9s %9s | decode, %u thread%s: %9s %9s | %s\n", "format", "file", "probe CPU",
              "decode", "convert", options.threads, options.threads == 1 ? "" : "s", "wall", "CPU", "peak");
  double jpegProbe = 0, jpegDecode = 0;
  for (const FormatFile& format : kFormatFiles) {
    FormatFigures figures;
    long peak = 0;
    if (!MeasureFormat(folder / format.name, options.threads, figures, peak)) {
      std::printf("%-8s did not probe or decode\n", format.title);
      continue;
    }
    if (format.encoding < 0) jpegProbe = figures.probeMs, jpegDecode = figures.decode;
    std::printf("%-8s %6.2f MB | %7.3f ms | %7.3f s %7.3f s | %23.3f s %7.3f s | %ld MB", format.title,
                static_cast<double>(figures.bytes) / 1e6, figures.probeMs, figures.decode, figures.convert,
                figures.decodeAllWall, figures.decodeAllCpu, peak);
    if (format.encoding >= 0 && jpegDecode > 0)
      std::printf("  (probe %.1fx, decode %.1fx JPEG's)", figures.probeMs / std::max(jpegProbe, 1e-6),
                  figures.decode / jpegDecode);
    std::printf("\n");
  }
}

// What each picture that crashes, hangs or bombs FreeImage's readers costs a build: the wall
// time, CPU and peak memory of decoding it (this process and its reader process), refused
// as too large and, for the bombs, allowed.
int RunHostileBench() {
  std::string work = (fs::temp_directory_path() / "zelvik-hostile-XXXXXX").string();
  if (!::mkdtemp(work.data())) Usage("cannot make a temporary folder");
  std::printf("%-18s %-8s %-44s %8s %8s %10s %10s\n", "picture", "allowed", "outcome", "wall s", "CPU s", "peak MB",
              "reader MB");
  for (const tools::HostilePicture& picture : tools::HostilePictures()) {
    const fs::path file = fs::path(work) / picture.file;
    tools::WriteBytes(file, picture.bytes);
    for (const bool allowLarge : {false, true}) {
      if (allowLarge && picture.kind != tools::HostileKind::Bomb) continue;
      struct Figures {
        double wall = 0, cpu = 0;
        long readerPeakMb = 0;
        char outcome[45] = {};
      } figures;
      long peak = 0;
      InChild(figures, peak, [&](Figures& out) {
        const Clock::time_point start = Clock::now();
        const double cpu = ProcessCpu();
        const album::PictureHeader header = album::ReadPictureHeader(file);
        std::string outcome;
        if (header.status != album::PictureFileStatus::Read) {
          outcome = "probe: " + (header.reason.empty() ? std::string("unreadable") : header.reason);
        } else {
          const album::DecodedPicture decoded = album::DecodePicture(file, header.format, allowLarge);
          outcome = decoded.ok() ? "decoded" : album::DescribeDecodeFailure(decoded);
        }
        out.wall = Seconds(Clock::now() - start);
        out.cpu = ProcessCpu() - cpu;
        out.readerPeakMb = ReaderPeakMb();
        std::snprintf(out.outcome, sizeof out.outcome, "%s", outcome.c_str());
        return true;
      });
      std::printf("%-18s %-8s %-44s %8.2f %8.2f %10ld %10ld\n", picture.file.c_str(), allowLarge ? "yes" : "no",
                  figures.outcome, figures.wall, figures.cpu, peak, figures.readerPeakMb);
    }
  }
  std::error_code ec;
  fs::remove_all(work, ec);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--corpus") return bench::RunCorpus(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "--pipeline") return bench::RunPipeline(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "--versus") return bench::RunVersus(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "--bombs") return bench::RunBombs(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "--hostile") {
    const album::FreeImageLibrary freeImage;
    return RunHostileBench();
  }
  if (argc > 1 && std::string(argv[1]) == "--quality") {
    const album::FreeImageLibrary freeImage;
    return bench::RunQualityBench(std::vector<fs::path>(argv + 2, argv + argc));
  }
  const Options options = ParseOptions(argc, argv);
  const album::FreeImageLibrary freeImage;

  std::string work = (fs::temp_directory_path() / "zelvik-bench-XXXXXX").string();
  if (!::mkdtemp(work.data())) Usage("cannot make a temporary folder");
  const fs::path root = options.dir.empty() ? fs::path(work) / "pictures" : fs::absolute(options.dir);
  std::printf("zelvik-bench: %d generated photos a size (every second one portrait, %s), every thread = %u\n",
              options.count, options.format == FIF_JPEG ? "JPEG" : "PNG", options.threads);

  const std::vector<PictureSet> sets = options.formatsOnly ? std::vector<PictureSet>{} : PictureSets(options, root);
  const Clock::time_point making = Clock::now();
  for (const PictureSet& set : sets)
    if (!MakePictures(set)) Usage("could not write the pictures");
  std::printf("pictures ready in %.1f s\n", Seconds(Clock::now() - making));

  for (const PictureSet& set : sets) Report(set, options, work);
  ReportFormats(root, options);

  // The pictures stay only when they were asked for in --dir, outside this folder.
  std::error_code ec;
  fs::remove_all(work, ec);
  return 0;
}

/*
 * Measures the album builder against a plain FreeImage pipeline and checks that both give the same
 * records and thumbnails. RunCorpus writes sample photos. RunVersus takes files or folders, runs
 * the builder and this same program with --pipeline as separate processes by turns, and compares
 * their times, memory and output. RunPipeline is the second side of that comparison, and the
 * layout it writes is the one SameAsPipeline reads back. RunBombs stands apart: it samples the
 * memory of a build of two huge DDS pictures.
 */
#include "bench/PipelineVersus.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "album/base/FreeImageBitmap.h"
#include "album/format/AlbumLayout.h"
#include "album/format/AlbumReader.h"
#include "album/programs/RunningProgram.h"
#include "tools/FreeImagePipeline.h"
#include "tools/HostilePictures.h"
#include "tools/SamplePictures.h"

// Handed to posix_spawn so that the measured programs run in this process's own environment.
extern char** environ;

namespace bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One sample photo: the folder it goes into, below the corpus root, and its size in pixels.
struct CorpusPicture {
  const char* folder;
  int width, height;
};

// Camera and phone sizes of 1 to 5 MP, every third one portrait; then two of 15 and 18 MP.
constexpr CorpusPicture kCorpus[] = {
    {"photos", 1280, 960},  {"photos", 960, 1280},  {"photos", 1600, 1200}, {"photos", 2048, 1536},
    {"photos", 1200, 1600}, {"photos", 2272, 1704}, {"photos", 1920, 1080}, {"photos", 1536, 2048},
    {"photos", 2592, 1944}, {"photos", 2560, 1440}, {"photos", 1704, 2272}, {"photos", 2400, 1600},
    {"photos", 1024, 768},  {"photos", 1944, 2592}, {"photos", 2304, 1728}, {"big", 4800, 3200},
    {"big", 5184, 3456},
};

// Gives back the exit status 1, so that a caller can report and end in one statement.
int Fail(const std::string& why) {
  std::fprintf(stderr, "zelvik-bench: %s\n", why.c_str());
  return 1;
}

// The files the arguments name, folders' pictures in name order.
std::vector<fs::path> Files(const std::vector<std::string>& inputs) {
  std::vector<fs::path> files;
  for (const std::string& input : inputs) {
    // A path that does not exist is no folder either, so it goes on the list and fails later,
    // where it is loaded.
    if (!fs::is_directory(input)) {
      files.emplace_back(input);
      continue;
    }
    std::vector<fs::path> inside;
    for (const fs::directory_entry& entry : fs::directory_iterator(input))
      if (entry.is_regular_file()) inside.push_back(entry.path());
    // A directory is iterated in no set order. Sorting gives both programs the same picture order
    // on every run, which the comparison by position relies on.
    std::sort(inside.begin(), inside.end());
    files.insert(files.end(), inside.begin(), inside.end());
  }
  return files;
}

// What one measured command cost. The CPU time is a sum over its processes, so it can exceed the
// wall time; ok stays false unless the command itself exits with status 0.
struct Run {
  double wall = 0, cpu = 0;
  long peakMb = 0;  // the largest single process
  bool ok = false;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Runs the command and reaps it and every process it leaves behind (this process is their
// subreaper), so that picture readers count whether or not the program waited for them.
Run Measure(const std::vector<std::string>& command, const fs::path& errors) {
  std::vector<char*> argv;
  // The pointers lead into the strings of `command`, which must stay unchanged until the spawn.
  // The const_cast is there because posix_spawn takes char* without writing through it.
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // Input and output go to /dev/null, so that no terminal slows the run or mixes with the report.
  // Standard error goes to a file truncated at each run, so it holds the messages of the last
  // command only.
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Run run;
  const Clock::time_point start = Clock::now();
  pid_t child = -1;
  // No PATH search is made: the first word has to be a path to the program.
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  // Waits for any child, not just the one started, until none is left and wait4 gives -1. Orphaned
  // readers arrive here only because RunVersus has made this process the subreaper.
  for (pid_t ended; (ended = ::wait4(-1, &status, 0, &usage)) > 0;) {
    run.cpu += Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    // Linux gives ru_maxrss in KB. The maximum is taken, not the sum, since the processes need not
    // have peaked at the same moment.
    run.peakMb = std::max(run.peakMb, usage.ru_maxrss / 1024);
    if (ended == child) {
      // The clock stops when the command itself ends; readers that outlive it add to the CPU time
      // but not to the wall time.
      run.wall = std::chrono::duration<double>(Clock::now() - start).count();
      run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
  }
  return run;
}

// Takes a copy, because it sorts. The values 3, 1, 2 give 2; the values 4, 1, 3, 2 give (2 + 3) /
// 2 = 2.5; an empty list gives 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::vector<std::uint8_t> FileContents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Whether the album holds the pipeline's records and thumbnails, in order.
bool SameAsPipeline(const fs::path& album, const fs::path& pipeline, std::size_t pictures) {
  const std::vector<std::uint8_t> expected = FileContents(pipeline);
  constexpr std::size_t kThumbBytes = std::size_t{album::kThumbRowBytes} * album::kThumbHeight;
  // The exact size is settled first, so that `at` can walk through the expected bytes below
  // without a bounds check of its own.
  if (expected.size() != pictures * (album::kRecordSize + kThumbBytes)) return false;
  auto reader = album::AlbumContentReader::Open(album);
  if (!reader || static_cast<std::size_t>(reader->info().pictureCount) != pictures) return false;
  std::vector<std::uint8_t> record(album::kRecordSize), row(album::kStripRowBytes);
  // Runs on through both loops: the pipeline's file holds all records first, then all thumbnails,
  // each thumbnail's rows one after another.
  const std::uint8_t* at = expected.data();
  for (std::size_t i = 0; i < pictures; ++i, at += album::kRecordSize)
    if (!reader->ReadRecord(static_cast<std::int32_t>(i), record.data()) ||
        !std::equal(record.begin(), record.end(), at))
      return false;
  for (std::size_t i = 0; i < pictures; ++i) {
    const auto slot = static_cast<std::int64_t>(i);
    for (std::int64_t y = 0; y < album::kThumbHeight; ++y, at += album::kThumbRowBytes) {
      // Thumbnails lie side by side in strips, so a row read here crosses several of them. The
      // division must come before the multiplication: were a strip 4 thumbnails wide, slot 6 would
      // be in strip 1, whose rows start at 1 * kThumbHeight.
      if (!reader->ReadThumbnailRow(slot / album::kThumbsPerStrip * album::kThumbHeight + y, row.data())) return false;
      // The byte where this thumbnail's part of the row begins. In the same example slot 6 is in
      // column 6 % 4 = 2, two thumbnail widths in.
      const std::size_t x = static_cast<std::size_t>(slot % album::kThumbsPerStrip) * album::kThumbRowBytes;
      if (!std::equal(row.begin() + static_cast<std::ptrdiff_t>(x),
                      row.begin() + static_cast<std::ptrdiff_t>(x + album::kThumbRowBytes), at))
        return false;
    }
  }
  return true;
}

// The proportional memory (shared pages shared out) of a process and its descendants, in KB.
long TreePssKb(pid_t pid) {
  // A process that has ended meanwhile has no files left to open and adds nothing, which is to be
  // expected while sampling a running program.
  long total = 0;
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  // The colon in the prefix keeps out the finer entries such as "Pss_Anon:". From "Pss:    2048
  // kB" atol skips the blanks and reads 2048.
  for (std::string line; std::getline(rollup, line);)
    if (line.rfind("Pss:", 0) == 0) total += std::atol(line.c_str() + 4);
  std::error_code ec;
  // The kernel lists children under the thread that started them, so every thread of the process
  // has to be asked.
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream children(task.path() / "children");
    for (pid_t child = 0; children >> child;) total += TreePssKb(child);
  }
  return total;
}

}  // namespace

// Fills the folder with the corpus. Pictures already there are kept, so a second run makes only
// what is missing.
int RunCorpus(int argc, char** argv) {
  if (argc != 3) return Fail("usage: zelvik-bench --corpus DIR");
  const album::FreeImageLibrary freeImage;
  const fs::path root = argv[2];
  std::uint32_t seed = 1;
  for (const CorpusPicture& picture : kCorpus) {
    const fs::path folder = root / picture.folder;
    fs::create_directories(folder);
    char name[64];
    std::snprintf(name, sizeof name, "photo-%02u-%dx%d.jpg", seed, picture.width, picture.height);
    const fs::path file = folder / name;
    // Moved on before the check for an existing file, so that each picture keeps its number and
    // its content whichever others are already there. The first is named photo-01 and drawn with
    // seed 2.
    ++seed;
    if (fs::exists(file)) continue;
    const album::FreeImageBitmap bitmap = tools::MakeSamplePicture(picture.width, picture.height, seed);
    // Quality 90, as cameras save.
    if (!bitmap || !FreeImage_Save(FIF_JPEG, bitmap.get(), file.c_str(), 90))
      return Fail("cannot write " + file.string());
  }
  return 0;
}

// The plain way to the same result: one picture after another in a single thread, records written
// as they come and thumbnails held back until the end.
int RunPipeline(int argc, char** argv) {
  if (argc < 4) return Fail("usage: zelvik-bench --pipeline OUT FILE...");
  const album::FreeImageLibrary freeImage;
  std::ofstream out(argv[2], std::ios::binary);
  std::vector<std::uint8_t> thumbs;
  for (const fs::path& file : Files(std::vector<std::string>(argv + 3, argv + argc))) {
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(file.c_str(), 0);
    const album::FreeImageBitmap source(FreeImage_Load(format, file.c_str(), 0));
    if (!source) return Fail("cannot load " + file.string());
    const tools::PipelinePicture picture = tools::RunFreeImagePipeline(source.get(), true);
    out.write(reinterpret_cast<const char*>(picture.record.data()),
              static_cast<std::streamsize>(picture.record.size()));
    for (const std::uint16_t colour : picture.thumb) {
      // Low byte first: the colour 0x7C1F is stored as 1F 7C.
      thumbs.push_back(static_cast<std::uint8_t>(colour));  // as the album stores it
      thumbs.push_back(static_cast<std::uint8_t>(colour >> 8));
    }
  }
  out.write(reinterpret_cast<const char*>(thumbs.data()), static_cast<std::streamsize>(thumbs.size()));
  // A stream that failed to open or to write stays failed, so one test here covers the earlier
  // steps too.
  return out ? 0 : Fail("cannot write the records");
}

// Reports how a build copes with two pictures of 23000 x 23000 pixels. The build's own exit status
// is printed, not passed on: this returns 0 even when the build is refused or killed.
int RunBombs(int argc, char** argv) {
  // Another build's program may be named, to compare.
  const fs::path program = argc > 2 ? fs::path(argv[2]) : album::RunningProgram().parent_path() / "zelvik-album",
                 viewer = album::RunningProgram().parent_path() / "viewer.bin";
  std::string work = (fs::temp_directory_path() / "zelvik-bombs-XXXXXX").string();
  // Replaces the six X's in the string itself, so `work` names the new folder from here on.
  if (!::mkdtemp(work.data())) return Fail("cannot make a temporary folder");
  const fs::path first = fs::path(work) / "first.dds", second = fs::path(work) / "second.dds";
  tools::WriteBytes(first, tools::DdsBomb(23000, 23000));
  tools::WriteBytes(second, tools::DdsBomb(23000, 23000));
  // Two pictures and two jobs, so that both may be decoded at the same time; --allow-large goes
  // with them because of their size.
  const std::vector<std::string> command = {program.string(),
                                            "build",
                                            "-q",
                                            "--allow-large",
                                            "--jobs",
                                            "2",
                                            "--viewer",
                                            viewer.string(),
                                            "-o",
                                            (fs::path(work) / "out.gba").string(),
                                            first.string(),
                                            second.string()};
  std::vector<char*> argvs;
  for (const std::string& word : command) argvs.push_back(const_cast<char*>(word.c_str()));
  argvs.push_back(nullptr);
  const Clock::time_point start = Clock::now();
  pid_t child = -1;
  if (::posix_spawn(&child, argvs[0], nullptr, nullptr, argvs.data(), environ) != 0) return Fail("cannot start it");
  long peakKb = 0;
  int status = 0;
  // Sampled every 20 ms while it runs: the sum over the program and its readers at each moment.
  while (::waitpid(child, &status, WNOHANG) == 0) {
    // Proportional sizes can be added up: a page shared by the program and a reader counts once in
    // the sum, where resident sizes would count it twice.
    peakKb = std::max(peakKb, TreePssKb(child));
    ::usleep(20000);
  }
  // The status is -1 when a signal ended the build. Both memory figures are in units of 1024^3
  // bytes: the first comes from KB divided by 1024 twice, the second from bytes divided by 1e9 and
  // then by 1.073741824.
  std::printf(
      "exit status %d after %.1f s; peak memory of the program and its readers together %.2f GB "
      "(the decoders' budget: half of this machine's %.1f GB)\n",
      WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::chrono::duration<double>(Clock::now() - start).count(),
      static_cast<double>(peakKb) / (1024.0 * 1024.0),
      static_cast<double>(::sysconf(_SC_PHYS_PAGES)) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e9 /
          1.073741824);
  std::error_code ec;
  fs::remove_all(work, ec);
  return 0;
}

// Runs both programs in pairs, prints the medians and compares the output of the last pair. The
// exit status is 0 only when records and thumbnails are identical.
int RunVersus(int argc, char** argv) {
  int runs = 5;
  std::string jobs;
  fs::path program = album::RunningProgram().parent_path() / "zelvik-album",
           viewer = album::RunningProgram().parent_path() / "viewer.bin";
  std::vector<std::string> inputs;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool valued = arg == "--runs" || arg == "--jobs" || arg == "--album" || arg == "--viewer";
    // Checked before any branch below reads argv[++i], so that an option standing last cannot step
    // past the arguments.
    if (valued && i + 1 >= argc) return Fail(arg + " needs a value");
    if (arg == "--runs")
      runs = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--jobs")
      jobs = argv[++i];
    else if (arg == "--album")
      program = argv[++i];
    else if (arg == "--viewer")
      viewer = argv[++i];
    else
      inputs.push_back(arg);
  }
  const std::vector<fs::path> files = Files(inputs);
  if (files.empty()) return Fail("usage: zelvik-bench --versus [--runs N] [--jobs N] [--album PROGRAM] FILE...");
  // Readers the program leaves behind are reparented here and counted.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);

  std::string work = (fs::temp_directory_path() / "zelvik-versus-XXXXXX").string();
  if (!::mkdtemp(work.data())) return Fail("cannot make a temporary folder");
  const fs::path albumFile = fs::path(work) / "album.gba", pipelineFile = fs::path(work) / "pipeline.bin";
  std::vector<std::string> ours = {program.string(), "build",         "-q", "--force",
                                   "--viewer",       viewer.string(), "-o", albumFile.string()};
  // Goes in after the program and "build", before any file is added. Without --jobs the builder
  // chooses for itself.
  if (!jobs.empty()) ours.insert(ours.begin() + 2, {"--jobs", jobs});
  // The other side is this same program started anew, so that Measure sees both as separate
  // processes.
  std::vector<std::string> plain = {album::RunningProgram().string(), "--pipeline", pipelineFile.string()};
  for (const fs::path& file : files) {
    ours.push_back(file.string());
    plain.push_back(file.string());
  }

  std::vector<double> wall[2], cpu[2], peak[2], cpuRatio, wallRatio;
  const fs::path errors = fs::path(work) / "errors.txt";
  for (int i = -1; i < runs; ++i) {  // the first pair warms the caches and is not counted
    // The two alternate instead of running in two blocks, so that a slow spell of the machine
    // tends to touch both sides of a pair.
    const Run a = Measure(ours, errors);
    if (!a.ok) {
      const std::vector<std::uint8_t> said = FileContents(errors);
      return Fail("the build failed: " + std::string(said.begin(), said.end()));
    }
    const Run b = Measure(plain, errors);
    if (!b.ok) return Fail("the FreeImage pipeline failed");
    if (i < 0) continue;
    for (const auto& [k, run] : {std::pair{0, a}, std::pair{1, b}}) {
      wall[k].push_back(run.wall);
      cpu[k].push_back(run.cpu);
      peak[k].push_back(static_cast<double>(run.peakMb));
    }
    // Divided pair by pair, ours over the pipeline's: 2 s against 4 s gives 0.5, so a figure below
    // 1 means the builder took less. The median of these need not equal the ratio of the two
    // medians printed above it.
    cpuRatio.push_back(a.cpu / b.cpu);
    wallRatio.push_back(a.wall / b.wall);
  }
  const bool same = SameAsPipeline(albumFile, pipelineFile, files.size());
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  // Counts the CPUs this process may run on, which can be fewer than the machine has; 0 stands for
  // unknown.
  const int cores = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
  std::printf("%zu pictures, %d core%s, %d runs each (medians), jobs %s\n", files.size(), cores, cores == 1 ? "" : "s",
              runs, jobs.empty() ? "as the program chooses" : jobs.c_str());
  std::printf("%-28s %9s %9s %9s\n", "", "CPU s", "wall s", "peak MB");
  std::printf("%-28s %9.3f %9.3f %9.0f\n", "zelvik-album build", Median(cpu[0]), Median(wall[0]), Median(peak[0]));
  std::printf("%-28s %9.3f %9.3f %9.0f\n", "FreeImage pipeline, 1 thread", Median(cpu[1]), Median(wall[1]),
              Median(peak[1]));
  std::printf("%-28s %9.2f %9.2f\n", "ratio (pair by pair)", Median(cpuRatio), Median(wallRatio));
  std::printf("records and thumbnails: %s\n", same ? "identical" : "DIFFERENT");
  std::error_code ec;
  fs::remove_all(work, ec);
  return same ? 0 : 1;
}

}  // namespace bench

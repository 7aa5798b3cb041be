/*
 * Resizes a bitmap, or a kept part of it shown as it is or after a quarter turn, in at most two
 * passes, one across and one down. Rescale sends 24- and 32-bit bitmaps with the box or Lanczos3
 * filter through RescaleNatively and the rest through FreeImage. On the native path Describe turns
 * the source into an origin and two byte steps, WeightsTable works out what each output pixel
 * takes from the source, and SplitRows shares the work among threads running the chosen kernels. A
 * pass joins its threads before it returns, since they use tables and buffers its callers own.
 */
#include "album/rescale/Rescale.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "album/rescale/RescaleKernel.h"

namespace album {

namespace {

using rescale::Contributions;
using rescale::Kernels;
using rescale::PixelView;

// FreeImage's box and Lanczos3 filters, evaluated as it evaluates them.
constexpr double kPi = 3.1415926535897932384626433832795;

double Sinc(double value) {
  if (value != 0) {
    value *= kPi;
    return std::sin(value) / value;
  }
  return 1;
}

// A sinc windowed by one three times as wide. It is exactly 0 from 3 on, matching the width
// FilterFor gives it, so WeightsTable can trim such weights.
double Lanczos3(double value) {
  value = std::fabs(value);
  return value < 3 ? Sinc(value) * Sinc(value / 3) : 0;
}

double Box(double value) { return std::fabs(value) <= 0.5 ? 1.0 : 0.0; }

struct Filter {
  double width;
  double (*at)(double);
};

bool FilterFor(FREE_IMAGE_FILTER filter, Filter& out) {
  if (filter == FILTER_LANCZOS3)
    out = {3, Lanczos3};
  else if (filter == FILTER_BOX)
    out = {0.5, Box};
  else
    return false;
  return true;
}

// Which source pixels make one output pixel of a line, with which weights: FreeImage's table,
// the same window, normalisation and trimming of zero weights at the right.
class WeightsTable {
 public:
  // Shrinking widens the filter and lowers it by the same factor. From 400 pixels to 100 with the
  // box filter, scale is 0.25, width 0.5 / 0.25 = 2 and offset 0.5 / 0.25 = 2. Output pixel 0 then
  // has its centre at 2, takes source pixels 0 to 3, and gives each the weight 0.25. When growing,
  // the filter keeps its own width and height.
  WeightsTable(const Filter& filter, unsigned dstSize, unsigned srcSize)
      : left_(dstSize), count_(dstSize), offset_(dstSize) {
    const double scale = double(dstSize) / double(srcSize);
    const double width = scale < 1.0 ? filter.width / scale : filter.width;
    const double filterScale = scale < 1.0 ? scale : 1.0;
    const double offset = 0.5 / scale;
    weights_.reserve(static_cast<std::size_t>(dstSize) * (2 * static_cast<std::size_t>(std::ceil(width)) + 1));

    for (unsigned u = 0; u < dstSize; ++u) {
      const double center = (double)u / scale + offset;
      // A window reaching past either end of the line is cut there, not padded; the scaling below
      // makes up for the lost weights.
      const int left = std::max(0, (int)(center - width + 0.5));
      const int right = std::min((int)(center + width + 0.5), int(srcSize));
      const std::size_t first = weights_.size();
      double total = 0;
      for (int source = left; source < right; ++source) {
        const double weight = filterScale * filter.at(filterScale * ((double)source + 0.5 - center));
        weights_.push_back(weight);
        total += weight;
      }
      // Without this a flat area would change brightness, above all where the window was cut at an
      // edge.
      if (total > 0 && total != 1)
        for (std::size_t i = first; i < weights_.size(); ++i) weights_[i] /= total;

      int kept = right - left;
      // Only the count shrinks: trimmed zeros stay in weights_, and offset_ still leads to each
      // output pixel's first weight.
      while (kept > 0 && weights_[first + kept - 1] == 0) {
        if (--kept == 0) break;
      }
      left_[u] = static_cast<std::uint32_t>(left);
      count_[u] = static_cast<std::uint32_t>(kept);
      offset_[u] = first;
    }
  }

  // Hands out bare pointers into the vectors, so the table must outlive the pass that uses them.
  Contributions View() const { return {left_.data(), count_.data(), offset_.data(), weights_.data()}; }

 private:
  std::vector<std::uint32_t> left_;
  std::vector<std::uint32_t> count_;
  std::vector<std::size_t> offset_;
  std::vector<double> weights_;
};

std::atomic<rescale::KernelChoice> choice{rescale::KernelChoice::Best};

// Each level falls back to the one below when the processor lacks it, so Avx2 on a processor
// without it means the baseline. The sets are made once, and a reference returned earlier stays
// valid when choice changes.
const Kernels& ChosenKernels() {
  static const Kernels baseline = rescale::BaselineKernels();
#if defined(__x86_64__) || defined(__i386__)
  static const Kernels avx2 = __builtin_cpu_supports("avx2") ? rescale::Avx2Kernels() : baseline;
  static const Kernels best = __builtin_cpu_supports("avx512f") ? rescale::Avx512Kernels() : avx2;
#else
  static const Kernels& avx2 = baseline;
  static const Kernels& best = baseline;
#endif
  switch (choice.load()) {
    case rescale::KernelChoice::Baseline: return baseline;
    case rescale::KernelChoice::Avx2: return avx2;
    case rescale::KernelChoice::Best: break;
  }
  return best;
}

// Runs work(begin, end, part) over rows [0, rows) in parts of whole blocks of `align` rows, one
// part a thread; a part whose thread cannot be started runs on the caller's thread.
template <class Work>
void SplitRows(int rows, int align, unsigned parts, const Work& work) {
  // Ten rows with align 4 and two parts make 3 blocks, 2 to a part: chunk is 8, and the parts are
  // rows 0 to 7 and 8 to 9.
  const int blocks = (rows + align - 1) / align;
  const int count = static_cast<int>(std::clamp<unsigned>(parts, 1, static_cast<unsigned>(std::max(1, blocks))));
  const int chunk = (blocks + count - 1) / count * align;
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(count));
  // Rounding up can use the rows up early: five blocks in four parts go 2, 2 and 1, and the fourth
  // part is not started.
  for (int part = 1; part < count && part * chunk < rows; ++part) {
    const int begin = part * chunk;
    const int end = std::min(rows, begin + chunk);
    try {
      helpers.emplace_back([&work, begin, end, part] { work(begin, end, part); });
    } catch (const std::system_error&) {
      // Keeps its own part number, by which Horizontal picks a scratch area no other part shares.
      work(begin, end, part);
    }
  }
  work(0, std::min(rows, chunk), 0);
  // The helpers hold a reference to work and through it to the caller's locals, so none may
  // outlive this call.
  for (std::thread& helper : helpers) helper.join();
}

void Horizontal(const Kernels& kernels, const Filter& filter, const PixelView& in, int channels, int sourceWidth,
                int rows, int width, std::uint8_t* out, std::ptrdiff_t outRow, unsigned threads) {
  const WeightsTable table(filter, static_cast<unsigned>(width), static_cast<unsigned>(sourceWidth));
  // The second test keeps an upright 32-bit picture one pixel wide, whose pitch can also be 4, on
  // the ordinary path.
  if (in.row == channels && in.column != channels) {
    // A turned picture's rows lie along the bitmap's lines: each output column is a weighted sum
    // of whole lines, summed as the vertical pass sums (the same products in the same order),
    // then set upright. Read this way, no pixel is gathered across lines.
    const std::ptrdiff_t lineBytes = static_cast<std::ptrdiff_t>(rows) * channels;
    std::vector<std::uint8_t> columns(static_cast<std::size_t>(lineBytes) * width);
    // Stepping by in.column moves one shown pixel to the right, so the bitmap's lines serve as the
    // rows of a vertical pass. Line u of columns then holds output column u for all rows.
    const rescale::VerticalPass down{in.origin,    in.column,      static_cast<int>(lineBytes),
                                     table.View(), columns.data(), lineBytes};
    SplitRows(width, 1, threads, [&](int begin, int end, int) { kernels.vertical(down, begin, end); });
    for (int y = 0; y < rows; ++y)
      for (int u = 0; u < width; ++u)
        std::memcpy(out + y * outRow + u * channels, columns.data() + u * lineBytes + y * channels, channels);
    return;
  }
  const rescale::HorizontalPass pass{in, channels, sourceWidth, table.View(), width, out, outRow};
  const std::size_t rowBytes = static_cast<std::size_t>(sourceWidth) * channels;
  // Counted in doubles, for one part: one for each byte of rowsPerBlock source rows, then a
  // strip's bytes rounded up to whole doubles, as 90 bytes take (90 + 7) / 8 = 12.
  const std::size_t scratchSize = rowBytes * kernels.rowsPerBlock + (rowBytes * rescale::kStripRows + 7) / 8;
  // Bounded by the number of strips, as in SplitRows, so that part stays below parts and no
  // scratch is allocated for threads without work. rows must be at least 1.
  const unsigned parts =
      std::clamp<unsigned>(threads, 1, static_cast<unsigned>((rows + rescale::kStripRows - 1) / rescale::kStripRows));
  const auto scratch = std::make_unique_for_overwrite<double[]>(scratchSize * parts);
  SplitRows(rows, rescale::kStripRows, parts, [&](int begin, int end, int part) {
    kernels.horizontal(pass, begin, end, scratch.get() + scratchSize * part);
  });
}

// Rows of in must be contiguous bytes, which sourceRows or an earlier pass sees to. Output rows do
// not depend on each other, so the split needs no larger blocks.
void Vertical(const Kernels& kernels, const Filter& filter, const std::uint8_t* in, std::ptrdiff_t inRow, int rowBytes,
              int sourceHeight, int height, std::uint8_t* out, std::ptrdiff_t outRow, unsigned threads) {
  const WeightsTable table(filter, static_cast<unsigned>(height), static_cast<unsigned>(sourceHeight));
  const rescale::VerticalPass pass{in, inRow, rowBytes, table.View(), out, outRow};
  SplitRows(height, 1, threads, [&](int begin, int end, int) { kernels.vertical(pass, begin, end); });
}

// The picture a source shows, as steps through the bitmap's bytes.
struct Geometry {
  int width = 0;
  int height = 0;
  int channels = 0;
  // The origin is the left pixel of the lowest kept row; column leads one pixel right, row one row
  // up.
  PixelView view{};
};

// The kept rows and columns of the (turned) picture, or false when they lie outside it.
struct KeptPart {
  int top = 0, bottom = 0, left = 0, right = 0;
};
bool Kept(const RescaleSource& source, int turnedWidth, int turnedHeight, KeptPart& kept) {
  // A negative bottom or right means the picture's edge; a negative top or left fails the test
  // below.
  kept = {source.top, source.bottom < 0 ? turnedHeight : source.bottom, source.left,
          source.right < 0 ? turnedWidth : source.right};
  return kept.top >= 0 && kept.top < kept.bottom && kept.bottom <= turnedHeight && kept.left >= 0 &&
         kept.left < kept.right && kept.right <= turnedWidth;
}

bool Describe(const RescaleSource& source, Geometry& geometry) {
  FIBITMAP* bitmap = source.bitmap;
  const int width = static_cast<int>(FreeImage_GetWidth(bitmap));
  const int height = static_cast<int>(FreeImage_GetHeight(bitmap));
  const auto pitch = static_cast<std::ptrdiff_t>(FreeImage_GetPitch(bitmap));
  const int channels = static_cast<int>(FreeImage_GetBPP(bitmap) / 8);
  const int turnedWidth = source.quarterTurn ? height : width;
  const int turnedHeight = source.quarterTurn ? width : height;
  KeptPart kept;
  if (!Kept(source, turnedWidth, turnedHeight, kept)) return false;
  // Scan lines count from the bottom: the lowest row kept is this many lines up.
  const int skipped = turnedHeight - kept.bottom;
  const std::uint8_t* bits = FreeImage_GetBits(bitmap);
  geometry.width = kept.right - kept.left;
  geometry.height = kept.bottom - kept.top;
  geometry.channels = channels;
  if (source.quarterTurn) {
    // Turned scan line s, column x is the bitmap's scan line height - 1 - x, column s.
    geometry.view = {bits + (height - 1 - kept.left) * pitch + skipped * channels, -pitch, channels};
  } else {
    geometry.view = {bits + skipped * pitch + kept.left * channels, channels, pitch};
  }
  return true;
}

// The shown picture as contiguous rows, for a pass that needs them and a source that is turned.
std::vector<std::uint8_t> Gathered(const Geometry& geometry) {
  const std::size_t rowBytes = static_cast<std::size_t>(geometry.width) * geometry.channels;
  std::vector<std::uint8_t> rows(rowBytes * geometry.height);
  for (int y = 0; y < geometry.height; ++y)
    for (int x = 0; x < geometry.width; ++x)
      std::memcpy(rows.data() + y * rowBytes + static_cast<std::size_t>(x) * geometry.channels,
                  geometry.view.origin + x * geometry.view.column + y * geometry.view.row, geometry.channels);
  return rows;
}

// The turn comes before the kept part is worked out, because that part is given in the turned
// picture's coordinates. The turned copy must live until FreeImage_RescaleRect has read it.
FreeImageBitmap ThroughFreeImage(const RescaleSource& source, std::int32_t width, std::int32_t height,
                                 FREE_IMAGE_FILTER filter) {
  FIBITMAP* picture = source.bitmap;
  FreeImageBitmap turned;
  if (source.quarterTurn) {
    // FreeImage 3.18 as Debian ships it has no classic-turn call; Rotate by 90 degrees is its
    // successor and makes the same quarter turn counter-clockwise.
    turned.reset(FreeImage_Rotate(picture, 90.0, nullptr));
    if (!turned) return nullptr;
    picture = turned.get();
  }
  KeptPart kept;
  if (!Kept(source, static_cast<int>(FreeImage_GetWidth(picture)), static_cast<int>(FreeImage_GetHeight(picture)),
            kept))
    return nullptr;
  return FreeImageBitmap(FreeImage_RescaleRect(picture, width, height, kept.left, kept.top, kept.right, kept.bottom,
                                               filter, FI_RESCALE_DEFAULT));
}

FreeImageBitmap RescaleNatively(const RescaleSource& source, int width, int height, const Filter& filter,
                                unsigned threads) {
  Geometry geometry;
  if (!Describe(source, geometry)) return nullptr;
  const int channels = geometry.channels;
  FreeImageBitmap result(FreeImage_AllocateT(FIT_BITMAP, width, height, 8 * channels, 0, 0, 0));
  if (!result) return nullptr;
  std::uint8_t* out = FreeImage_GetBits(result.get());
  const auto outRow = static_cast<std::ptrdiff_t>(FreeImage_GetPitch(result.get()));
  const Kernels& kernels = ChosenKernels();

  // Rows of the source as contiguous bytes, for a vertical pass straight from the source.
  std::vector<std::uint8_t> gathered;
  // gathered lives outside the lambda because rows may point into it until the vertical pass is
  // done.
  auto sourceRows = [&](const std::uint8_t*& rows, std::ptrdiff_t& step) {
    if (geometry.view.column == channels) {
      rows = geometry.view.origin;
      step = geometry.view.row;
    } else {
      gathered = Gathered(geometry);
      rows = gathered.data();
      step = static_cast<std::ptrdiff_t>(geometry.width) * channels;
    }
  };

  // If both sizes stayed, neither branch below would write the result, so the pixels are copied
  // here, turned if need be.
  if (width == geometry.width && height == geometry.height) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        std::memcpy(out + y * outRow + x * channels,
                    geometry.view.origin + x * geometry.view.column + y * geometry.view.row, channels);
    return result;
  }

  // FreeImage's order: across first when the width shrinks (or stays), else down first.
  std::vector<std::uint8_t> between;
  // 400 by 300 to 200 by 600 goes through 200 by 300 in between; 200 by 300 to 400 by 150 goes
  // through 200 by 150.
  if (width <= geometry.width) {
    const std::uint8_t* rows = nullptr;
    std::ptrdiff_t step = 0;
    if (width != geometry.width) {
      const bool both = height != geometry.height;
      if (both) between.resize(static_cast<std::size_t>(width) * channels * geometry.height);
      // A single pass writes straight into the result. The cast below only undoes the const of
      // rows: both targets are writable.
      rows = both ? between.data() : out;
      step = both ? static_cast<std::ptrdiff_t>(width) * channels : outRow;
      Horizontal(kernels, filter, geometry.view, channels, geometry.width, geometry.height, width,
                 const_cast<std::uint8_t*>(rows), step, threads);
    } else {
      sourceRows(rows, step);
    }
    if (height != geometry.height)
      Vertical(kernels, filter, rows, step, width * channels, geometry.height, height, out, outRow, threads);
  } else {
    PixelView across = geometry.view;
    if (height != geometry.height) {
      const std::uint8_t* rows = nullptr;
      std::ptrdiff_t step = 0;
      sourceRows(rows, step);
      const std::ptrdiff_t betweenRow = static_cast<std::ptrdiff_t>(geometry.width) * channels;
      between.resize(static_cast<std::size_t>(betweenRow) * height);
      Vertical(kernels, filter, rows, step, geometry.width * channels, geometry.height, height, between.data(),
               betweenRow, threads);
      // These rows are packed and already turned, so Horizontal takes its ordinary path.
      across = {between.data(), channels, betweenRow};
    }
    Horizontal(kernels, filter, across, channels, geometry.width, height, width, out, outRow, threads);
  }
  return result;
}

}  // namespace

// The kept part's width: 100 shown pixels with left 10 and right -1 give 90. Nothing is checked
// against the picture here; Rescale does that.
std::int32_t SourceWidth(const RescaleSource& source) {
  const auto turnedWidth = static_cast<std::int32_t>(source.quarterTurn ? FreeImage_GetHeight(source.bitmap)
                                                                        : FreeImage_GetWidth(source.bitmap));
  return (source.right < 0 ? turnedWidth : source.right) - source.left;
}

// After a quarter turn the bitmap's width is the height shown.
std::int32_t SourceHeight(const RescaleSource& source) {
  const auto turnedHeight = static_cast<std::int32_t>(source.quarterTurn ? FreeImage_GetWidth(source.bitmap)
                                                                         : FreeImage_GetHeight(source.bitmap));
  return (source.bottom < 0 ? turnedHeight : source.bottom) - source.top;
}

bool RescalesNatively(FIBITMAP* bitmap, FREE_IMAGE_FILTER filter) {
  Filter unused{};
  const unsigned bpp = FreeImage_GetBPP(bitmap);
  return FreeImage_GetImageType(bitmap) == FIT_BITMAP && (bpp == 24 || bpp == 32) && FilterFor(filter, unused);
}

// Null stands alike for a bitmap without pixels, a size below 1, a kept part outside the picture
// and a lack of memory. threads matters on the native path only.
FreeImageBitmap Rescale(const RescaleSource& source, std::int32_t width, std::int32_t height, FREE_IMAGE_FILTER filter,
                        unsigned threads) {
  if (!source.bitmap || !FreeImage_HasPixels(source.bitmap) || width <= 0 || height <= 0) return nullptr;
  Filter shape{};
  if (!RescalesNatively(source.bitmap, filter) || !FilterFor(filter, shape))
    return ThroughFreeImage(source, width, height, filter);
  try {
    return RescaleNatively(source, width, height, shape, threads);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

namespace rescale {

// Counts from the next rescale on: one under way keeps the kernels it has fetched.
void UseKernels(KernelChoice chosen) { choice = chosen; }

}  // namespace rescale

}  // namespace album

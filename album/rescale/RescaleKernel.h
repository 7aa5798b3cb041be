// The inner loops of Rescale, built once per instruction set; Rescale.cpp picks one at run time.
// Plain structs and pointers only: these files are compiled with different target flags, so they
// must share no inline functions or templates with the rest of the program.
#pragma once

#include <cstddef>
#include <cstdint>

namespace album::rescale {

// For output position u: weights[offset[u] .. offset[u] + count[u]) apply to the source pixels
// left[u], left[u] + 1, ... in that order.
struct Contributions {
  const std::uint32_t* left;
  const std::uint32_t* count;
  const std::size_t* offset;
  const double* weights;
};

// A picture seen through steps: pixel (x, y) starts at origin + x * column + y * row, with y
// counted from the bottom as FreeImage counts scan lines.
struct PixelView {
  const std::uint8_t* origin;
  std::ptrdiff_t column;
  std::ptrdiff_t row;
};

// Rows of `in` filtered along x into rows of `width` pixels; output rows are contiguous pixels.
struct HorizontalPass {
  PixelView in;
  int channels;  // 3 or 4 bytes a pixel, each filtered alone
  int sourceWidth;
  Contributions weights;
  int width;
  std::uint8_t* out;
  std::ptrdiff_t outRow;
};

// Rows of contiguous bytes filtered along y; every byte of a row is its own sum.
struct VerticalPass {
  const std::uint8_t* in;
  std::ptrdiff_t inRow;
  int rowBytes;
  Contributions weights;
  std::uint8_t* out;
  std::ptrdiff_t outRow;
};

// The horizontal pass reads a turned picture this many rows at a time.
constexpr int kStripRows = 64;

struct Kernels {
  // The horizontal pass sums this many rows at once; its scratch holds
  // sourceWidth * channels * rowsPerBlock doubles, then sourceWidth * channels * kStripRows bytes.
  int rowsPerBlock;
  void (*horizontal)(const HorizontalPass& pass, int rowBegin, int rowEnd, double* scratch);
  void (*vertical)(const VerticalPass& pass, int rowBegin, int rowEnd);
};

Kernels BaselineKernels();
// For tests: which loops Rescale uses (Avx2: those, or the baseline's where the processor has
// no AVX2; Best: the widest the processor has).
enum class KernelChoice { Best, Avx2, Baseline };
void UseKernels(KernelChoice chosen);
#if defined(__x86_64__) || defined(__i386__)
Kernels Avx2Kernels();
Kernels Avx512Kernels();
#endif

}  // namespace album::rescale

// The rescale loops for every processor: 128-bit SSE2 vectors (two doubles) on x86-64, plain
// doubles elsewhere.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "album/rescale/RescaleKernel.h"

namespace {

#if defined(__SSE2__)
// Supplies the shared loops with two-lane operations built from SSE2 alone, or one-lane ones on
// plain doubles in the other branch. Both keep the same contract: Interleave and Widen16 turn
// bytes into doubles for the horizontal and vertical pass, and RoundHalfUp gives integers that the
// loops then clamp.
struct Simd {
  static constexpr int kLanes = 2;
  using V = __m128d;
  static V Zero() { return _mm_setzero_pd(); }
  static V Broadcast(double d) { return _mm_set1_pd(d); }
  static V Add(V a, V b) { return _mm_add_pd(a, b); }
  static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
  static V Load(const double* p) { return _mm_loadu_pd(p); }
  static void Widen16(const std::uint8_t* p, V* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Interleaving with zero bytes, then zero words, widens without sign, so 200 stays 200; SSE2
    // has no direct byte-to-int widening.
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    const __m128i words[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                              _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
    for (int q = 0; q < 4; ++q) {
      out[2 * q] = _mm_cvtepi32_pd(words[q]);
      // The conversion takes only the low two integers, so 0xEE first copies the upper two down.
      out[2 * q + 1] = _mm_cvtepi32_pd(_mm_shuffle_epi32(words[q], 0xEE));
    }
  }
  static void Interleave(const std::uint8_t* const* lines, int bytes, double* out) {
    for (int j = 0; j < bytes; ++j, out += 4)
      for (int k = 0; k < 4; ++k) out[k] = static_cast<double>(lines[k][j]);
  }
  static void RoundHalfUp(V v, std::int32_t* out) {
    const __m128i rounded = _mm_cvttpd_epi32(_mm_add_pd(v, _mm_set1_pd(0.5)));
    out[0] = _mm_cvtsi128_si32(rounded);
    // 0x55 brings the second integer into the lowest place, the only one the extraction reads.
    out[1] = _mm_cvtsi128_si32(_mm_shuffle_epi32(rounded, 0x55));
  }
};
#else
// One lane still means two rows a block, since the loops keep two accumulators per channel.
struct Simd {
  static constexpr int kLanes = 1;
  using V = double;
  static V Zero() { return 0.0; }
  static V Broadcast(double d) { return d; }
  static V Add(V a, V b) { return a + b; }
  static V Mul(V a, V b) { return a * b; }
  static V Load(const double* p) { return *p; }
  static void Widen16(const std::uint8_t* p, V* out) {
    for (int b = 0; b < 16; ++b) out[b] = static_cast<double>(p[b]);
  }
  static void Interleave(const std::uint8_t* const* lines, int bytes, double* out) {
    for (int j = 0; j < bytes; ++j, out += 2)
      for (int k = 0; k < 2; ++k) out[k] = static_cast<double>(lines[k][j]);
  }
  // The cast truncates toward zero, just as the vector conversions do, so negative sums round
  // alike.
  static void RoundHalfUp(V v, std::int32_t* out) { out[0] = static_cast<std::int32_t>(v + 0.5); }
};
#endif

#include "album/rescale/RescaleKernelLoops.h"

}  // namespace

namespace album::rescale {

// Gives 4 rows a block with SSE2 and 2 without; the caller's scratch must be sized from this
// number.
Kernels BaselineKernels() { return {2 * Simd::kLanes, HorizontalRows, VerticalRows}; }

}  // namespace album::rescale

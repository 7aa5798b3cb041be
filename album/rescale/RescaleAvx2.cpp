// The rescale loops with 256-bit vectors: four doubles a vector. Compiled with -mavx2 (and no
// fused multiply-add), called only where the processor has AVX2.
#include <immintrin.h>

#include <cstring>

#include "album/rescale/RescaleKernel.h"

namespace {

// Supplies the four-lane operations that the shared loops included below are written over. Bytes
// enter as doubles through Interleave in the horizontal pass and Widen16 in the vertical one, and
// leave both through RoundHalfUp as integers still to be clamped. Add and Mul stay separate steps,
// so a product is rounded before it is added, as in the scalar sums.
struct Simd {
  static constexpr int kLanes = 4;
  using V = __m256d;
  static V Zero() { return _mm256_setzero_pd(); }
  static V Broadcast(double d) { return _mm256_set1_pd(d); }
  static V Add(V a, V b) { return _mm256_add_pd(a, b); }
  static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static V Load(const double* p) { return _mm256_loadu_pd(p); }
  static void Widen16(const std::uint8_t* p, V* out) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    out[0] = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(bytes));
    // The widening reads only the lowest four bytes, so each later group is shifted down first.
    out[1] = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 4)));
    out[2] = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 8)));
    out[3] = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 12)));
  }
  // Four bytes of each of eight lines at a time, turned with two 4x4 transposes.
  static void Interleave(const std::uint8_t* const* lines, int bytes, double* out) {
    int j = 0;
    for (; j + 4 <= bytes; j += 4, out += 32) {
      for (int half = 0; half < 2; ++half) {
        __m128i q[4];
        for (int k = 0; k < 4; ++k) {
          std::uint32_t four;
          // Copies exactly four bytes from any alignment, never reading past the end of a line.
          std::memcpy(&four, lines[4 * half + k] + j, 4);
          q[k] = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(four)));
        }
        const __m128i a = _mm_unpacklo_epi32(q[0], q[1]);  // 0:0 1:0 0:1 1:1
        const __m128i b = _mm_unpacklo_epi32(q[2], q[3]);
        const __m128i c = _mm_unpackhi_epi32(q[0], q[1]);  // 0:2 1:2 0:3 1:3
        const __m128i d = _mm_unpackhi_epi32(q[2], q[3]);
        const __m128i byByte[4] = {_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b), _mm_unpacklo_epi64(c, d),
                                   _mm_unpackhi_epi64(c, d)};
        for (int t = 0; t < 4; ++t) _mm256_storeu_pd(out + 8 * t + 4 * half, _mm256_cvtepi32_pd(byByte[t]));
      }
    }
    // With 15 bytes, the vectors take 12 and this loop the last 3.
    for (; j < bytes; ++j, out += 8)
      for (int k = 0; k < 8; ++k) out[k] = static_cast<double>(lines[k][j]);
  }
  static void RoundHalfUp(V v, std::int32_t* out) {
    // The conversion truncates toward zero: 2.5 gives 3, while -3.2 becomes -2.7 and then -2,
    // which ClampByte turns into 0.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_cvttpd_epi32(_mm256_add_pd(v, _mm256_set1_pd(0.5))));
  }
};

#include "album/rescale/RescaleKernelLoops.h"

}  // namespace

namespace album::rescale {

Kernels Avx2Kernels() { return {2 * Simd::kLanes, HorizontalRows, VerticalRows}; }

}  // namespace album::rescale

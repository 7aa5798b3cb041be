// The rescale loops with 512-bit vectors: eight doubles a vector, sixteen rows summed at once.
// Compiled with -mavx512f (and no fused multiply-add), called only where the processor has
// AVX-512F; the sums are those of the other loops, lane by lane.
#include <immintrin.h>

#include <cstring>

#include "album/rescale/RescaleKernel.h"

namespace {

struct Simd {
  static constexpr int kLanes = 8;
  using V = __m512d;
  static V Zero() { return _mm512_setzero_pd(); }
  static V Broadcast(double d) { return _mm512_set1_pd(d); }
  static V Add(V a, V b) { return _mm512_add_pd(a, b); }
  static V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
  static V Load(const double* p) { return _mm512_loadu_pd(p); }
  static void Widen16(const std::uint8_t* p, V* out) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m512i words = _mm512_cvtepu8_epi32(bytes);
    out[0] = _mm512_cvtepi32_pd(_mm512_castsi512_si256(words));
    out[1] = _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(words, 1));
  }
  // Four bytes of each of sixteen lines at a time: one 32-bit lane a line, then each byte of
  // the lanes widened in turn.
  static void Interleave(const std::uint8_t* const* lines, int bytes, double* out) {
    int j = 0;
    for (; j + 4 <= bytes; j += 4, out += 64) {
      alignas(64) std::uint32_t four[16];
      for (int k = 0; k < 16; ++k) std::memcpy(&four[k], lines[k] + j, 4);
      const __m512i lanes = _mm512_load_si512(four);
      const __m512i low = _mm512_set1_epi32(0xFF);
      for (int t = 0; t < 4; ++t) {
        const __m512i byte = _mm512_and_si512(_mm512_srli_epi32(lanes, 8 * t), low);
        _mm512_storeu_pd(out + 16 * t, _mm512_cvtepi32_pd(_mm512_castsi512_si256(byte)));
        _mm512_storeu_pd(out + 16 * t + 8, _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(byte, 1)));
      }
    }
    for (; j < bytes; ++j, out += 16)
      for (int k = 0; k < 16; ++k) out[k] = static_cast<double>(lines[k][j]);
  }
  static void RoundHalfUp(V v, std::int32_t* out) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvttpd_epi32(_mm512_add_pd(v, _mm512_set1_pd(0.5))));
  }
};

#include "album/rescale/RescaleKernelLoops.h"

}  // namespace

namespace album::rescale {

Kernels Avx512Kernels() { return {2 * Simd::kLanes, HorizontalRows, VerticalRows}; }

}  // namespace album::rescale

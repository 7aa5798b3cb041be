// The rescale loops with 256-bit vectors: four doubles a vector. Compiled with -mavx2 (and no
// fused multiply-add), called only where the processor has AVX2.
#include <immintrin.h>

#include "RescaleKernel.h"

namespace {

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
    out[1] = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 4)));
    out[2] = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 8)));
    out[3] = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 12)));
  }
  static void RoundHalfUp(V v, std::int32_t* out) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_cvttpd_epi32(_mm256_add_pd(v, _mm256_set1_pd(0.5))));
  }
};

#include "RescaleKernelLoops.h"

}  // namespace

namespace album::rescale {

// The row count must equal R in the loops, since scratch is sized by it.
Kernels Avx2Kernels() { return {2 * Simd::kLanes, HorizontalRows, VerticalRows}; }

}  // namespace album::rescale

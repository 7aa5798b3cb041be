// Internal to album/rescale/: the loops of both rescale passes, written once over a `Simd` type that the including file
// defines for its instruction set (inside an anonymous namespace, as these loops must be too).
// Every sum runs over the weights in their order, one multiply then one add per weight, exactly
// as FreeImage does for one pixel; the vectors only hold several pixels at once.
//
// Simd provides: kLanes, V, Zero(), Broadcast(d), Add(a, b), Mul(a, b), Load(const double*),
// Widen16(bytes, V out[16 / kLanes]), RoundHalfUp(V, std::int32_t out[kLanes]) giving
// (int)(v + 0.5) for each lane, and Interleave(lines[2 * kLanes], bytes, out) setting
// out[j * 2 * kLanes + k] = lines[k][j] for j < bytes.

inline std::uint8_t ClampByte(std::int32_t value) {
  return static_cast<std::uint8_t>(value < 0 ? 0 : value > 0xFF ? 0xFF : value);
}

// Output columns [u0, u1) of rows [y0, y0 + rows) of the horizontal pass, rows <= 2 * kLanes,
// from entries that hold one channel of one source column x >= x0 for all rows of the block
// (entries[((x - x0) * C + c) * R + k]), so one vector multiply serves several output pixels
// with the same weight.
template <int C>
void FilterBlock(const album::rescale::HorizontalPass& pass, int y0, int rows, int u0, int u1, std::uint32_t x0,
                 const double* entries) {
  constexpr int R = 2 * Simd::kLanes;
  constexpr int kStride = C * R;
  const album::rescale::Contributions& table = pass.weights;
  for (int u = u0; u < u1; ++u) {
    typename Simd::V acc[C][2];
#pragma GCC unroll 4
    for (int c = 0; c < C; ++c) acc[c][0] = acc[c][1] = Simd::Zero();
    const double* weight = table.weights + table.offset[u];
    const double* entry = entries + static_cast<std::size_t>(table.left[u] - x0) * kStride;
    for (std::uint32_t i = 0; i < table.count[u]; ++i, entry += kStride) {
      const typename Simd::V w = Simd::Broadcast(weight[i]);
#pragma GCC unroll 4
      for (int c = 0; c < C; ++c) {
        acc[c][0] = Simd::Add(acc[c][0], Simd::Mul(w, Simd::Load(entry + c * R)));
        acc[c][1] = Simd::Add(acc[c][1], Simd::Mul(w, Simd::Load(entry + c * R + Simd::kLanes)));
      }
    }
    std::int32_t rounded[C][R];
#pragma GCC unroll 4
    for (int c = 0; c < C; ++c) {
      Simd::RoundHalfUp(acc[c][0], rounded[c]);
      Simd::RoundHalfUp(acc[c][1], rounded[c] + Simd::kLanes);
    }
    for (int k = 0; k < rows; ++k) {
      std::uint8_t* out = pass.out + (y0 + k) * pass.outRow + u * C;
      for (int c = 0; c < C; ++c) out[c] = ClampByte(rounded[c][k]);
    }
  }
}

// Rows [y0, y0 + rows) of a view that is not stored row by row (a turned picture), copied into
// `strip` as contiguous rows; reading up to kStripRows neighbouring pixels of each bitmap line
// at once keeps the reads within few cache lines and pages.
template <int C>
void FillStrip(const album::rescale::HorizontalPass& pass, int y0, int rows, std::uint8_t* strip) {
  constexpr int kAhead = 16;  // lines fetched ahead: each column is a new bitmap line, often a new page
  const std::ptrdiff_t stripRow = static_cast<std::ptrdiff_t>(pass.sourceWidth) * C;
  const std::ptrdiff_t span = rows * pass.in.row;
  for (int x = 0; x < pass.sourceWidth; ++x) {
    const std::uint8_t* pixel = pass.in.origin + x * pass.in.column + y0 * pass.in.row;
    if (x + kAhead < pass.sourceWidth) {
      const std::uint8_t* ahead = pixel + kAhead * pass.in.column + (span < 0 ? span : 0);
      for (std::ptrdiff_t b = 0; b < (span < 0 ? -span : span) + C; b += 64) __builtin_prefetch(ahead + b);
    }
    std::uint8_t* out = strip + x * C;
    for (int k = 0; k < rows; ++k, pixel += pass.in.row, out += stripRow)
      for (int c = 0; c < C; ++c) out[c] = pixel[c];
  }
}

template <int C>
void HorizontalRowsOf(const album::rescale::HorizontalPass& pass, int rowBegin, int rowEnd, double* scratch) {
  constexpr int R = 2 * Simd::kLanes;
  // About 384 KiB of entries: they stay in the second-level cache while the weights run over them.
  constexpr std::uint32_t kEntryColumns = 384 * 1024 / (C * R * sizeof(double));
  const album::rescale::Contributions& table = pass.weights;
  const int rowBytes = pass.sourceWidth * C;
  double* entries = scratch;
  auto* strip = reinterpret_cast<std::uint8_t*>(scratch + static_cast<std::size_t>(rowBytes) * R);
  const bool byRows = pass.in.column == C;
  for (int y0 = rowBegin; y0 < rowEnd; y0 += album::rescale::kStripRows) {
    const int stripRows = rowEnd - y0 < album::rescale::kStripRows ? rowEnd - y0 : album::rescale::kStripRows;
    const std::uint8_t* first = pass.in.origin + y0 * pass.in.row;
    std::ptrdiff_t step = pass.in.row;
    if (!byRows) {
      FillStrip<C>(pass, y0, stripRows, strip);
      first = strip;
      step = rowBytes;
    }
    for (int k0 = 0; k0 < stripRows; k0 += R) {
      const int rows = stripRows - k0 < R ? stripRows - k0 : R;
      // Lanes past the last row repeat it; their sums are not stored.
      const std::uint8_t* lines[R];
      for (int k = 0; k < R; ++k) lines[k] = first + (k0 + (k < rows ? k : rows - 1)) * step;
      // The entries of a whole wide row would not stay in the cache: a run of output columns
      // at a time, whose source columns fit in kEntryColumns (or in one window, if wider).
      for (int u0 = 0; u0 < pass.width;) {
        const std::uint32_t x0 = table.left[u0];
        std::uint32_t x1 = x0 + table.count[u0];
        int u1 = u0 + 1;
        for (; u1 < pass.width && table.left[u1] >= x0; ++u1) {
          const std::uint32_t end = table.left[u1] + table.count[u1];
          if (end > x1 && end - x0 > kEntryColumns) break;
          if (end > x1) x1 = end;
        }
        const std::uint8_t* from[R];
        for (int k = 0; k < R; ++k) from[k] = lines[k] + x0 * C;
        Simd::Interleave(from, static_cast<int>(x1 - x0) * C, entries);
        FilterBlock<C>(pass, y0 + k0, rows, u0, u1, x0, entries);
        u0 = u1;
      }
    }
  }
}

void HorizontalRows(const album::rescale::HorizontalPass& pass, int rowBegin, int rowEnd, double* scratch) {
  if (pass.channels == 4)
    HorizontalRowsOf<4>(pass, rowBegin, rowEnd, scratch);
  else
    HorizontalRowsOf<3>(pass, rowBegin, rowEnd, scratch);
}

// Output rows [rowBegin, rowEnd) of the vertical pass, 16 bytes of a row at a time.
void VerticalRows(const album::rescale::VerticalPass& pass, int rowBegin, int rowEnd) {
  constexpr int kVectors = 16 / Simd::kLanes;
  const album::rescale::Contributions& table = pass.weights;
  for (int y = rowBegin; y < rowEnd; ++y) {
    const std::uint32_t count = table.count[y];
    const double* weight = table.weights + table.offset[y];
    const std::uint8_t* first = pass.in + static_cast<std::ptrdiff_t>(table.left[y]) * pass.inRow;
    std::uint8_t* out = pass.out + y * pass.outRow;
    int j = 0;
    for (; j + 16 <= pass.rowBytes; j += 16) {
      typename Simd::V acc[kVectors];
#pragma GCC unroll 8
      for (int v = 0; v < kVectors; ++v) acc[v] = Simd::Zero();
      const std::uint8_t* in = first + j;
      for (std::uint32_t i = 0; i < count; ++i, in += pass.inRow) {
        const typename Simd::V w = Simd::Broadcast(weight[i]);
        typename Simd::V bytes[kVectors];
        Simd::Widen16(in, bytes);
#pragma GCC unroll 8
        for (int v = 0; v < kVectors; ++v) acc[v] = Simd::Add(acc[v], Simd::Mul(w, bytes[v]));
      }
      std::int32_t rounded[16];
#pragma GCC unroll 8
      for (int v = 0; v < kVectors; ++v) Simd::RoundHalfUp(acc[v], rounded + v * Simd::kLanes);
      for (int b = 0; b < 16; ++b) out[j + b] = ClampByte(rounded[b]);
    }
    for (; j < pass.rowBytes; ++j) {
      double sum = 0;
      const std::uint8_t* in = first + j;
      for (std::uint32_t i = 0; i < count; ++i, in += pass.inRow) sum += weight[i] * static_cast<double>(*in);
      out[j] = ClampByte(static_cast<std::int32_t>(sum + 0.5));
    }
  }
}

// The frame-sums rows in 256-bit vectors, with no widening per pixel: 16
// columns at a time, two rows at once (three on a dark field), the span's
// last columns (fewer than 16) one by one.
//
// Sums are kept in 16-bit lanes that wrap (sum modulo 2^16). While the rows
// taken span few levels, that is all: k levels within low..high, with
// k * (high - low) < 2^16, sum to k * low plus their wrapped sum less
// k * low, taken as unsigned. Rows that span more (a beam's) add up their
// v >> 8 as well, in 16-bit lanes that cannot overflow (a row's lane takes at
// most 128 pixels, a column's at most kWideGroupRows); the low bytes' sum, at
// most 255 per pixel, is then the difference of the two modulo 2^16, and the
// exact sum 256 * (sum of v >> 8) + (sum of v & 255).
#include <algorithm>

#include "morvane/measure/frame_view.h"
#include "morvane/measure/internal/frame_rows.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace morvane::internal {
namespace {

static_assert(kMaxFrameCols / 16 * 255 < 65536 && kMaxFrameCols / 16 * 128 <= 32768);
static_assert(kWideGroupRows * 255 < 65536 && kWideGroupRows * 128 <= 32768);

MEASURE_TARGET_AVX2 inline __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
MEASURE_TARGET_AVX2 inline void Store(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }

// One row's lanes: its levels' sum modulo 2^16, the sum of their v >> 8, the
// highest and the lowest.
struct Lanes {
  __m256i wrap, upper, high, low;
};

MEASURE_TARGET_AVX2 inline Lanes StartLanes() {
  return Lanes{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_set1_epi16(-32768), _mm256_set1_epi16(32767)};
}

// A vector of levels into the lanes' wrapped sum, highest and lowest level.
MEASURE_TARGET_AVX2 inline void TakeWrapped(Lanes& lanes, __m256i v) {
  lanes.wrap = _mm256_add_epi16(lanes.wrap, v);
  lanes.high = _mm256_max_epi16(lanes.high, v);
  lanes.low = _mm256_min_epi16(lanes.low, v);
}

// Takes a vector of levels into the lanes; returns their v >> 8.
MEASURE_TARGET_AVX2 inline __m256i Take(Lanes& lanes, __m256i v) {
  const __m256i upper = _mm256_srai_epi16(v, 8);
  TakeWrapped(lanes, v);
  lanes.upper = _mm256_add_epi16(lanes.upper, upper);
  return upper;
}

// The exact sums of 16-bit lanes of sums modulo 2^16 (`wrap`) and of v >> 8
// (`upper`), as 32-bit lanes in the same order.
MEASURE_TARGET_AVX2 inline void Exact(__m256i wrap, __m256i upper, __m256i& first8, __m256i& last8) {
  const __m256i low_bytes = _mm256_sub_epi16(wrap, _mm256_slli_epi16(upper, 8));
  const __m256i u0 = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(upper));
  const __m256i u1 = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(upper, 1));
  const __m256i l0 = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(low_bytes));
  const __m256i l1 = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(low_bytes, 1));
  first8 = _mm256_add_epi32(_mm256_slli_epi32(u0, 8), l0);
  last8 = _mm256_add_epi32(_mm256_slli_epi32(u1, 8), l1);
}

// The sum of the 32-bit lanes.
MEASURE_TARGET_AVX2 inline std::int32_t SumLanes(__m256i v) {
  __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4e));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xb1));
  return _mm_cvtsi128_si32(sum);
}

// The lanes' highest and lowest level, with no sum yet.
MEASURE_TARGET_AVX2 inline RowLevels Extremes(const Lanes& lanes) {
  __m128i high = _mm_max_epi16(_mm256_castsi256_si128(lanes.high), _mm256_extracti128_si256(lanes.high, 1));
  __m128i low = _mm_min_epi16(_mm256_castsi256_si128(lanes.low), _mm256_extracti128_si256(lanes.low, 1));
  high = _mm_max_epi16(high, _mm_shuffle_epi32(high, 0x4e));
  low = _mm_min_epi16(low, _mm_shuffle_epi32(low, 0x4e));
  high = _mm_max_epi16(high, _mm_shuffle_epi32(high, 0xb1));
  low = _mm_min_epi16(low, _mm_shuffle_epi32(low, 0xb1));
  high = _mm_max_epi16(high, _mm_srli_epi32(high, 16));
  low = _mm_min_epi16(low, _mm_srli_epi32(low, 16));
  return RowLevels{0, static_cast<std::int16_t>(_mm_cvtsi128_si32(high)),
                   static_cast<std::int16_t>(_mm_cvtsi128_si32(low))};
}

MEASURE_TARGET_AVX2 inline RowLevels Finish(const Lanes& lanes) {
  __m256i a, b;
  Exact(lanes.wrap, lanes.upper, a, b);
  RowLevels row = Extremes(lanes);
  row.sum = SumLanes(_mm256_add_epi32(a, b));
  return row;
}

// Wrapped 16-bit lanes of sums of `count` levels each, all within low..low +
// 65535 / count: the unsigned excess over count * low, as 32-bit lanes in the
// same order, with count * low added back.
MEASURE_TARGET_AVX2 inline void Unwrap(__m256i wrap, int count, int low, __m256i& first8, __m256i& last8) {
  const __m256i base = _mm256_set1_epi32(count * low);
  const __m256i excess = _mm256_sub_epi16(wrap, _mm256_set1_epi16(static_cast<std::int16_t>(count * low)));
  first8 = _mm256_add_epi32(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(excess)), base);
  last8 = _mm256_add_epi32(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(excess, 1)), base);
}

// Whether `count` levels within low..high sum exactly in a wrapped lane.
inline bool Unwraps(int count, int low, int high) { return count * (high - low) <= 65535; }

// A row of few levels from its wrapped lanes (`whole` / 16 pixels each), or
// summed again in 32-bit lanes (it is still in the first-level cache).
MEASURE_TARGET_AVX2 inline RowLevels FinishWrapped(const Lanes& lanes, const std::int16_t* row, int whole) {
  RowLevels r = Extremes(lanes);
  const int per_lane = whole / 16;
  __m256i sum = _mm256_setzero_si256();
  if (Unwraps(per_lane, r.low, r.high)) {
    __m256i a, b;
    Unwrap(lanes.wrap, per_lane, r.low, a, b);
    sum = _mm256_add_epi32(a, b);
  } else {
    const __m256i ones = _mm256_set1_epi16(1);
    for (int x = 0; x < whole; x += 16) sum = _mm256_add_epi32(sum, _mm256_madd_epi16(Load(row + x), ones));
  }
  r.sum = SumLanes(sum);
  return r;
}

// Columns 0..whole-1 (a multiple of 16) of one row, or of two with kPair:
// their lanes taken, the column tables' sums started (kStart) or added to.
template <bool kPair, bool kStart>
MEASURE_TARGET_AVX2 inline void SumColumns(const std::int16_t* r0, const std::int16_t* r1, int whole,
                                           std::uint16_t* __restrict wrap, std::int16_t* __restrict upper,
                                           std::int16_t* __restrict column_high, Lanes& a, Lanes& b) {
  for (int x = 0; x < whole; x += 16) {
    const __m256i v0 = Load(r0 + x);
    __m256i w = v0, u = Take(a, v0), top = v0;
    if constexpr (kPair) {
      const __m256i v1 = Load(r1 + x);
      w = _mm256_add_epi16(w, v1);
      u = _mm256_add_epi16(u, Take(b, v1));
      top = _mm256_max_epi16(top, v1);
    }
    if constexpr (!kStart) {
      w = _mm256_add_epi16(w, Load(wrap + x));
      u = _mm256_add_epi16(u, Load(upper + x));
    }
    Store(wrap + x, w);
    Store(upper + x, u);
    Store(column_high + x, _mm256_max_epi16(Load(column_high + x), top));
  }
}

// That, and the levels into the columns' wrapped sum and highest level so far.
MEASURE_TARGET_AVX2 inline void AddRowWrapped(Lanes& lanes, __m256i v, __m256i& w, __m256i& top) {
  TakeWrapped(lanes, v);
  w = _mm256_add_epi16(w, v);
  top = _mm256_max_epi16(top, v);
}

// The same for up to three rows with the wrapped sums only, and of the lanes
// only the wrapped sum, highest and lowest level: three rows to one pass over
// the column tables spare a third of their loads and stores (measured: the
// default chain at 640 x 480 3-5 % faster than with two); three rows' lanes
// fit the registers, four would not.
template <int kRows, bool kStart>
MEASURE_TARGET_AVX2 inline void SumColumnsWrapped(const std::int16_t* r0, const std::int16_t* r1,
                                                  const std::int16_t* r2, int whole, std::uint16_t* __restrict wrap,
                                                  std::int16_t* __restrict column_high, Lanes& a, Lanes& b, Lanes& c) {
  static_assert(kRows >= 1 && kRows <= 3);
  for (int x = 0; x < whole; x += 16) {
    const __m256i v0 = Load(r0 + x);
    TakeWrapped(a, v0);
    __m256i w = v0, top = v0;
    if constexpr (kRows > 1) AddRowWrapped(b, Load(r1 + x), w, top);
    if constexpr (kRows > 2) AddRowWrapped(c, Load(r2 + x), w, top);
    if constexpr (!kStart) w = _mm256_add_epi16(w, Load(wrap + x));
    Store(wrap + x, w);
    Store(column_high + x, _mm256_max_epi16(Load(column_high + x), top));
  }
}

// Rows from..n-1 with the v >> 8 sums too, up to and with the first pair
// whose levels would sum in wrapped lanes over all the rows after it (the
// dark rows past a beam, which go back to the wrapped sums); their column
// sums added into `into`. Returns the first row not taken.
MEASURE_TARGET_AVX2 int SumExact(const std::int16_t* const* rows, int from, int n, int first, int whole,
                                 std::uint16_t* wrap, std::int16_t* upper, std::int16_t* column_high,
                                 std::int32_t* into, RowLevels* out) {
  int end = n;
  for (int i = from; i < n; i += 2) {
    Lanes a = StartLanes(), b = StartLanes();
    const std::int16_t* r0 = rows[i] + first;
    if (i + 1 == n) {
      if (i == from) {
        SumColumns<false, true>(r0, r0, whole, wrap, upper, column_high, a, b);
      } else {
        SumColumns<false, false>(r0, r0, whole, wrap, upper, column_high, a, b);
      }
      out[i] = Finish(a);
      break;
    }
    const std::int16_t* r1 = rows[i + 1] + first;
    if (i == from) {
      SumColumns<true, true>(r0, r1, whole, wrap, upper, column_high, a, b);
    } else {
      SumColumns<true, false>(r0, r1, whole, wrap, upper, column_high, a, b);
    }
    const RowLevels p = Finish(a), q = Finish(b);
    out[i] = p;
    out[i + 1] = q;
    if (i + 2 < n && Unwraps(n - (i + 2), std::min(p.low, q.low), std::max(p.high, q.high))) {
      end = i + 2;
      break;
    }
  }
  for (int x = 0; x < whole; x += 16) {
    __m256i c0, c1;
    Exact(Load(wrap + x), Load(upper + x), c0, c1);
    Store(into + x, _mm256_add_epi32(Load(into + x), c0));
    Store(into + x + 8, _mm256_add_epi32(Load(into + x + 8), c1));
  }
  return end;
}

// Rows with the wrapped sums only while the rows so far span few enough
// levels; returns the first row not taken (n when all were), whose group
// spanned too many and whose sums are no longer in `wrap`. The taken rows'
// column sums are added into `into`.
MEASURE_TARGET_AVX2 int SumWrapped(const std::int16_t* const* rows, int n, int first, int whole, std::uint16_t* wrap,
                                   std::int16_t* column_high, std::int32_t* into, RowLevels* out) {
  int taken = 0, low = 32767, high = -32768;
  const std::int16_t* undone[3] = {};
  for (int i = 0; i < n; i += 3) {
    const int k = std::min(3, n - i);
    Lanes a = StartLanes(), b = StartLanes(), c = StartLanes();
    const std::int16_t* r0 = rows[i] + first;
    const std::int16_t* r1 = k > 1 ? rows[i + 1] + first : r0;
    const std::int16_t* r2 = k > 2 ? rows[i + 2] + first : r0;
    if (i == 0) {
      if (k == 3) {
        SumColumnsWrapped<3, true>(r0, r1, r2, whole, wrap, column_high, a, b, c);
      } else if (k == 2) {
        SumColumnsWrapped<2, true>(r0, r1, r2, whole, wrap, column_high, a, b, c);
      } else {
        SumColumnsWrapped<1, true>(r0, r1, r2, whole, wrap, column_high, a, b, c);
      }
    } else if (k == 3) {
      SumColumnsWrapped<3, false>(r0, r1, r2, whole, wrap, column_high, a, b, c);
    } else if (k == 2) {
      SumColumnsWrapped<2, false>(r0, r1, r2, whole, wrap, column_high, a, b, c);
    } else {
      SumColumnsWrapped<1, false>(r0, r1, r2, whole, wrap, column_high, a, b, c);
    }
    out[i] = FinishWrapped(a, r0, whole);
    if (k > 1) out[i + 1] = FinishWrapped(b, r1, whole);
    if (k > 2) out[i + 2] = FinishWrapped(c, r2, whole);
    int group_low = 32767, group_high = -32768;
    for (int j = i; j < i + k; ++j) {
      group_low = std::min(group_low, int{out[j].low});
      group_high = std::max(group_high, int{out[j].high});
    }
    if (!Unwraps(taken + k, std::min(low, group_low), std::max(high, group_high))) {
      undone[0] = r0;
      if (k > 1) undone[1] = r1;
      if (k > 2) undone[2] = r2;
      break;
    }
    taken += k;
    low = std::min(low, group_low);
    high = std::max(high, group_high);
  }
  if (taken > 0) {
    for (int x = 0; x < whole; x += 16) {
      __m256i w = Load(wrap + x);
      for (const std::int16_t* r : undone) {
        if (r != nullptr) w = _mm256_sub_epi16(w, Load(r + x));
      }
      __m256i c0, c1;
      Unwrap(w, taken, low, c0, c1);
      Store(into + x, _mm256_add_epi32(Load(into + x), c0));
      Store(into + x + 8, _mm256_add_epi32(Load(into + x + 8), c1));
    }
  }
  return taken;
}

}  // namespace

MEASURE_TARGET_AVX2 void SumRowsAvx2(const std::int16_t* const* rows, int n, int first, int last, std::int32_t* columns,
                                     std::int16_t* column_high, RowLevels* out) {
  const int whole = (last + 1 - first) & ~15;
  if (whole > 0) {
    alignas(32) std::uint16_t wrap[kMaxFrameCols];
    alignas(32) std::int16_t upper[kMaxFrameCols];
    // A dark field's rows span few levels: the wrapped sums alone, until a
    // group of rows (a beam's) spans too many for the rows taken so far; then
    // exact sums until a pair of few levels again.
    for (int done = 0; done < n;) {
      done += SumWrapped(rows + done, n - done, first, whole, wrap, column_high + first, columns + first, out + done);
      if (done < n) {
        done = SumExact(rows, done, n, first, whole, wrap, upper, column_high + first, columns + first, out);
      }
    }
  } else {
    for (int i = 0; i < n; ++i) out[i] = RowLevels{0, -32768, 32767};
  }
  // The span's last columns.
  for (int x = first + whole; x <= last; ++x) {
    std::int32_t column = 0;
    std::int16_t top = -32768;
    for (int i = 0; i < n; ++i) {
      const std::int16_t v = rows[i][x];
      column += v;
      top = std::max(top, v);
      out[i].sum += v;
      out[i].high = std::max(out[i].high, v);
      out[i].low = std::min(out[i].low, v);
    }
    columns[x] += column;
    column_high[x] = std::max(column_high[x], top);
  }
}

}  // namespace morvane::internal
#endif

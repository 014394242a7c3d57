// The frame-sums rows in 256-bit vectors, with no widening per pixel: 16
// columns at a time, four rows at once on a dark field, three on a wider
// one and two on a beam, the span's last columns (fewer than 16) one by one.
//
// Sums are kept in 16-bit lanes that wrap (sum modulo 2^16). Dark rows need
// no more: levels within low..high sum to count * low plus their wrapped sum
// less count * low, taken as unsigned, while count * (high - low) < 2^16.
// Those within base..base + 126 (the base: the run's first row's lowest
// level) have their highest and lowest levels taken in bytes, less the base,
// two rows to a vector; a wider dark field's in 16-bit lanes. Rows that span
// more (a beam's) add up their v >> 8 as well, in 16-bit lanes that cannot
// overflow (a row's lane takes at most 128 pixels, a column's at most
// kWideGroupRows); the low bytes' sum, at most 255 per pixel, is then the
// difference of the two modulo 2^16, and the exact sum
// 256 * (sum of v >> 8) + (sum of v & 255).
#include <algorithm>

#include "morvane/measure/frame_view.h"
#include "morvane/measure/internal/frame_rows.h"
#include "morvane/measure/internal/lanes.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace morvane::internal {
namespace {

static_assert(kMaxFrameCols / 16 * 255 < 65536 && kMaxFrameCols / 16 * 128 <= 32768);
static_assert(kWideGroupRows * 255 < 65536 && kWideGroupRows * 128 <= 32768);

MORVANE_TARGET_AVX2 inline __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
MORVANE_TARGET_AVX2 inline void Store(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }

// One row's lanes: its levels' sum modulo 2^16, the sum of their v >> 8, the
// highest and the lowest.
struct Lanes {
  __m256i wrap, upper, high, low;
};

MORVANE_TARGET_AVX2 inline Lanes StartLanes() {
  return Lanes{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_set1_epi16(-32768), _mm256_set1_epi16(32767)};
}

// The exact sums of 16-bit lanes of sums modulo 2^16 (`wrap`) and of v >> 8
// (`upper`), as 32-bit lanes in the same order.
MORVANE_TARGET_AVX2 inline void Exact(__m256i wrap, __m256i upper, __m256i& first8, __m256i& last8) {
  const __m256i low_bytes = _mm256_sub_epi16(wrap, _mm256_slli_epi16(upper, 8));
  const __m256i u0 = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(upper));
  const __m256i u1 = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(upper, 1));
  const __m256i l0 = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(low_bytes));
  const __m256i l1 = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(low_bytes, 1));
  first8 = _mm256_add_epi32(_mm256_slli_epi32(u0, 8), l0);
  last8 = _mm256_add_epi32(_mm256_slli_epi32(u1, 8), l1);
}

// The lanes' highest and lowest level, with no sum yet.
MORVANE_TARGET_AVX2 inline RowLevels Extremes(const Lanes& lanes) {
  return RowLevels{0, MaxLanes16(lanes.high), MinLanes16(lanes.low)};
}

MORVANE_TARGET_AVX2 inline RowLevels Finish(const Lanes& lanes) {
  __m256i a, b;
  Exact(lanes.wrap, lanes.upper, a, b);
  RowLevels row = Extremes(lanes);
  row.sum = SumLanes(_mm256_add_epi32(a, b));
  return row;
}

// Columns 0..whole-1 (a multiple of 16) of one row, or of two with kPair:
// their lanes taken, their v >> 8 added into `upper` and, with kWrap, the
// levels into `wrap` (a group redone here has added those already).
template <bool kPair, bool kWrap>
MORVANE_TARGET_AVX2 __attribute__((noinline)) void SumColumns(const std::int16_t* r0, const std::int16_t* r1, int whole,
                                                              std::uint16_t* __restrict wrap,
                                                              std::int16_t* __restrict upper,
                                                              std::int16_t* __restrict column_high, Lanes& a,
                                                              Lanes& b) {
  // The lanes in locals: with a struct's members the compiler copies them
  // between registers, and to the stack, on every pass of the loop.
  __m256i wrap_a = a.wrap, upper_a = a.upper, high_a = a.high, low_a = a.low;
  __m256i wrap_b = b.wrap, upper_b = b.upper, high_b = b.high, low_b = b.low;
  for (int x = 0; x < whole; x += 16) {
    const __m256i v0 = Load(r0 + x);
    __m256i u = _mm256_srai_epi16(v0, 8), w = v0, top = v0;
    wrap_a = _mm256_add_epi16(wrap_a, v0);
    upper_a = _mm256_add_epi16(upper_a, u);
    high_a = _mm256_max_epi16(high_a, v0);
    low_a = _mm256_min_epi16(low_a, v0);
    if constexpr (kPair) {
      const __m256i v1 = Load(r1 + x);
      const __m256i u1 = _mm256_srai_epi16(v1, 8);
      wrap_b = _mm256_add_epi16(wrap_b, v1);
      upper_b = _mm256_add_epi16(upper_b, u1);
      high_b = _mm256_max_epi16(high_b, v1);
      low_b = _mm256_min_epi16(low_b, v1);
      w = _mm256_add_epi16(w, v1);
      u = _mm256_add_epi16(u, u1);
      top = _mm256_max_epi16(top, v1);
    }
    if constexpr (kWrap) Store(wrap + x, _mm256_add_epi16(w, Load(wrap + x)));
    Store(upper + x, _mm256_add_epi16(u, Load(upper + x)));
    Store(column_high + x, _mm256_max_epi16(Load(column_high + x), top));
  }
  a = Lanes{wrap_a, upper_a, high_a, low_a};
  b = Lanes{wrap_b, upper_b, high_b, low_b};
}

// Whether `count` levels within low..high sum exactly in a wrapped lane: then
// its sum less count * low, taken as unsigned, is their excess over low.
inline bool Unwraps(int count, int low, int high) { return count * (high - low) <= 65535; }

// A row of a wide dark field from its wrapped lanes (`whole` / 16 pixels
// each), or summed again in 32-bit lanes (it is still in the first-level
// cache) when it spans too many levels for that.
MORVANE_TARGET_AVX2 inline RowLevels FinishWrapped(const Lanes& lanes, const std::int16_t* row, int whole) {
  RowLevels r = Extremes(lanes);
  const int per_lane = whole / 16;
  const __m256i ones = _mm256_set1_epi16(1);
  __m256i sum = _mm256_setzero_si256();
  if (Unwraps(per_lane, r.low, r.high)) {
    const __m256i excess = _mm256_sub_epi16(lanes.wrap, _mm256_set1_epi16(static_cast<std::int16_t>(per_lane * r.low)));
    sum = _mm256_add_epi32(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(excess)),
                           _mm256_cvtepu16_epi32(_mm256_extracti128_si256(excess, 1)));
    r.sum = SumLanes(sum) + per_lane * 16 * r.low;
    return r;
  }
  for (int x = 0; x < whole; x += 16) sum = _mm256_add_epi32(sum, _mm256_madd_epi16(Load(row + x), ones));
  r.sum = SumLanes(sum);
  return r;
}

// Rows r[0..kRows-1] (1 <= kRows <= 3) of a dark field too wide for bytes:
// the wrapped sums, highest and lowest level in 16-bit lanes, with no v >> 8;
// their levels into `wrap` (stored there with kStart, the run's first group)
// and `column_high`. Three rows' lanes fit the registers, four would not; the
// rows are finished by the caller, as with them here the compiler keeps
// copies of the lanes on the stack through the loop.
template <int kRows, bool kStart>
MORVANE_TARGET_AVX2 inline void SumColumnsWrapped(const std::int16_t* const* r, int whole,
                                                  std::uint16_t* __restrict wrap, std::int16_t* __restrict column_high,
                                                  Lanes* lanes) {
  static_assert(kRows >= 1 && kRows <= 3);
  const Lanes start = StartLanes();
  __m256i wrap0 = start.wrap, high0 = start.high, low0 = start.low;
  __m256i wrap1 = wrap0, high1 = high0, low1 = low0, wrap2 = wrap0, high2 = high0, low2 = low0;
  for (int x = 0; x < whole; x += 16) {
    const __m256i v0 = Load(r[0] + x);
    wrap0 = _mm256_add_epi16(wrap0, v0);
    high0 = _mm256_max_epi16(high0, v0);
    low0 = _mm256_min_epi16(low0, v0);
    __m256i w = v0, top = v0;
    if constexpr (kRows > 1) {
      const __m256i v1 = Load(r[1] + x);
      wrap1 = _mm256_add_epi16(wrap1, v1);
      high1 = _mm256_max_epi16(high1, v1);
      low1 = _mm256_min_epi16(low1, v1);
      w = _mm256_add_epi16(w, v1);
      top = _mm256_max_epi16(top, v1);
    }
    if constexpr (kRows > 2) {
      const __m256i v2 = Load(r[2] + x);
      wrap2 = _mm256_add_epi16(wrap2, v2);
      high2 = _mm256_max_epi16(high2, v2);
      low2 = _mm256_min_epi16(low2, v2);
      w = _mm256_add_epi16(w, v2);
      top = _mm256_max_epi16(top, v2);
    }
    if constexpr (!kStart) w = _mm256_add_epi16(w, Load(wrap + x));
    Store(wrap + x, w);
    Store(column_high + x, _mm256_max_epi16(Load(column_high + x), top));
  }
  lanes[0] = Lanes{wrap0, wrap0, high0, low0};
  if constexpr (kRows > 1) lanes[1] = Lanes{wrap1, wrap1, high1, low1};
  if constexpr (kRows > 2) lanes[2] = Lanes{wrap2, wrap2, high2, low2};
}

// The same for a group of k rows.
template <bool kStart>
MORVANE_TARGET_AVX2 inline void SumGroupWrapped(const std::int16_t* const* r, int k, int whole, std::uint16_t* wrap,
                                                std::int16_t* column_high, RowLevels* out) {
  Lanes lanes[3];
  if (k == 3) {
    SumColumnsWrapped<3, kStart>(r, whole, wrap, column_high, lanes);
  } else if (k == 2) {
    SumColumnsWrapped<2, kStart>(r, whole, wrap, column_high, lanes);
  } else {
    SumColumnsWrapped<1, kStart>(r, whole, wrap, column_high, lanes);
  }
  for (int j = 0; j < k; ++j) out[j] = FinishWrapped(lanes[j], r[j], whole);
}

// Up to four dark rows' lanes: the wrapped sums, and the levels less the
// run's base packed to bytes, two rows to a vector, for the highest and
// lowest level. A byte holds base..base + 126 exactly; 127 and -128 stand for
// any level beyond, which sends the rows to the 16-bit lanes.
struct ByteLanes {
  __m256i wrap0, wrap1, wrap2, wrap3;
  __m256i high01, low01, high23, low23;
};

inline constexpr int kByteSpan = 126;

MORVANE_TARGET_AVX2 inline ByteLanes StartBytes() {
  const __m256i zero = _mm256_setzero_si256(), high = _mm256_set1_epi8(-128), low = _mm256_set1_epi8(127);
  return ByteLanes{zero, zero, zero, zero, high, low, high, low};
}

// Rows r[0..kRows-1] (1 <= kRows <= 4) into the lanes, their levels into the
// column table `wrap` and their bytes' maxima into `byte_high` (32 bytes to
// 16 columns, in the order the packing leaves them; both stored there with
// kStart, the run's first group): four rows to one pass over the tables, at 4
// vector operations a row's 16 pixels where 16-bit highs and lows took 5.
template <int kRows, bool kStart, bool kBase>
MORVANE_TARGET_AVX2 inline void SumColumnsBytes(const std::int16_t* const* r, int whole, __m256i base,
                                                std::uint16_t* __restrict wrap, std::int8_t* __restrict byte_high,
                                                ByteLanes& lanes) {
  static_assert(kRows >= 1 && kRows <= 4);
  // In locals: with the struct's members the compiler copies the lanes
  // between registers, and to the stack, on every pass of the loop.
  __m256i wrap0 = lanes.wrap0, wrap1 = lanes.wrap1, wrap2 = lanes.wrap2, wrap3 = lanes.wrap3;
  __m256i high01 = lanes.high01, low01 = lanes.low01, high23 = lanes.high23, low23 = lanes.low23;
  for (int x = 0; x < whole; x += 16) {
    __m256i v0 = Load(r[0] + x), v1 = v0, v2 = v0, v3 = v0;
    wrap0 = _mm256_add_epi16(wrap0, v0);
    __m256i w = v0;
    if constexpr (kRows > 1) {
      v1 = Load(r[1] + x);
      wrap1 = _mm256_add_epi16(wrap1, v1);
      w = _mm256_add_epi16(w, v1);
    }
    if constexpr (kRows > 2) {
      v2 = Load(r[2] + x);
      wrap2 = _mm256_add_epi16(wrap2, v2);
      w = _mm256_add_epi16(w, v2);
    }
    if constexpr (kRows > 3) {
      v3 = Load(r[3] + x);
      wrap3 = _mm256_add_epi16(wrap3, v3);
      w = _mm256_add_epi16(w, v3);
    }
    if constexpr (!kStart) w = _mm256_add_epi16(w, Load(wrap + x));
    Store(wrap + x, w);
    if constexpr (kBase) {
      // Saturating: a level far below the base must not come back within it.
      v0 = _mm256_subs_epi16(v0, base);
      if constexpr (kRows > 1) v1 = _mm256_subs_epi16(v1, base);
      if constexpr (kRows > 2) v2 = _mm256_subs_epi16(v2, base);
      if constexpr (kRows > 3) v3 = _mm256_subs_epi16(v3, base);
    }
    const __m256i p01 = _mm256_packs_epi16(v0, kRows > 1 ? v1 : v0);
    high01 = _mm256_max_epi8(high01, p01);
    low01 = _mm256_min_epi8(low01, p01);
    __m256i top = p01;
    if constexpr (kRows > 2) {
      const __m256i p23 = _mm256_packs_epi16(v2, kRows > 3 ? v3 : v2);
      high23 = _mm256_max_epi8(high23, p23);
      low23 = _mm256_min_epi8(low23, p23);
      top = _mm256_max_epi8(top, p23);
    }
    if constexpr (!kStart) top = _mm256_max_epi8(top, Load(byte_high + 2 * x));
    Store(byte_high + 2 * x, top);
  }
  lanes = ByteLanes{wrap0, wrap1, wrap2, wrap3, high01, low01, high23, low23};
}

// The same for a group of k rows.
template <bool kStart, bool kBase>
MORVANE_TARGET_AVX2 inline void SumGroupBytes(const std::int16_t* const* r, int k, int whole, __m256i base,
                                              std::uint16_t* wrap, std::int8_t* byte_high, ByteLanes& lanes) {
  if (k == 4) {
    SumColumnsBytes<4, kStart, kBase>(r, whole, base, wrap, byte_high, lanes);
  } else if (k == 3) {
    SumColumnsBytes<3, kStart, kBase>(r, whole, base, wrap, byte_high, lanes);
  } else if (k == 2) {
    SumColumnsBytes<2, kStart, kBase>(r, whole, base, wrap, byte_high, lanes);
  } else {
    SumColumnsBytes<1, kStart, kBase>(r, whole, base, wrap, byte_high, lanes);
  }
}

MORVANE_TARGET_AVX2 inline __m128i HighOf(__m128i a, __m128i b) { return _mm_max_epi8(a, b); }
MORVANE_TARGET_AVX2 inline __m128i LowOf(__m128i a, __m128i b) { return _mm_min_epi8(a, b); }

// The greatest of each 8-byte group of a = [row 0 | row 1] and b = [row 2 |
// row 3] (the least with LowOf), in the low byte of dwords [0, 2, 1, 3].
template <__m128i (*kPick)(__m128i, __m128i)>
MORVANE_TARGET_AVX2 inline __m128i GroupExtremes(__m256i a, __m256i b) {
  const __m128i a2 = kPick(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
  const __m128i b2 = kPick(_mm256_castsi256_si128(b), _mm256_extracti128_si256(b, 1));
  const __m128i lo = _mm_unpacklo_epi32(a2, b2), hi = _mm_unpackhi_epi32(a2, b2);
  __m128i z = kPick(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi));
  z = kPick(z, _mm_srli_epi32(z, 16));
  return kPick(z, _mm_srli_epi32(z, 8));
}

// A row's wrapped lanes less count * base, each the exact sum of its excess
// over the base, summed in pairs.
MORVANE_TARGET_AVX2 inline __m256i Excess(__m256i wrap, __m256i lane_base) {
  return _mm256_madd_epi16(_mm256_sub_epi16(wrap, lane_base), _mm256_set1_epi16(1));
}

// The rows of a group of `k` from their byte lanes, when all their levels lie
// within base..base + kByteSpan (then each lane's wrapped sum is its exact
// excess over count * base); false, with `out` unset, when any does not.
MORVANE_TARGET_AVX2 inline bool FinishBytes(const ByteLanes& lanes, int k, int whole, int base, RowLevels* out) {
  alignas(16) std::int8_t high[16], low[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(high), GroupExtremes<HighOf>(lanes.high01, lanes.high23));
  _mm_store_si128(reinterpret_cast<__m128i*>(low), GroupExtremes<LowOf>(lanes.low01, lanes.low23));
  constexpr int kAt[4] = {0, 8, 4, 12};
  for (int i = 0; i < k; ++i) {
    if (low[kAt[i]] < 0 || high[kAt[i]] > kByteSpan) return false;
  }
  const __m256i lane_base = _mm256_set1_epi16(static_cast<std::int16_t>(whole / 16 * base));
  const U32x4 sums = SumLanes4(Excess(lanes.wrap0, lane_base), Excess(lanes.wrap1, lane_base),
                               Excess(lanes.wrap2, lane_base), Excess(lanes.wrap3, lane_base));
  for (int i = 0; i < k; ++i) {
    out[i] = RowLevels{static_cast<std::int32_t>(sums[i]) + whole * base,
                       static_cast<std::int16_t>(base + high[kAt[i]]), static_cast<std::int16_t>(base + low[kAt[i]])};
  }
  return true;
}

// The highest and lowest level of columns 0..whole-1 of a row.
MORVANE_TARGET_AVX2 inline RowLevels ExtremesOf(const std::int16_t* row, int whole) {
  Lanes lanes = StartLanes();
  for (int x = 0; x < whole; x += 16) {
    const __m256i v = Load(row + x);
    lanes.high = _mm256_max_epi16(lanes.high, v);
    lanes.low = _mm256_min_epi16(lanes.low, v);
  }
  return Extremes(lanes);
}

// The column tables' sums added into `into`, and the tables started again.
// `dark_total` is the sum of the levels taken off the dark rows (their
// group's lowest, or the run's base), `exact` whether `upper` holds the
// other rows' v >> 8. With kLast, the dark groups' byte highs into
// `column_high` as well: the two rows of each byte pair folded, columns 0-7
// and 8-15 brought together. Bytes below 0 carry nothing (a byte group's
// levels are all base or more; any other's took the 16-bit lanes).
template <bool kLast>
MORVANE_TARGET_AVX2 void Flush(std::uint16_t* wrap, const std::int16_t* upper, const std::int8_t* byte_high, int whole,
                               bool exact, int dark_total, int base, std::int32_t* into, std::int16_t* column_high) {
  const __m256i dark16 = _mm256_set1_epi16(static_cast<std::int16_t>(dark_total));
  const __m256i dark32 = _mm256_set1_epi32(dark_total);
  const __m256i base16 = _mm256_set1_epi16(static_cast<std::int16_t>(base));
  const __m256i none = _mm256_set1_epi16(-32768);
  for (int x = 0; x < whole; x += 16) {
    const __m256i w = _mm256_sub_epi16(Load(wrap + x), dark16);
    __m256i c0, c1;
    if (exact) {
      Exact(w, Load(upper + x), c0, c1);
    } else {
      c0 = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(w));
      c1 = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(w, 1));
    }
    Store(into + x, _mm256_add_epi32(Load(into + x), _mm256_add_epi32(c0, dark32)));
    Store(into + x + 8, _mm256_add_epi32(Load(into + x + 8), _mm256_add_epi32(c1, dark32)));
    if constexpr (kLast) {
      const __m256i t = Load(byte_high + 2 * x);
      const __m256i m = _mm256_permute4x64_epi64(_mm256_max_epi8(t, _mm256_shuffle_epi32(t, 0x4e)), 0x08);
      const __m256i h = _mm256_cvtepi8_epi16(_mm256_castsi256_si128(m));
      const __m256i level = _mm256_blendv_epi8(_mm256_add_epi16(h, base16), none, h);
      Store(column_high + x, _mm256_max_epi16(Load(column_high + x), level));
    } else {
      Store(wrap + x, _mm256_setzero_si256());
    }
  }
}

// The widest a group of three wide dark rows may span to stay on the
// wrapped path: a few groups to a flush of the tables. A group whose rows'
// lanes would not unwrap goes to the pairs as well: the row sums again
// (FinishWrapped) and the flushes cost the beam's edge rows more than they
// save.
inline constexpr int kWrappedSpan = 4096;

// The rows of a run, r[i] at the span's first column, the column tables'
// sums added into `into`. Each group of rows takes one of three paths, chosen
// by the group before it: four dark rows (ByteLanes) while their levels lie
// within base..base + kByteSpan; three of a wider dark field (Lanes with no
// v >> 8) while their group spans at most kWrappedSpan and its rows' lanes
// unwrap; pairs with v >> 8 sums (a beam's rows) otherwise. A dark group that
// turns out not to fit is redone in the pairs, its levels already in `wrap`.
// The first group stores its levels in the tables where the others add them.
//
// Each column's wrapped sum, less its dark rows' levels taken off and less
// 256 * upper, is their excess over what was taken off plus the low bytes of
// the others: exact while that stays below 2^16. `spent` bounds it (a byte
// row's excess is at most kByteSpan, a wrapped group's rows' the group's
// span, an exact row's low bytes 255); a group that would take it over
// flushes the tables first, with room kept for the group to be redone.
template <bool kBase>
MORVANE_TARGET_AVX2 void SumRun(const std::int16_t* const* r, int n, int whole, RowLevels first_row, std::int32_t* into,
                                std::int16_t* column_high, RowLevels* out) {
  alignas(32) std::uint16_t wrap[kMaxFrameCols];
  alignas(32) std::int16_t upper[kMaxFrameCols];
  alignas(32) std::int8_t byte_high[2 * kMaxFrameCols];
  // The dark field's levels over the first row's lowest; most frames' dark
  // field starts at 0, which spares the subtraction.
  const int base = first_row.low;
  const __m256i base16 = _mm256_set1_epi16(static_cast<std::int16_t>(base));
  enum class Path { kBytes, kWrapped, kExact };
  const auto path_after = [base, whole](int low, int high) {
    if (low >= base && high <= base + kByteSpan) return Path::kBytes;
    return high - low <= kWrappedSpan && Unwraps(whole / 16, low, high) ? Path::kWrapped : Path::kExact;
  };
  // The first group's path from the first row, the others' from the group
  // before them.
  Path path = path_after(first_row.low, first_row.high);
  int spread = first_row.high - first_row.low, spent = 0, dark_total = 0;
  bool exact = false, bytes = false;
  for (int i = 0; i < n;) {
    const int k = std::min(path == Path::kBytes ? 4 : path == Path::kWrapped ? 3 : 2, n - i);
    if (spent + k * std::max(255, path == Path::kWrapped ? spread : 0) > 65535) {
      Flush<false>(wrap, upper, byte_high, whole, exact, dark_total, base, into, column_high);
      spent = dark_total = 0;
      exact = false;
    }
    if (path == Path::kBytes) {
      ByteLanes lanes = StartBytes();
      if (i == 0) {
        SumGroupBytes<true, kBase>(r, k, whole, base16, wrap, byte_high, lanes);
      } else {
        if (!bytes) std::fill_n(byte_high, 2 * whole, std::int8_t{-128});
        SumGroupBytes<false, kBase>(r + i, k, whole, base16, wrap, byte_high, lanes);
      }
      bytes = true;
      if (FinishBytes(lanes, k, whole, base, out + i)) {
        // The next group takes the bytes too: no more to learn from this one.
        spent += k * kByteSpan;
        dark_total += k * base;
        i += k;
        continue;
      }
    } else if (path == Path::kWrapped) {
      if (i == 0) {
        SumGroupWrapped<true>(r, k, whole, wrap, column_high, out);
      } else {
        SumGroupWrapped<false>(r + i, k, whole, wrap, column_high, out + i);
      }
      int low = 32767, high = -32768;
      for (int j = 0; j < k; ++j) {
        low = std::min(low, int{out[i + j].low});
        high = std::max(high, int{out[i + j].high});
      }
      if (spent + k * (high - low) <= 65535) {
        spent += k * (high - low);
        dark_total += k * low;
        spread = high - low;
        path = path_after(low, high);
        i += k;
        continue;
      }
    }
    // Pairs with v >> 8: an exact group, or a dark one that did not fit (and
    // has its levels in `wrap`).
    if (i == 0 && path == Path::kExact) std::fill_n(wrap, whole, std::uint16_t{0});
    if (!exact) std::fill_n(upper, whole, std::int16_t{0});
    exact = true;
    spent += 255 * k;
    for (int j = i; j < i + k; j += 2) {
      Lanes a = StartLanes(), b = StartLanes();
      const std::int16_t* r1 = j + 1 < i + k ? r[j + 1] : nullptr;
      if (path == Path::kExact) {
        if (r1 != nullptr) {
          SumColumns<true, true>(r[j], r1, whole, wrap, upper, column_high, a, b);
        } else {
          SumColumns<false, true>(r[j], r[j], whole, wrap, upper, column_high, a, b);
        }
      } else if (r1 != nullptr) {
        SumColumns<true, false>(r[j], r1, whole, wrap, upper, column_high, a, b);
      } else {
        SumColumns<false, false>(r[j], r[j], whole, wrap, upper, column_high, a, b);
      }
      out[j] = Finish(a);
      if (r1 != nullptr) out[j + 1] = Finish(b);
    }
    int low = 32767, high = -32768;
    for (int j = i; j < i + k; ++j) {
      low = std::min(low, int{out[j].low});
      high = std::max(high, int{out[j].high});
    }
    spread = high - low;
    path = path_after(low, high);
    i += k;
  }
  if (bytes) {
    Flush<true>(wrap, upper, byte_high, whole, exact, dark_total, base, into, column_high);
  } else {
    Flush<false>(wrap, upper, byte_high, whole, exact, dark_total, base, into, column_high);
  }
}
}  // namespace

MORVANE_TARGET_AVX2 void SumRowsAvx2(const std::int16_t* const* rows, int n, int first, int last, std::int32_t* columns,
                                     std::int16_t* column_high, RowLevels* out) {
  const int whole = (last + 1 - first) & ~15;
  if (whole > 0) {
    const std::int16_t* r[kWideGroupRows];
    for (int i = 0; i < n; ++i) r[i] = rows[i] + first;
    const RowLevels first_row = ExtremesOf(rows[0] + first, whole);
    if (first_row.low == 0) {
      SumRun<false>(r, n, whole, first_row, columns + first, column_high + first, out);
    } else {
      SumRun<true>(r, n, whole, first_row, columns + first, column_high + first, out);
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

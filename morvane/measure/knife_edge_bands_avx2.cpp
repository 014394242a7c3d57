// The knife edge's band path in the AVX2 build. AVX2 has no 16-bit permute
// across its two 128-bit halves, so it keeps one band per register in 32-bit
// lanes: a row's pixels become 32-bit values with two shifts (the even columns
// from the low halves of 32-bit lanes, the odd ones from the high halves), and
// each band takes its even and its odd columns into a window of its own, which
// moves up 0, 1 or 2 steps from one such column to the next. A group is taken
// in slabs of 128 columns that stay in the first-level cache, and the first
// sweep comes from the same read.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "morvane/lib/vector_level.h"
#include "morvane/measure/internal/lanes.h"
#include "morvane/measure/knife_edge_bands.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace morvane::internal {

#if defined(__x86_64__)

namespace {

constexpr int kBand = 8;
constexpr int kBands = 4;
static_assert(kBand * kBands == kKnifeGroupRows);
// A row is read 16 columns at a time: eight even and eight odd columns.
constexpr int kChunk = 16;
constexpr int kSlabColumns = kKnifeSlabColumns;
constexpr int kSlabChunks = kSlabColumns / kChunk;
constexpr int kSlabHalf = kSlabColumns / 2;  // columns of one parity in a slab
constexpr int kRowTables = 4;
// The first sweep's tables hold even and odd steps apart; a chunk's last
// columns may lie up to a chunk past the group's.
constexpr int kMaxSteps = kMaxFrameCols + kMaxFrameRows + kKnifeGroupRows + 2 * kChunk;
constexpr int kHalfSteps = kMaxSteps / 2 + 1;

struct Scratch {
  // first[t][p][k]: step 2 k + p of the rows that go into table t.
  alignas(32) std::int32_t first[kRowTables][2][kHalfSteps];
  // The slab's columns of parity p (from the slab's first column) of row j:
  // columns[p][j][i] is column 2 i + p.
  alignas(32) std::int32_t columns[2][kKnifeGroupRows][kSlabHalf];
  // What band b's window of parity p left behind: its window was stored at
  // handed[p][b] + moved before each column, and after the last.
  alignas(32) std::int32_t handed[2][kBands][kMaxFrameCols + kBand + 1];
};

// A window moved up 0, 1 or 2 steps: the lanes it takes. The steps it leaves
// come round to the top rather than being cleared (one instruction fewer a
// column): each step then starts from the last value of the step eight below,
// which the fold takes off again. Those running sums stay within 32 bits:
// each adds up some of the band's pixels (eight rows of at most 2048).
static_assert(std::int64_t{kBand} * kMaxFrameCols * 32768 <= INT32_MAX);
alignas(32) constexpr std::int32_t kUp[3][kBand] = {
    {0, 1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7, 0}, {2, 3, 4, 5, 6, 7, 0, 1}};

// Columns xc .. xc + 15 of a row, those outside x0 .. x1 zero and not read
// past the frame's last column.
MORVANE_TARGET_AVX2 inline __m256i LoadChunk(const std::int16_t* row, int x0, int x1, int xc, int n_cols) {
  const int a = x0 - xc, b = x1 - xc;
  if (a > b || b < 0 || a >= kChunk) return _mm256_setzero_si256();
  if (a <= 0 && b >= kChunk - 1) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + xc));
  if (xc + kChunk <= n_cols) {
    const __m256i lane = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i inside = _mm256_and_si256(_mm256_cmpgt_epi16(lane, _mm256_set1_epi16(static_cast<short>(a - 1))),
                                            _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<short>(b + 1)), lane));
    return _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + xc)), inside);
  }
  alignas(32) std::int16_t part[kChunk] = {};
  const int from = std::max(a, 0), to = std::min(b, kChunk - 1);
  std::memcpy(part + from, row + xc + from, sizeof(std::int16_t) * (to - from + 1));
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(part));
}

// A row's columns xs .. xs + 16 chunks - 1 >> shift into the scratch as
// 32-bit values, zero outside x0 .. x1, and, unless first_even is null, into
// the first sweep's steps: first_even[8 q + i] takes column xs + 16 q + 2 i,
// first_odd[8 q + i] column xs + 16 q + 2 i + 1.
MORVANE_TARGET_AVX2 void TakeRow(const std::int16_t* row, int x0, int x1, int xs, int chunks, int n_cols, __m128i count,
                                 std::int32_t* even, std::int32_t* odd, std::int32_t* first_even,
                                 std::int32_t* first_odd) {
  for (int q = 0; q < chunks; ++q) {
    const __m256i v = LoadChunk(row, x0, x1, xs + kChunk * q, n_cols);
    // Each 32-bit lane holds an even column in its low half, an odd one in its high half.
    const __m256i even_columns = _mm256_sra_epi32(_mm256_slli_epi32(v, 16), count);
    const __m256i odd_columns = _mm256_sra_epi32(v, count);
    _mm256_store_si256(reinterpret_cast<__m256i*>(even + kBand * q), even_columns);
    _mm256_store_si256(reinterpret_cast<__m256i*>(odd + kBand * q), odd_columns);
    if (first_even == nullptr) continue;
    __m256i* const e = reinterpret_cast<__m256i*>(first_even + kBand * q);
    __m256i* const o = reinterpret_cast<__m256i*>(first_odd + kBand * q);
    _mm256_storeu_si256(e, _mm256_add_epi32(_mm256_loadu_si256(e), even_columns));
    _mm256_storeu_si256(o, _mm256_add_epi32(_mm256_loadu_si256(o), odd_columns));
  }
}

// Four columns of row r in the low half, of row r + 4 in the high half.
MORVANE_TARGET_AVX2 inline __m256i RowHalves(const std::int32_t (*rows)[kSlabHalf], int r, int column) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(&rows[r][column]))),
      _mm_load_si128(reinterpret_cast<const __m128i*>(&rows[r + 4][column])), 1);
}

// Columns 8 c .. 8 c + 7 of one parity of a band (rows[r] its row r), by
// column: columns[i] holds column i's eight rows. The two halves of each
// register are loaded apart (rows r and r + 4), so that the transposition
// keeps within halves.
MORVANE_TARGET_AVX2 inline void BlockColumns(const std::int32_t (*rows)[kSlabHalf], int c, __m256i* columns) {
  const int x = kBand * c;
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h) {
    __m256i four[4] = {RowHalves(rows, 0, x + 4 * h), RowHalves(rows, 1, x + 4 * h), RowHalves(rows, 2, x + 4 * h),
                       RowHalves(rows, 3, x + 4 * h)};
    TransposeHalves4(four);
    std::copy(four, four + 4, columns + 4 * h);
  }
}

// One column into a band's window: the window is left at `handed` (its lowest
// steps are final once it moves past them), then moves up and takes the column.
MORVANE_TARGET_AVX2 inline void IntoWindow(__m256i& window, const __m256i& up, const __m256i& column,
                                           std::int32_t* handed) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(handed), window);
  window = _mm256_add_epi32(_mm256_permutevar8x32_epi32(window, up), column);
}

// A group's windows of one parity: band b's element i is step base + moved + i
// of its row i.
struct Windows {
  __m256i band[kBands];
  int moved;
  int previous;  // the step of the last column added
  int base;
};

// The slab's columns of parity p, blocks 0 .. blocks - 1 (taken from the last
// column down when the step grows leftwards), frame columns xs + 2 i + p up to
// `high`, into the windows.
template <int kDirection>
MORVANE_TARGET_AVX2 void AddSlabColumns(Scratch& scratch, int p, int xs, int high, int blocks, const int* column_step,
                                        Windows& w) {
  for (int k = 0; k < blocks; ++k) {
    const int c = kDirection > 0 ? k : blocks - 1 - k;
    // Where each column finds its window, and how far the window moves first
    // (0 for the columns past the group's, which hold zeros).
    int moved_at[kBand], grew_by[kBand];
    for (int n = 0; n < kBand; ++n) {
      const int i = kDirection > 0 ? n : kBand - 1 - n;
      const int x = xs + 2 * (kBand * c + i) + p;
      grew_by[n] = 0;
      if (x <= high) {
        const int step = column_step[x];
        grew_by[n] = step - w.previous;
        w.previous = step;
      }
      moved_at[n] = w.moved;
      w.moved += grew_by[n];
    }
    // A band at a time, its columns kept in registers: the bands' windows do
    // not wait on each other, and the processor runs them side by side.
    for (int b = 0; b < kBands; ++b) {
      __m256i columns[kBand];
      BlockColumns(&scratch.columns[p][kBand * b], c, columns);
      __m256i window = w.band[b];
#pragma GCC unroll 8
      for (int n = 0; n < kBand; ++n) {
        const __m256i up = _mm256_load_si256(reinterpret_cast<const __m256i*>(kUp[grew_by[n]]));
        IntoWindow(window, up, columns[kDirection > 0 ? n : kBand - 1 - n], scratch.handed[p][b] + moved_at[n]);
      }
      w.band[b] = window;
    }
  }
}

template <int kDirection>
MORVANE_TARGET_AVX2 void SweepGroups(const FrameView& frame, int shift, const SpanView& aperture, int first_row,
                                     int last_row, int n_cols, const int* row_offset, const int* column_step,
                                     std::int32_t* second, Scratch& scratch) {
  const __m128i count = _mm_cvtsi32_si128(16 + shift);
  for (int y0 = first_row; y0 <= last_row; y0 += kKnifeGroupRows) {
    int x0[kKnifeGroupRows], x1[kKnifeGroupRows], low, high;
    if (!KnifeGroupColumns(aperture, y0, last_row, n_cols, x0, x1, low, high)) continue;
    const int n = high - low + 1;
    const int slabs = (n + kSlabColumns - 1) / kSlabColumns;
    // Each parity's windows start at its column with the smallest step.
    Windows windows[2];
    for (int p = 0; p < 2 && p < n; ++p) {
      const int start = kDirection > 0 ? low + p : low + p + (n - 1 - p) / 2 * 2;
      windows[p] = Windows{{}, 0, column_step[start], column_step[start]};
      for (auto& band : windows[p].band) band = _mm256_setzero_si256();
    }
    for (int k = 0; k < slabs; ++k) {
      const int slab = kDirection > 0 ? k : slabs - 1 - k;
      const int xs = low + kSlabColumns * slab;
      const int chunks = std::min(kSlabChunks, (high - xs + kChunk) / kChunk);
      for (int j = 0; j < kKnifeGroupRows; ++j) {
        const int y = y0 + j;
        const std::int16_t* row = y <= last_row ? frame.Row(y) : frame.Row(first_row);
        FetchNextKnifeSlab(frame, row, y, last_row, k, slabs, xs, low, high, kDirection);
        std::int32_t *first_even = nullptr, *first_odd = nullptr;
        if (x0[j] <= x1[j]) {
          const int step = xs - row_offset[y];  // the first sweep's step of column xs
          auto& tables = scratch.first[j % kRowTables];
          first_even = tables[step & 1] + (step >> 1);
          first_odd = tables[(step + 1) & 1] + ((step + 1) >> 1);
        }
        TakeRow(row, x0[j], x1[j], xs, chunks, n_cols, count, scratch.columns[0][j], scratch.columns[1][j], first_even,
                first_odd);
      }
      for (int p = 0; p < 2 && p < n; ++p) {
        AddSlabColumns<kDirection>(scratch, p, xs, high, chunks, column_step, windows[p]);
      }
    }
    for (int p = 0; p < 2 && p < n; ++p) {
      const Windows& w = windows[p];
      for (int b = 0; b < kBands; ++b) {
        std::int32_t* const handed = scratch.handed[p][b];
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(handed + w.moved), w.band[b]);
        std::int32_t* const steps = second + y0 + kBand * b + w.base;
        // Each step less the one eight below it (see kUp).
        for (int m = 0; m < kBand; ++m) steps[m] += handed[m];
        for (int m = kBand; m < w.moved + kBand; ++m) steps[m] += handed[m] - handed[m - kBand];
      }
    }
  }
}

// The calling thread's scratch, made on its first sweep and kept: the row
// workers sweep a large frame in many chunks, and a block this size would
// otherwise be mapped and faulted in afresh for each.
Scratch* ThreadScratch() {
  thread_local const std::unique_ptr<Scratch> scratch = std::make_unique_for_overwrite<Scratch>();
  return scratch.get();
}

}  // namespace

bool KnifeBandsAvx2Runs() { return CurrentVectorLevel() >= VectorLevel::kAvx2; }

MORVANE_TARGET_AVX2 void KnifeBandsAvx2(const FrameView& frame, int shift, const SpanView& aperture, int first_row,
                                        int last_row, int n_cols, const int* row_offset, const int* column_step,
                                        int direction, int used, std::int32_t* first, std::int32_t* second) {
  if (first_row > last_row) return;
  Scratch* const scratch = ThreadScratch();
  // Only the first sweep's steps these rows reach are cleared (with the
  // chunk past a row's last column that a row's stores may touch) and added up.
  const KnifeReach reach = FirstSweepReach(row_offset, first_row, last_row, n_cols, used);
  const int half_low = reach.low / 2, half_high = std::min(kHalfSteps, (reach.high + 1) / 2 + kChunk);
  for (auto& table : scratch->first) {
    for (auto& parity : table) std::fill(parity + half_low, parity + half_high, 0);
  }
  if (direction > 0) {
    SweepGroups<1>(frame, shift, aperture, first_row, last_row, n_cols, row_offset, column_step, second, *scratch);
  } else {
    SweepGroups<-1>(frame, shift, aperture, first_row, last_row, n_cols, row_offset, column_step, second, *scratch);
  }
  for (int k = reach.low; k < reach.high; ++k) {
    std::int32_t sum = 0;
    for (const auto& table : scratch->first) sum += table[k & 1][k >> 1];
    first[k] += sum;
  }
}

#else

bool KnifeBandsAvx2Runs() { return false; }

void KnifeBandsAvx2(const FrameView&, int, const SpanView&, int, int, int, const int*, const int*, int, int,
                    std::int32_t*, std::int32_t*) {}

#endif

}  // namespace morvane::internal

#include "morvane/measure/knife_edge_bands.h"

#include <algorithm>
#include <memory>

#include "morvane/lib/vector_level.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace morvane::internal {

#if defined(__x86_64__)

namespace {

// GCC 12 takes the intrinsics' undefined pass-through operands for
// uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#define KNIFE_AVX512 MORVANE_TARGET_AVX512_WIDE

constexpr int kBandWidth = 8;
constexpr int kBands = 4;
static_assert(kBandWidth * kBands == kKnifeGroupRows);
// A row of a group is taken 32 columns at a time: four blocks of eight.
constexpr int kChunk = 32;
constexpr int kSlabColumns = kKnifeSlabColumns;
constexpr int kSlabChunks = kSlabColumns / kChunk;
constexpr int kSlabBlocks = kSlabColumns / kBandWidth;
// The first sweep's steps of neighbouring rows overlap, shifted by a step at
// most: rows go into tables in turn, so that a row's sums never wait on the
// stores of the row before (added together at the end).
constexpr int kRowTables = 4;
constexpr int kBandsMaxSteps = kMaxFrameCols + kMaxFrameRows + kKnifeGroupRows;

struct Scratch {
  alignas(64) std::int32_t first[kRowTables][kBandsMaxSteps];
  // Row r of band b at the slab's columns 8 c .. 8 c + 7: pixels[c][r][b],
  // so that one 512-bit load holds row r of all four bands.
  alignas(64) std::int16_t pixels[kSlabBlocks][kBandWidth][kBands][kBandWidth];
  // What each band handed on: handed[m][b] is step m of band b, the lowest
  // of its window before the column at which it moved on from m.
  alignas(64) std::int32_t handed[kMaxFrameCols + 1][kBands];
  // The windows after the last column: last[pair][8 * (b % 2) + i] is step
  // moved + i of band b.
  alignas(64) std::int32_t last[2][2 * kBandWidth];
};

// The lanes of a 32-column chunk from `first` .. `last` (chunk-relative; none
// when first > last).
inline std::uint32_t ChunkLanes(int first, int last) {
  first = std::clamp(first, 0, kChunk);
  last = std::clamp(last + 1, 0, kChunk);
  if (first >= last) return 0;
  const std::uint32_t below_last = last >= kChunk ? ~0u : (1u << last) - 1;
  return below_last & ~((1u << first) - 1);
}

// Columns xs .. xs + 31 of a row >> shift, those outside x0 .. x1 (none when
// x0 > x1) zero and not read.
KNIFE_AVX512 inline __m512i LoadChunk(const std::int16_t* row, int x0, int x1, int xs, __m128i shift,
                                      __mmask32& lanes) {
  lanes = ChunkLanes(x0 - xs, x1 - xs);
  return _mm512_sra_epi16(_mm512_maskz_loadu_epi16(lanes, row + xs), shift);
}

// A row's pixels at the slab's columns xs .. xs + 32 chunks - 1 into the
// scratch, zero outside x0 .. x1, and, unless first_steps is null, into the
// first sweep's steps (first_steps indexed by column).
KNIFE_AVX512 void TakeRow(const std::int16_t* row, int x0, int x1, int xs, int chunks, int shift, std::int16_t* pixels,
                          std::int32_t* first_steps) {
  const __m128i count = _mm_cvtsi32_si128(shift);
  constexpr int kBlockStride = kBandWidth * kBands * kBandWidth;  // int16s from one block to the next
  for (int q = 0; q < chunks; ++q) {
    __mmask32 lanes;
    const __m512i v = LoadChunk(row, x0, x1, xs + kChunk * q, count, lanes);
    if (first_steps != nullptr && lanes != 0) {
      std::int32_t* steps = first_steps + xs + kChunk * q;
      const __mmask16 low_lanes = static_cast<__mmask16>(lanes), high_lanes = static_cast<__mmask16>(lanes >> 16);
      const __m512i low_sums = _mm512_add_epi32(_mm512_maskz_loadu_epi32(low_lanes, steps),
                                                _mm512_cvtepi16_epi32(_mm512_castsi512_si256(v)));
      const __m512i high_sums = _mm512_add_epi32(_mm512_maskz_loadu_epi32(high_lanes, steps + 16),
                                                 _mm512_cvtepi16_epi32(_mm512_extracti64x4_epi64(v, 1)));
      _mm512_mask_storeu_epi32(steps, low_lanes, low_sums);
      _mm512_mask_storeu_epi32(steps + 16, high_lanes, high_sums);
    }
    std::int16_t* out = pixels + 4 * q * kBlockStride;
    _mm_store_si128(reinterpret_cast<__m128i*>(out), _mm512_castsi512_si128(v));
    _mm_store_si128(reinterpret_cast<__m128i*>(out + kBlockStride), _mm512_extracti32x4_epi32(v, 1));
    _mm_store_si128(reinterpret_cast<__m128i*>(out + 2 * kBlockStride), _mm512_extracti32x4_epi32(v, 2));
    _mm_store_si128(reinterpret_cast<__m128i*>(out + 3 * kBlockStride), _mm512_extracti32x4_epi32(v, 3));
  }
}

// Block c of the group by column: columns[j] holds column j, eight rows of
// band b in 128-bit lane b (the classic 8 x 8 transposition, within lanes).
KNIFE_AVX512 inline void BlockColumns(const Scratch& scratch, int c, __m512i (&columns)[kBandWidth]) {
  __m512i z[kBandWidth];
  for (int r = 0; r < kBandWidth; ++r) z[r] = _mm512_load_si512(scratch.pixels[c][r]);
  const __m512i a0 = _mm512_unpacklo_epi16(z[0], z[1]), a1 = _mm512_unpackhi_epi16(z[0], z[1]);
  const __m512i a2 = _mm512_unpacklo_epi16(z[2], z[3]), a3 = _mm512_unpackhi_epi16(z[2], z[3]);
  const __m512i a4 = _mm512_unpacklo_epi16(z[4], z[5]), a5 = _mm512_unpackhi_epi16(z[4], z[5]);
  const __m512i a6 = _mm512_unpacklo_epi16(z[6], z[7]), a7 = _mm512_unpackhi_epi16(z[6], z[7]);
  // Columns 0-1, 2-3, 4-5, 6-7 of rows 0-3 (b0 .. b3) and of rows 4-7 (b4 .. b7).
  const __m512i b0 = _mm512_unpacklo_epi32(a0, a2), b1 = _mm512_unpackhi_epi32(a0, a2);
  const __m512i b2 = _mm512_unpacklo_epi32(a1, a3), b3 = _mm512_unpackhi_epi32(a1, a3);
  const __m512i b4 = _mm512_unpacklo_epi32(a4, a6), b5 = _mm512_unpackhi_epi32(a4, a6);
  const __m512i b6 = _mm512_unpacklo_epi32(a5, a7), b7 = _mm512_unpackhi_epi32(a5, a7);
  columns[0] = _mm512_unpacklo_epi64(b0, b4);
  columns[1] = _mm512_unpackhi_epi64(b0, b4);
  columns[2] = _mm512_unpacklo_epi64(b1, b5);
  columns[3] = _mm512_unpackhi_epi64(b1, b5);
  columns[4] = _mm512_unpacklo_epi64(b2, b6);
  columns[5] = _mm512_unpackhi_epi64(b2, b6);
  columns[6] = _mm512_unpacklo_epi64(b3, b7);
  columns[7] = _mm512_unpackhi_epi64(b3, b7);
}

// A group's windows as its columns are added: bands 0-1 in pair0 and 2-3 in
// pair1, step base + moved + i of band b in element 8 (b % 2) + i.
struct Windows {
  __m512i pair0, pair1;
  int moved;
  int previous;  // the step of the last column added
};

// The slab's blocks 0 .. blocks - 1 (taken from the last column down when the
// step grows leftwards), the group's columns x0 + 8 (first_block + c) + j
// below x0 + n, into the windows.
KNIFE_AVX512 void AddSlabColumns(Scratch& scratch, int x0, int n, int first_block, int blocks, const int* column_step,
                                 int direction, Windows& w) {
  // Each half moves up one element, the element entering from above is 0.
  const __m512i up = _mm512_setr_epi32(1, 2, 3, 4, 5, 6, 7, 16, 9, 10, 11, 12, 13, 14, 15, 16);
  const __m512i zero = _mm512_setzero_si512();
  // The lowest step of bands 0, 1 (pair0) and 2, 3 (pair1).
  const __m512i lowest = _mm512_setr_epi32(0, 8, 16, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  __m512i pair0 = w.pair0, pair1 = w.pair1;
  int moved = w.moved, previous = w.previous;
  for (int k = 0; k < blocks; ++k) {
    const int c = direction > 0 ? k : blocks - 1 - k;
    const int x = kBandWidth * (first_block + c);  // the block's first column, from x0
    __m512i columns[kBandWidth];
    BlockColumns(scratch, c, columns);
    for (int cc = 0; cc < kBandWidth; ++cc) {
      const int j = direction > 0 ? cc : kBandWidth - 1 - cc;
      if (x + j >= n) continue;  // past the group's columns (zeros)
      const int step = column_step[x0 + x + j];
      const int grew = step - previous;  // 0 or 1
      previous = step;
      _mm_store_si128(reinterpret_cast<__m128i*>(scratch.handed[moved]),
                      _mm512_castsi512_si128(_mm512_permutex2var_epi32(pair0, lowest, pair1)));
      const __mmask16 move = static_cast<__mmask16>(-grew);
      pair0 = _mm512_mask_permutex2var_epi32(pair0, move, up, zero);
      pair1 = _mm512_mask_permutex2var_epi32(pair1, move, up, zero);
      pair0 = _mm512_add_epi32(pair0, _mm512_cvtepi16_epi32(_mm512_castsi512_si256(columns[j])));
      pair1 = _mm512_add_epi32(pair1, _mm512_cvtepi16_epi32(_mm512_extracti64x4_epi64(columns[j], 1)));
      moved += grew;
    }
  }
  w.pair0 = pair0;
  w.pair1 = pair1;
  w.moved = moved;
  w.previous = previous;
}

// The steps each band handed on, and its last window, into steps
// y0 + 8 b + base + m of `second`.
KNIFE_AVX512 void AddWindows(Scratch& scratch, const Windows& w, int y0, int base, std::int32_t* second) {
  _mm512_store_si512(scratch.last[0], w.pair0);
  _mm512_store_si512(scratch.last[1], w.pair1);
  for (int b = 0; b < kBands; ++b) {
    std::int32_t* const steps = second + y0 + kBandWidth * b + base;
    for (int m = 0; m < w.moved; ++m) steps[m] += scratch.handed[m][b];
    const int pair = b / 2, element = kBandWidth * (b % 2);
    for (int i = 0; i < kBandWidth; ++i) steps[w.moved + i] += scratch.last[pair][element + i];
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

bool KnifeBandsAvx512Runs() { return CurrentVectorLevel() >= VectorLevel::kAvx512; }

KNIFE_AVX512 void KnifeBandsAvx512(const FrameView& frame, int shift, const SpanView& aperture, int first_row,
                                   int last_row, int n_cols, const int* row_offset, const int* column_step,
                                   int direction, int used, std::int32_t* first, std::int32_t* second) {
  if (first_row > last_row) return;
  Scratch* const scratch = ThreadScratch();
  // Only the first sweep's steps these rows reach are cleared and added up
  // (a band of the frame's rows reaches about a frame's width of them).
  const KnifeReach reach = FirstSweepReach(row_offset, first_row, last_row, n_cols, used);
  for (auto& table : scratch->first) std::fill(table + reach.low, table + reach.high, 0);

  for (int y0 = first_row; y0 <= last_row; y0 += kKnifeGroupRows) {
    int x0[kKnifeGroupRows], x1[kKnifeGroupRows], low, high;
    if (!KnifeGroupColumns(aperture, y0, last_row, n_cols, x0, x1, low, high)) continue;
    const int n = high - low + 1;
    const int blocks = (n + kBandWidth - 1) / kBandWidth;
    const int slabs = (n + kSlabColumns - 1) / kSlabColumns;
    const int start = direction > 0 ? low : high;  // the column with the smallest step
    Windows windows{_mm512_setzero_si512(), _mm512_setzero_si512(), 0, column_step[start]};
    for (int k = 0; k < slabs; ++k) {
      const int slab = direction > 0 ? k : slabs - 1 - k;
      const int xs = low + kSlabColumns * slab;
      const int chunks = std::min(kSlabChunks, (high - xs + kChunk) / kChunk);
      for (int j = 0; j < kKnifeGroupRows; ++j) {
        const int y = y0 + j;
        // Rows past the last one hold zeros, and so do their pixels.
        const std::int16_t* row = y <= last_row ? frame.Row(y) : frame.Row(first_row);
        FetchNextKnifeSlab(frame, row, y, last_row, k, slabs, xs, low, high, direction);
        TakeRow(row, x0[j], x1[j], xs, chunks, shift, &scratch->pixels[0][j % kBandWidth][j / kBandWidth][0],
                x0[j] <= x1[j] ? scratch->first[j % kRowTables] - row_offset[y] : nullptr);
      }
      AddSlabColumns(*scratch, low, n, kSlabBlocks * slab, std::min(kSlabBlocks, blocks - kSlabBlocks * slab),
                     column_step, direction, windows);
    }
    AddWindows(*scratch, windows, y0, column_step[start], second);
  }
  for (int k = reach.low; k < reach.high; ++k) {
    std::int32_t sum = 0;
    for (const auto& table : scratch->first) sum += table[k];
    first[k] += sum;
  }
}

#pragma GCC diagnostic pop

#else

bool KnifeBandsAvx512Runs() { return false; }

void KnifeBandsAvx512(const FrameView&, int, const SpanView&, int, int, int, const int*, const int*, int, int,
                      std::int32_t*, std::int32_t*) {}

#endif

}  // namespace morvane::internal

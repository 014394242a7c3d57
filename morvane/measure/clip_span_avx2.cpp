// The clipped sums of spans in 256-bit vectors: 16 pixels at a time, a span's
// end through the row's 16 pixels up to it (one by one near the row's start),
// the lanes kept over the rows.
#include <algorithm>

#include "morvane/measure/internal/clip_span.h"
#include "morvane/measure/internal/lanes.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace morvane::internal {

// Columns are taken in blocks of this many (kChunks vectors), about the
// block's first column; each block's sum of levels is added up across the
// lanes (exact in 32 bits, |level| <= 2^15), the rest stays in the lanes.
constexpr int kChunks = 32;
constexpr int kBlock = 16 * kChunks;
static_assert(std::int64_t{16} * kChunks * 32768 <= INT32_MAX);
// The lanes kept over rows are added into 64 bits after at most this many
// vectors: per vector a `within` lane gains at most 2 * 15 * 2^15, a `before`
// lane at most (kChunks + 1) * 2^15 on average over a block, a count lane 1.
constexpr int kFoldChunks = 1024;
static_assert(std::int64_t{kFoldChunks} * 2 * 15 * 32768 <= INT32_MAX);         // `within`
static_assert(std::int64_t{kFoldChunks} * (kChunks + 1) * 32768 <= INT32_MAX);  // `before`
static_assert(kFoldChunks <= INT16_MAX);                                        // `n`

MORVANE_TARGET_AVX2 LevelAt LevelAtAvx2(const std::int16_t* row, int first, int last, std::int16_t level) {
  const __m256i at = _mm256_set1_epi16(level), ones = _mm256_set1_epi16(1), zero = _mm256_setzero_si256();
  const __m256i columns = _mm256_set_epi16(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  LevelAt s;
  int x = first;
  while (x + 16 <= last + 1) {
    // Per lane, the pixels at the level so far (`count`) and, after each
    // chunk k of 16 columns, those counts added up (`before`): chunk k's
    // pixels are counted chunks - k times there, which gives the sum of k
    // over the pixels. Both stay within 16 bits over kChunkLimit chunks.
    constexpr int kChunkLimit = 128;
    const int chunks = std::min((last + 1 - x) / 16, kChunkLimit);
    __m256i count = zero, before = zero;
    for (int k = 0; k < chunks; ++k) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x + 16 * k));
      count = _mm256_sub_epi16(count, _mm256_cmpeq_epi16(v, at));
      before = _mm256_add_epi16(before, count);
    }
    const std::int64_t n = SumLanes(_mm256_madd_epi16(count, ones));
    const std::int64_t by_chunk = chunks * n - SumLanes(_mm256_madd_epi16(before, ones));
    s.n += n;
    s.x += std::int64_t{x} * n + 16 * by_chunk + SumLanes(_mm256_madd_epi16(count, columns));
    x += 16 * chunks;
  }
  for (; x <= last; ++x) {
    if (row[x] != level) continue;
    ++s.n;
    s.x += x;
  }
  return s;
}

namespace {

// The lanes kept over rows, and what they held before they were last added
// into 64 bits.
struct Lanes {
  __m256i within, before, n;
  std::int64_t within_sum = 0, before_sum = 0, n_sum = 0;
  int pending = 0;  // vectors in the lanes
};

MORVANE_TARGET_AVX2 inline void Fold(Lanes& l) {
  l.within_sum += SumLanesWide(l.within);
  l.before_sum += SumLanesWide(l.before);
  l.n_sum += SumLanes(_mm256_madd_epi16(l.n, _mm256_set1_epi16(1)));
  l.within = l.before = l.n = _mm256_setzero_si256();
  l.pending = 0;
}

}  // namespace

MORVANE_TARGET_AVX2 ClipRowSums ClipRowsAvx2(const ClipRow* rows, int count, std::int16_t level) {
  const __m256i at = _mm256_set1_epi16(level), ones = _mm256_set1_epi16(1), zero = _mm256_setzero_si256();
  const __m256i columns = _mm256_set_epi16(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  ClipRowSums s;
  // Per chunk k of 16 columns of a block, its levels' sum s_k and their sum
  // times the column within the chunk (`within`); `before` adds up the
  // running sums of the s_k, whose total is chunks * e - sum of k * s_k.
  Lanes lanes{zero, zero, zero};
  std::int64_t at_blocks = 0;
  for (int i = 0; i < count; ++i) {
    const ClipRow& r = rows[i];
    std::int64_t row_e = 0;
    for (int block = r.first; block <= r.last; block += kBlock) {
      const int end = std::min(r.last + 1, block + kBlock);
      const int chunks = (end - block + 15) / 16;
      if (lanes.pending + chunks > kFoldChunks) Fold(lanes);
      lanes.pending += chunks;
      __m256i e = zero;
      int c = block;
      for (; c + 16 <= end; c += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.row + c));
        // v >= level, where level - 1 might not exist.
        const __m256i in = _mm256_cmpeq_epi16(_mm256_max_epi16(v, at), v);
        const __m256i taken = _mm256_and_si256(v, in);
        e = _mm256_add_epi32(e, _mm256_madd_epi16(taken, ones));
        lanes.within = _mm256_add_epi32(lanes.within, _mm256_madd_epi16(taken, columns));
        lanes.before = _mm256_add_epi32(lanes.before, e);
        lanes.n = _mm256_sub_epi16(lanes.n, in);
      }
      int vectors = (c - block) / 16;
      std::int64_t tail_e = 0;
      if (c < end && end >= 16) {
        // The last chunk, read as the row's 16 pixels up to the block's end,
        // those before c masked off: a branch per pixel here would follow
        // the noise at a beam's edge. Its columns are then counted from c.
        const int skip = c - (end - 16);
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.row + end - 16));
        const __m256i skipped = _mm256_set1_epi16(static_cast<std::int16_t>(skip));
        const __m256i fresh = _mm256_cmpgt_epi16(columns, _mm256_sub_epi16(skipped, ones));
        const __m256i in = _mm256_and_si256(_mm256_cmpeq_epi16(_mm256_max_epi16(v, at), v), fresh);
        const __m256i taken = _mm256_and_si256(v, in);
        e = _mm256_add_epi32(e, _mm256_madd_epi16(taken, ones));
        lanes.within = _mm256_add_epi32(lanes.within, _mm256_madd_epi16(taken, _mm256_sub_epi16(columns, skipped)));
        lanes.before = _mm256_add_epi32(lanes.before, e);
        lanes.n = _mm256_sub_epi16(lanes.n, in);
        ++vectors;
      } else {
        // Too near the row's start for a whole vector: one by one.
        for (; c < end; ++c) {
          if (r.row[c] < level) continue;
          ++lanes.n_sum;
          tail_e += r.row[c];
          at_blocks += std::int64_t{c} * r.row[c];
        }
      }
      const std::int64_t block_e = SumLanes(e);
      row_e += block_e + tail_e;
      at_blocks += (std::int64_t{16} * vectors + block) * block_e;
    }
    s.e += row_e;
    s.ey += std::int64_t{r.y} * row_e;
  }
  Fold(lanes);
  s.n = lanes.n_sum;
  s.ex = at_blocks + lanes.within_sum - 16 * lanes.before_sum;
  return s;
}

}  // namespace morvane::internal
#endif

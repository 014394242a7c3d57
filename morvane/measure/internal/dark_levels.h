// The level table's count of a span on a camera frame's dark background, in
// 256-bit vectors (dark_levels_avx2.cpp); the portable algorithm is CountSpan
// in level_table.cpp, which chooses it. The background takes few levels: the
// lowest level and the next ones a count apart. A whole count turns 32 pixels
// at once into the indices of their dark levels (bytes) and tallies them in
// byte lanes; only the other pixels are counted one by one. Scattered counts of a
// few levels wait on one another, vector adds do not.
#pragma once

#include <cstdint>

#include "morvane/lib/vector_level.h"

namespace morvane::internal {

inline constexpr int kDarkLevels = 12;
// The tallies hold two levels each: a dark pixel adds 1 (even index) or 16
// (odd) to the byte lane of its pair, found with a table look-up of its
// index. A byte's nibbles hold the pixels of this many blocks.
inline constexpr int kDarkPairs = kDarkLevels / 2;
inline constexpr int kNibbleBlocks = 15;
// A block with more pixels than this off the dark levels is counted one by
// one whole, rather than with a branch per pixel off them.
inline constexpr int kFewOthers = 6;

struct DarkLevels {
  std::int16_t first = 0, step = 1;
  // The pairs tallied (1..kDarkPairs): the first 2 * pairs dark levels; the
  // pixels of the others are counted one by one. A frame whose dark field
  // takes a few levels tallies only those: each pair costs two instructions
  // per vector of pixels.
  int pairs = kDarkPairs;
  // Per pair of levels and 64-bit vector lane, the sums of the tallies' low
  // nibbles (the even level's count) and of their bytes (plus 16 times the
  // odd level's).
  alignas(64) std::uint64_t even[kDarkPairs][8] = {};
  alignas(64) std::uint64_t both[kDarkPairs][8] = {};

  // The pixels tallied at pair j's even and odd level.
  struct PairCount {
    std::uint64_t even, odd;
  };
  PairCount Count(int j) const {
    std::uint64_t n_even = 0, n_both = 0;
    for (int i = 0; i < 8; ++i) {
      n_even += even[j][i];
      n_both += both[j][i];
    }
    return {n_even, (n_both - n_even) / 16};
  }

  // Hands the dark levels' counts to `into` (AllLevels or BandLevels): only
  // those of levels that hold pixels, which are never past the highest.
  template <class Into>
  void AddTo(Into& into) const {
    for (int j = 0; j < kDarkPairs; ++j) {
      const PairCount n = Count(j);
      if (n.even != 0) into.AddMany(first + 2 * j * step, static_cast<std::uint32_t>(n.even));
      if (n.odd != 0) into.AddMany(first + (2 * j + 1) * step, static_cast<std::uint32_t>(n.odd));
    }
  }
};

// Where the dark path's counts go. A count of every level takes each pixel.
struct AllLevels {
  std::uint32_t* __restrict counts;
  void Add(int v) { ++counts[v]; }
  void AddMany(int v, std::uint32_t n) { counts[v] += n; }
};

// A count of a band of levels takes the pixels in it, and sums the levels of
// those above it, as CountSpan<false> does; the dark levels outside the band
// are tallied all the same, and left out here.
struct BandLevels {
  std::uint32_t* __restrict counts;
  int low, top;
  std::int64_t above = 0;
  void Add(int v) {
    counts[v] += (v >= low) & (v <= top);
    above += v > top ? v : 0;
  }
  void AddMany(int v, std::uint32_t n) {
    if (v >= low && v <= top) counts[v] += n;
    if (v > top) above += std::int64_t{v} * n;
  }
};

// The look-up table of a pair of levels, for each 128-bit lane: 1 at the even
// index, 16 at the odd one, 0 elsewhere (indices 12 to 15 included).
struct PairTable {
  alignas(16) std::int8_t bytes[16] = {};
  explicit PairTable(int pair) {
    bytes[2 * pair] = 1;
    bytes[2 * pair + 1] = 16;
  }
};

// Counts the pixels of a block off the dark levels (bits of `off`, in pixel
// order, n_off of them) one by one. A whole block (kBlock pixels) with many
// of them is counted whole, its dark pixels too, without a branch per pixel:
// returns whether it was.
template <int kBlock, class Into>
inline bool CountOthers(const std::int16_t* __restrict block, std::uint64_t off, int n_off, Into& into) {
  if constexpr (kBlock > 0) {
    if (n_off > kFewOthers) {
#pragma GCC unroll 8
      for (int i = 0; i < kBlock; ++i) into.Add(block[i]);
      return true;
    }
  }
  for (std::uint64_t bits = off; bits != 0; bits &= bits - 1) into.Add(block[__builtin_ctzll(bits)]);
  return false;
}

#if defined(__x86_64__)
// Counts row[first..last] (levels are pixels), the pixels at the dark levels
// into dark, the others one by one into `into`; returns how many went that
// way.
int CountSpanDarkAvx2(const std::int16_t* row, int first, int last, DarkLevels& dark, AllLevels& into);
int CountSpanDarkAvx2(const std::int16_t* row, int first, int last, DarkLevels& dark, BandLevels& into);
#endif

}  // namespace morvane::internal

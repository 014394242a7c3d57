// The levels of a level table that hold pixels, 64 at a time: most levels of
// a camera's frame hold none (its values are multiples of 2^fraction bits),
// and the walks over the table (the top hat's statistics and flatness sum)
// take only the others.
#pragma once

#include <cstdint>

namespace morvane::internal {

inline constexpr int kWordLevels = 64;

#if defined(__SSE2__)
// Bit k: counts[k] != 0, for k < kWordLevels, in 128-bit vectors
// (occupied_levels_sse2.cpp).
std::uint64_t OccupiedWordSse2(const std::uint32_t* counts);
#endif

// Bit k: counts[at + k] != 0, for the levels before `end` (none past it).
inline std::uint64_t OccupiedWord(const std::uint32_t* counts, int at, int end) {
#if defined(__SSE2__)
  if (end - at >= kWordLevels) return OccupiedWordSse2(counts + at);
#endif
  std::uint64_t word = 0;
  for (int k = 0; k < kWordLevels && at + k < end; ++k) word |= std::uint64_t{counts[at + k] != 0} << k;
  return word;
}

}  // namespace morvane::internal

// The levels of a level table that hold pixels, 64 at a time: most levels of
// a camera's frame hold none (its values are multiples of 2^fraction bits),
// and the walks over the table (the top hat's statistics and flatness sum)
// take only the others.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvane::internal {

inline constexpr int kWordLevels = 64;

// Bit k: counts[at + k] != 0, for the levels before `end` (none past it).
inline std::uint64_t OccupiedWord(const std::uint32_t* counts, int at, int end) {
  std::uint64_t word = 0;
  int k = 0;
#if defined(__SSE2__)
  if (end - at >= kWordLevels) {
    const __m128i zero = _mm_setzero_si128();
    for (; k < kWordLevels; k += 16) {
      const auto empty = [&](int i) {
        return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + at + k + i)), zero);
      };
      const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(empty(0), empty(4)), _mm_packs_epi32(empty(8), empty(12)));
      word |= static_cast<std::uint64_t>(~_mm_movemask_epi8(bytes) & 0xffff) << k;
    }
    return word;
  }
#endif
  for (; k < kWordLevels && at + k < end; ++k) word |= std::uint64_t{counts[at + k] != 0} << k;
  return word;
}

}  // namespace morvane::internal

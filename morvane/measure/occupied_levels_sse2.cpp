// The occupied levels of a word in 128-bit vectors: sixteen counts compared
// with zero and packed into one byte mask at a time.
#include "morvane/measure/internal/occupied_levels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace morvane::internal {

std::uint64_t OccupiedWordSse2(const std::uint32_t* counts) {
  const __m128i zero = _mm_setzero_si128();
  std::uint64_t word = 0;
  for (int k = 0; k < kWordLevels; k += 16) {
    const auto empty = [&](int i) {
      return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + k + i)), zero);
    };
    const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(empty(0), empty(4)), _mm_packs_epi32(empty(8), empty(12)));
    word |= static_cast<std::uint64_t>(~_mm_movemask_epi8(bytes) & 0xffff) << k;
  }
  return word;
}

}  // namespace morvane::internal

#endif

// The display rule's lane steps that the compiler has no vector-type form for
// (display_ramp_lanes.h), at the baseline's width: eight 16-bit lanes in
// SSE2. Results go by reference, as vectors do in the rule's kernels.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "morvane/lib/vector_lanes.h"

namespace morvane::internal {

inline void PackHeld(const I16x8& a, const I16x8& b, U8x16& out) {
  out = U8x16(_mm_packus_epi16(__m128i(a), __m128i(b)));
}
inline void PackSignedHeld(const I16x8& a, const I16x8& b, U8x16& out) {
  out = U8x16(_mm_packs_epi16(__m128i(a), __m128i(b)));
}
inline void MeanUp(const U8x16& a, const U8x16& b, U8x16& out) { out = U8x16(_mm_avg_epu8(__m128i(a), __m128i(b))); }
// At this width the packs keep a's bytes before b's: nothing to order.
inline void PackHeldInLanes(const I16x8& a, const I16x8& b, U8x16& out) { PackHeld(a, b, out); }
inline void PackSignedHeldInLanes(const I16x8& a, const I16x8& b, U8x16& out) { PackSignedHeld(a, b, out); }
inline void PackedInOrder(U8x16&) {}
inline void LoadInPackOrder(const std::int16_t* p, I16x8& a, I16x8& b) {
  std::memcpy(&a, p, sizeof a);
  std::memcpy(&b, p + 8, sizeof b);
}
inline void LoadedPairInOrder(U8x16&) {}
inline void SubtractHeld(const I16x8& a, const I16x8& b, I16x8& out) {
  out = I16x8(_mm_subs_epi16(__m128i(a), __m128i(b)));
}
inline void AddHeld(const I16x8& a, const I16x8& b, I16x8& out) { out = I16x8(_mm_adds_epi16(__m128i(a), __m128i(b))); }
inline void SubtractHeldBytes(const I8x16& a, const I8x16& b, I8x16& out) {
  out = I8x16(_mm_subs_epi8(__m128i(a), __m128i(b)));
}

inline void StoreStreamed(const U8x16& v, void* out) { _mm_stream_si128(static_cast<__m128i*>(out), __m128i(v)); }
inline void StoreStreamed(const I16x8& v, void* out) { StoreStreamed(U8x16(v), out); }
inline void StreamedFence() { _mm_sfence(); }

inline bool Within(const I16x8& v, const I16x8& w, const I16x8& low, const U16x8& span) {
  const __m128i over = _mm_or_si128(_mm_subs_epu16(_mm_sub_epi16(__m128i(v), __m128i(low)), __m128i(span)),
                                    _mm_subs_epu16(_mm_sub_epi16(__m128i(w), __m128i(low)), __m128i(span)));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())) == 0xFFFF;
}

}  // namespace morvane::internal

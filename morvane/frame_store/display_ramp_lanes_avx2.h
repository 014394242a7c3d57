// The display rule's lane steps that the compiler has no vector-type form for
// (display_ramp_lanes.h), at AVX2's width: sixteen 16-bit lanes. Each is
// built for AVX2 and inlined only into a kernel built for it
// (morvane/lib/vector_dispatch.h).
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "morvane/lib/vector_lanes.h"
#include "morvane/lib/vector_level.h"

namespace morvane::internal {

// The pack works within 128-bit halves; the permutation puts a's bytes
// before b's.
MORVANE_TARGET_AVX2 inline void PackHeld(const I16x16& a, const I16x16& b, U8x32& out) {
  out = U8x32(_mm256_permute4x64_epi64(_mm256_packus_epi16(__m256i(a), __m256i(b)), 0xD8));
}
MORVANE_TARGET_AVX2 inline void PackSignedHeld(const I16x16& a, const I16x16& b, U8x32& out) {
  out = U8x32(_mm256_permute4x64_epi64(_mm256_packs_epi16(__m256i(a), __m256i(b)), 0xD8));
}
MORVANE_TARGET_AVX2 inline void PackHeldInLanes(const I16x16& a, const I16x16& b, U8x32& out) {
  out = U8x32(_mm256_packus_epi16(__m256i(a), __m256i(b)));
}
MORVANE_TARGET_AVX2 inline void PackSignedHeldInLanes(const I16x16& a, const I16x16& b, U8x32& out) {
  out = U8x32(_mm256_packs_epi16(__m256i(a), __m256i(b)));
}
MORVANE_TARGET_AVX2 inline void PackedInOrder(U8x32& v) { v = U8x32(_mm256_permute4x64_epi64(__m256i(v), 0xD8)); }
// Each block takes a 128-bit half from either side, so the in-lane packs
// leave the bytes in order: an ordering's lane-crossing permutation is slow
// on processors that work 256 bits in two halves.
MORVANE_TARGET_AVX2 inline void LoadInPackOrder(const std::int16_t* p, I16x16& a, I16x16& b) {
  auto half = [&](int at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
  a = I16x16(_mm256_inserti128_si256(_mm256_castsi128_si256(half(0)), half(16), 1));
  b = I16x16(_mm256_inserti128_si256(_mm256_castsi128_si256(half(8)), half(24), 1));
}
inline void LoadedPairInOrder(U8x32&) {}
MORVANE_TARGET_AVX2 inline void MeanUp(const U8x32& a, const U8x32& b, U8x32& out) {
  out = U8x32(_mm256_avg_epu8(__m256i(a), __m256i(b)));
}
MORVANE_TARGET_AVX2 inline void SubtractHeld(const I16x16& a, const I16x16& b, I16x16& out) {
  out = I16x16(_mm256_subs_epi16(__m256i(a), __m256i(b)));
}
MORVANE_TARGET_AVX2 inline void AddHeld(const I16x16& a, const I16x16& b, I16x16& out) {
  out = I16x16(_mm256_adds_epi16(__m256i(a), __m256i(b)));
}
MORVANE_TARGET_AVX2 inline void SubtractHeldBytes(const I8x32& a, const I8x32& b, I8x32& out) {
  out = I8x32(_mm256_subs_epi8(__m256i(a), __m256i(b)));
}
// v >> shift, with `multiply` (a shift of 2..15) as the high half of v *
// `multiplier` (2^(16 - shift)): AVX2's shifts run on the port that also
// takes the vector stores on Zen processors, where a pass that also stores
// what it shifted waits on that port (measured: the pixel processor's 640 x
// 480 pass with its bitmap 8 % faster; the frame store's render, with a
// quarter of the stores, slower).
MORVANE_TARGET_AVX2 inline void ShiftedDown(const I16x16& v, int shift, bool multiply, const I16x16& multiplier,
                                            I16x16& out) {
  out = multiply ? I16x16(_mm256_mulhi_epi16(__m256i(v), __m256i(multiplier))) : v >> shift;
}

MORVANE_TARGET_AVX2 inline void StoreStreamed(const U8x32& v, void* out) {
  _mm256_stream_si256(static_cast<__m256i*>(out), __m256i(v));
}
MORVANE_TARGET_AVX2 inline void StoreStreamed(const I16x16& v, void* out) { StoreStreamed(U8x32(v), out); }

MORVANE_TARGET_AVX2 inline bool Within(const I16x16& v, const I16x16& w, const I16x16& low, const U16x16& span) {
  const __m256i far =
      _mm256_max_epu16(_mm256_sub_epi16(__m256i(v), __m256i(low)), _mm256_sub_epi16(__m256i(w), __m256i(low)));
  const __m256i over = _mm256_subs_epu16(far, __m256i(span));
  return _mm256_testz_si256(over, over) != 0;
}

}  // namespace morvane::internal

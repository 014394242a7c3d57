// The lane helpers the vector kernels share: a vector's lanes added up, or
// their highest, lowest or or-ed together, and blocks of rows turned into
// columns. Written in the compiler's vector types (the intrinsics' vectors
// are such types too) and always inlined, so that each is built for the
// instruction set of the kernel that calls it; taken and handed by reference,
// so that no wide vector crosses a call of the baseline build.
#pragma once

#include <cstdint>

#include "morvane/lib/vector_lanes.h"

namespace morvane::internal {

#define MEASURE_LANES [[gnu::always_inline]] inline

// The low and the high half of a 256-bit vector, as 128-bit vectors of any
// lane type.
template <class Half, class V>
MEASURE_LANES void Halves(const V& v, Half& low, Half& high) {
  static_assert(sizeof(V) == 32 && sizeof(Half) == 16);
  __builtin_memcpy(&low, &v, sizeof(Half));
  __builtin_memcpy(&high, reinterpret_cast<const char*>(&v) + sizeof(Half), sizeof(Half));
}

// The sum of a 256-bit vector's eight 32-bit lanes, modulo 2^32 (exact where
// it fits; partial sums may wrap).
template <class V>
MEASURE_LANES std::int32_t SumLanes(const V& v) {
  U32x4 x, high;
  Halves(v, x, high);
  x += high;
  x += __builtin_shufflevector(x, x, 2, 3, 0, 1);
  x += __builtin_shufflevector(x, x, 1, 0, 3, 2);
  return static_cast<std::int32_t>(x[0]);
}

// The same sum in 64 bits.
template <class V>
MEASURE_LANES std::int64_t SumLanesWide(const V& v) {
  I32x8 lanes;
  __builtin_memcpy(&lanes, &v, sizeof lanes);
  std::int64_t sum = 0;
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) sum += lanes[i];
  return sum;
}

// The sum of a 256-bit vector's four 64-bit lanes.
template <class V>
MEASURE_LANES std::int64_t SumLanes64(const V& v) {
  I64x2 x, high;
  Halves(v, x, high);
  x += high;
  return x[0] + x[1];
}

// The sums of the eight 32-bit lanes of each of four 256-bit vectors, in the
// four lanes of one.
template <class V>
MEASURE_LANES U32x4 SumLanes4(const V& a, const V& b, const V& c, const V& d) {
  const auto fold = [](const V& v) {
    U32x4 low, high;
    Halves(v, low, high);
    return low + high;
  };
  const U32x4 fa = fold(a), fb = fold(b), fc = fold(c), fd = fold(d);
  const U32x4 ab = __builtin_shufflevector(fa, fb, 0, 4, 1, 5) + __builtin_shufflevector(fa, fb, 2, 6, 3, 7);
  const U32x4 cd = __builtin_shufflevector(fc, fd, 0, 4, 1, 5) + __builtin_shufflevector(fc, fd, 2, 6, 3, 7);
  return __builtin_shufflevector(ab, cd, 0, 1, 4, 5) + __builtin_shufflevector(ab, cd, 2, 3, 6, 7);
}

// Sixteen 16-bit lanes of a 256-bit vector folded into one by `pick` (the
// greater, the lesser, or).
template <class Half, class V, class Pick>
MEASURE_LANES auto FoldLanes16(const V& v, Pick pick) {
  Half x, high;
  Halves(v, x, high);
  x = pick(x, high);
  x = pick(x, __builtin_shufflevector(x, x, 4, 5, 6, 7, 0, 1, 2, 3));
  x = pick(x, __builtin_shufflevector(x, x, 2, 3, 0, 1, 6, 7, 4, 5));
  x = pick(x, __builtin_shufflevector(x, x, 1, 0, 3, 2, 5, 4, 7, 6));
  return x[0];
}
template <class V>
MEASURE_LANES std::int16_t MaxLanes16(const V& v) {
  return FoldLanes16<I16x8>(v, [](I16x8 a, I16x8 b) { return a > b ? a : b; });
}
template <class V>
MEASURE_LANES std::int16_t MinLanes16(const V& v) {
  return FoldLanes16<I16x8>(v, [](I16x8 a, I16x8 b) { return a < b ? a : b; });
}
template <class V>
MEASURE_LANES std::uint16_t OrLanes16(const V& v) {
  return FoldLanes16<U16x8>(v, [](U16x8 a, U16x8 b) { return a | b; });
}

// Four rows of four 32-bit lanes in each 128-bit half of rows[0..3] become
// four columns in each half: column j of the half in rows[j].
template <class V>
MEASURE_LANES void TransposeHalves4(V (&rows)[4]) {
  I32x8 r[4];
  __builtin_memcpy(r, rows, sizeof r);
  const I32x8 t0 = __builtin_shufflevector(r[0], r[1], 0, 8, 1, 9, 4, 12, 5, 13);
  const I32x8 t1 = __builtin_shufflevector(r[0], r[1], 2, 10, 3, 11, 6, 14, 7, 15);
  const I32x8 t2 = __builtin_shufflevector(r[2], r[3], 0, 8, 1, 9, 4, 12, 5, 13);
  const I32x8 t3 = __builtin_shufflevector(r[2], r[3], 2, 10, 3, 11, 6, 14, 7, 15);
  r[0] = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
  r[1] = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
  r[2] = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
  r[3] = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
  __builtin_memcpy(rows, r, sizeof r);
}

// Eight rows of eight 32-bit lanes become eight columns of eight rows: the
// halves' 4 x 4 blocks first, as the wider units' shuffles keep to halves,
// then the halves swapped across.
MEASURE_LANES void Transpose8(I32x8 (&rows)[8]) {
  I32x8 low[4] = {rows[0], rows[1], rows[2], rows[3]}, high[4] = {rows[4], rows[5], rows[6], rows[7]};
  TransposeHalves4(low);
  TransposeHalves4(high);
#pragma GCC unroll 4
  for (int j = 0; j < 4; ++j) {
    rows[j] = __builtin_shufflevector(low[j], high[j], 0, 1, 2, 3, 8, 9, 10, 11);
    rows[j + 4] = __builtin_shufflevector(low[j], high[j], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

// Eight rows of eight 16-bit lanes become eight columns of eight rows, with
// the unpacks of a 128-bit unit.
MEASURE_LANES void Transpose8(I16x8 (&rows)[8]) {
  I16x8 pairs[8], quads[8];
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {  // rows 2i, 2i + 1: columns 0-3, then 4-7
    pairs[2 * i] = __builtin_shufflevector(rows[2 * i], rows[2 * i + 1], 0, 8, 1, 9, 2, 10, 3, 11);
    pairs[2 * i + 1] = __builtin_shufflevector(rows[2 * i], rows[2 * i + 1], 4, 12, 5, 13, 6, 14, 7, 15);
  }
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h) {  // rows 4h .. 4h + 3: columns 0-1, 2-3, 4-5, 6-7
    const I16x8* p = pairs + 4 * h;
    quads[4 * h] = __builtin_shufflevector(p[0], p[2], 0, 1, 8, 9, 2, 3, 10, 11);
    quads[4 * h + 1] = __builtin_shufflevector(p[0], p[2], 4, 5, 12, 13, 6, 7, 14, 15);
    quads[4 * h + 2] = __builtin_shufflevector(p[1], p[3], 0, 1, 8, 9, 2, 3, 10, 11);
    quads[4 * h + 3] = __builtin_shufflevector(p[1], p[3], 4, 5, 12, 13, 6, 7, 14, 15);
  }
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    rows[2 * i] = __builtin_shufflevector(quads[i], quads[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    rows[2 * i + 1] = __builtin_shufflevector(quads[i], quads[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

#undef MEASURE_LANES

}  // namespace morvane::internal

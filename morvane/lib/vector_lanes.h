// The compiler's vector types the hand-written kernels of every folder share,
// as wide as the vector levels' registers: 128 bits (the baseline, SSE2) and
// 256 bits (AVX2). The intrinsics' vectors are such types too, so a kernel
// turns one into the other without a copy.
#pragma once

#include <cstdint>

namespace morvane::internal {

using I8x16 = std::int8_t __attribute__((vector_size(16)));
using I8x32 = std::int8_t __attribute__((vector_size(32)));
using U8x8 = std::uint8_t __attribute__((vector_size(8)));
using U8x16 = std::uint8_t __attribute__((vector_size(16)));
using U8x32 = std::uint8_t __attribute__((vector_size(32)));
using I16x8 = std::int16_t __attribute__((vector_size(16)));
using I16x16 = std::int16_t __attribute__((vector_size(32)));
using U16x8 = std::uint16_t __attribute__((vector_size(16)));
using U16x16 = std::uint16_t __attribute__((vector_size(32)));
using U32x4 = std::uint32_t __attribute__((vector_size(16)));
using I32x8 = std::int32_t __attribute__((vector_size(32)));
using I64x2 = std::int64_t __attribute__((vector_size(16)));

}  // namespace morvane::internal

// Which instruction set the per-frame kernels run with. Each kernel is built
// for the platform's baseline (SSE2 on x86-64) and, on x86-64, for AVX2 and
// AVX-512 (vector_dispatch.h); the widest build the processor and the
// operating system support runs, unless a lower level is chosen. Tests run
// every level this processor has.
//
//   const VectorLevel previous = SetVectorLevel(VectorLevel::kBaseline);
//   ...                                   // kernels run the baseline build
//   SetVectorLevel(previous);
#pragma once

#include <vector>

// The AVX-512 builds' target: 512-bit vectors also in the loops the compiler
// vectorises itself, where it would otherwise keep to 256 bits.
#if defined(__clang__)
#define MORVANE_TARGET_AVX512_WIDE __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"), min_vector_width(512)))
#else
#define MORVANE_TARGET_AVX512_WIDE __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,prefer-vector-width=512")))
#endif

namespace morvane {

// In order of width: a kernel may take any level up to the one it was built
// for.
enum class VectorLevel { kBaseline, kAvx2, kAvx512 };

// The best level this processor runs.
VectorLevel BestVectorLevel();
// The level the kernels use now: the best one unless set otherwise.
VectorLevel CurrentVectorLevel();
// Chooses the level (lowered to the best one this processor runs); returns the
// previous choice.
VectorLevel SetVectorLevel(VectorLevel level);
// Every level this processor runs, the baseline first.
std::vector<VectorLevel> AvailableVectorLevels();
// "baseline", "AVX2" or "AVX-512".
const char* VectorLevelName(VectorLevel level);

}  // namespace morvane

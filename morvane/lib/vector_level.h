// Which instruction set the per-frame kernels run with. Each kernel is built
// for the platform's baseline (SSE2 on x86-64) and, on x86-64, for AVX2
// (vector_dispatch.h); the AVX2 build runs where the processor and the
// operating system support it, unless the baseline is chosen. AVX2 is the
// widest build: none wider showed itself a tenth faster on the bench's
// frames, and a build CI cannot run on its machines is untested code. Tests
// run every level this processor has.
//
//   const VectorLevel previous = SetVectorLevel(VectorLevel::kBaseline);
//   ...                                   // kernels run the baseline build
//   SetVectorLevel(previous);
#pragma once

#include <vector>

// The AVX2 builds' target, for the dispatch (vector_dispatch.h) and the
// hand-written kernels alike, so that each inlines into the other: AVX2 with
// FMA and POPCNT, which every processor with AVX2 has. The AVX2 level is
// only taken where the processor has FMA as well (vector_level.cpp). The
// per-frame kernels' builds never fuse a multiply and an add the source does
// not ask for (cmake/Area.cmake), so the FMA changes no result.
#define MORVANE_TARGET_AVX2 __attribute__((target("avx2,fma,popcnt")))

namespace morvane {

// In order of width: a kernel may take any level up to the one it was built
// for.
enum class VectorLevel { kBaseline, kAvx2 };

// The best level this processor runs.
VectorLevel BestVectorLevel();
// The level the kernels use now: the best one unless set otherwise.
VectorLevel CurrentVectorLevel();
// Chooses the level (lowered to the best one this processor runs); returns the
// previous choice.
VectorLevel SetVectorLevel(VectorLevel level);
// Every level this processor runs, the baseline first.
std::vector<VectorLevel> AvailableVectorLevels();
// "baseline" or "AVX2".
const char* VectorLevelName(VectorLevel level);

}  // namespace morvane

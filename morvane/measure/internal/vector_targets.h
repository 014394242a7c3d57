// The vector builds of the measurement kernels: the one target of the
// hand-written kernels, each in a file of its own named for its instruction
// set (clip_span_avx2.cpp, ...) beside the portable algorithm that chooses it,
// and the widest build the compiled passes run (vector_dispatch.h). The AVX2
// level is only taken where the processor has FMA as well (vector_level.cpp).
#pragma once

#include "morvane/lib/vector_level.h"

#define MEASURE_TARGET_AVX2 __attribute__((target("avx2,fma,popcnt")))

namespace morvane::internal {

// The AVX2 build is the widest: no AVX-512 build of these kernels has shown
// itself a tenth faster on the bench's frames, and a build that CI does not
// run on every machine is untested code on some.
inline constexpr VectorLevel kWidestPass = VectorLevel::kAvx2;

}  // namespace morvane::internal

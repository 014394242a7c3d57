// The vector builds of the measurement kernels: the target of the
// hand-written AVX2 kernels, one file per kernel beside the portable algorithm
// that chooses it (clip_span.h, dark_levels.h, ...), and the widest build the
// compiled passes run (vector_dispatch.h).
#pragma once

#include "morvane/lib/vector_level.h"

#define MEASURE_TARGET_AVX2 __attribute__((target("avx2,popcnt")))

namespace morvane::internal {

// The AVX2 build is the widest: no AVX-512 build of these kernels has shown
// itself a tenth faster on the bench's frames, and a build that CI does not
// run on every machine is untested code on some.
inline constexpr VectorLevel kWidestPass = VectorLevel::kAvx2;

}  // namespace morvane::internal

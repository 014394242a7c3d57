// The vector builds of the measurement kernels: the one target of the
// hand-written kernels, each in a file of its own named for its instruction
// set (clip_span_avx2.cpp, ...) beside the portable algorithm that chooses it.
// The AVX2 level is only taken where the processor has FMA as well
// (vector_level.cpp).
#pragma once

#include "morvane/lib/vector_level.h"

#define MEASURE_TARGET_AVX2 __attribute__((target("avx2,fma,popcnt")))

// The target attributes of the measurement kernels' hand-written vector
// builds, one file per instruction set beside the portable algorithm that
// chooses among them (clip_span.h, dark_levels.h).
#pragma once

#define MEASURE_TARGET_AVX2 __attribute__((target("avx2,popcnt")))
#define MEASURE_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,popcnt")))
// Only for a build that runs where the processor has VNNI as well.
#define MEASURE_TARGET_AVX512_VNNI __attribute__((target("avx512f,avx512bw,avx512vnni,popcnt")))

// Which instruction set the pixel kernels run with. Every kernel is built
// twice: for the baseline of the platform and, on x86-64, for AVX2; the AVX2
// build runs when the processor has it. Tests run both builds.
//
//   const VectorLevel previous = SetVectorLevel(VectorLevel::kBaseline);
//   ...                                   // kernels run the baseline build
//   SetVectorLevel(previous);
#pragma once

namespace morvane::process {

enum class VectorLevel { kBaseline, kAvx2 };

// The best level this processor runs.
VectorLevel BestVectorLevel();
// The level the kernels use now: the best one unless set otherwise.
VectorLevel CurrentVectorLevel();
// Chooses the level (lowered to the best one this processor runs); returns the
// previous choice.
VectorLevel SetVectorLevel(VectorLevel level);

}  // namespace morvane::process

// The vector levels the kernels have on this machine, and a guard that runs
// the kernels at one of them for a while.
//
//   for (VectorLevel level : morvane::AvailableVectorLevels()) {
//     const testing_kit::ScopedVectorLevel scoped(level);
//     ...
//   }
#pragma once

#include "morvane/lib/vector_level.h"

namespace testing_kit {

class ScopedVectorLevel {
 public:
  explicit ScopedVectorLevel(morvane::VectorLevel level) : previous_(morvane::SetVectorLevel(level)) {}
  ~ScopedVectorLevel() { morvane::SetVectorLevel(previous_); }
  ScopedVectorLevel(const ScopedVectorLevel&) = delete;
  ScopedVectorLevel& operator=(const ScopedVectorLevel&) = delete;

 private:
  morvane::VectorLevel previous_;
};

}  // namespace testing_kit

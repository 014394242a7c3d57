// The vector levels the kernels have on this machine, and a guard that runs
// the kernels at one of them for a while.
//
//   for (VectorLevel level : testing_kit::VectorLevels()) {
//     const testing_kit::ScopedVectorLevel scoped(level);
//     ...
//   }
#pragma once

#include <vector>

#include "morvane/process/vector_level.h"

namespace testing_kit {

// The baseline, and the best level when that is another one.
inline std::vector<morvane::process::VectorLevel> VectorLevels() {
  using morvane::process::VectorLevel;
  std::vector<VectorLevel> levels{VectorLevel::kBaseline};
  if (morvane::process::BestVectorLevel() != VectorLevel::kBaseline)
    levels.push_back(morvane::process::BestVectorLevel());
  return levels;
}

class ScopedVectorLevel {
 public:
  explicit ScopedVectorLevel(morvane::process::VectorLevel level)
      : previous_(morvane::process::SetVectorLevel(level)) {}
  ~ScopedVectorLevel() { morvane::process::SetVectorLevel(previous_); }
  ScopedVectorLevel(const ScopedVectorLevel&) = delete;
  ScopedVectorLevel& operator=(const ScopedVectorLevel&) = delete;

 private:
  morvane::process::VectorLevel previous_;
};

}  // namespace testing_kit

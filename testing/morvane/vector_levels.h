// The vector levels the kernels have on this machine, and a guard that runs
// the kernels at one of them for a while.
//
//   for (VectorLevel level : testing_kit::TestedVectorLevels()) {
//     const testing_kit::ScopedVectorLevel scoped(level);
//     ...
//   }
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "morvane/lib/vector_level.h"

namespace testing_kit {

// Every level this processor runs, the baseline first, for a test that runs
// the kernels at each: the test says which it ran (its "vector_levels"
// property; the first such test of a run prints them too), so that a run on a
// processor without AVX2 shows it did not test those builds.
inline std::vector<morvane::VectorLevel> TestedVectorLevels() {
  const std::vector<morvane::VectorLevel> levels = morvane::AvailableVectorLevels();
  std::string names;
  for (const morvane::VectorLevel level : levels)
    names += (names.empty() ? "" : ", ") + std::string(morvane::VectorLevelName(level));
  ::testing::Test::RecordProperty("vector_levels", names);
  static const bool kPrinted = std::printf("vector levels run: %s\n", names.c_str()) > 0;
  static_cast<void>(kPrinted);
  return levels;
}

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

// The choice of the vector level and the dispatch to a kernel's builds.
#include "morvane/lib/vector_level.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "morvane/lib/vector_dispatch.h"
#include "testing/morvane/vector_levels.h"

namespace {

using morvane::VectorLevel;

TEST(VectorLevel, LevelsRunUpToTheBestOne) {
  const std::vector<VectorLevel> levels = morvane::AvailableVectorLevels();
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.front(), VectorLevel::kBaseline);
  EXPECT_EQ(levels.back(), morvane::BestVectorLevel());
  EXPECT_EQ(morvane::CurrentVectorLevel(), morvane::BestVectorLevel());

  // The widest level, asked for, is lowered to the best one this processor
  // runs.
  const VectorLevel previous = morvane::SetVectorLevel(VectorLevel::kAvx2);
  EXPECT_EQ(morvane::CurrentVectorLevel(), morvane::BestVectorLevel());
  morvane::SetVectorLevel(VectorLevel::kBaseline);
  EXPECT_EQ(morvane::CurrentVectorLevel(), VectorLevel::kBaseline);
  morvane::SetVectorLevel(previous);
}

// The same loop in every build gives the same sum.
TEST(VectorLevel, EveryBuildOfAKernelAgrees) {
  std::vector<std::int16_t> values(1001);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::int16_t>(i * 7919 % 65536 - 32768);
  const std::int64_t expected = std::accumulate(values.begin(), values.end(), std::int64_t{0});
  for (const VectorLevel level : morvane::AvailableVectorLevels()) {
    SCOPED_TRACE(morvane::VectorLevelName(level));
    const testing_kit::ScopedVectorLevel scoped(level);
    const auto sum = [&] {
      std::int64_t s = 0;
      for (const std::int16_t v : values) s += v;
      return s;
    };
    EXPECT_EQ(morvane::DispatchVector(sum), expected);
  }
}

}  // namespace

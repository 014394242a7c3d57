// The run calibration's black-level search: halving steps, then single
// steps darker and brighter, every level held to the board's range.
#include "morvane/m2/runs/black_search.h"

#include <cstdlib>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using morvane::capture::BlackDac;

// A camera whose darkest pixel reads (level - zero) × gain counts on an
// 8-bit board (brighter with the level) or (zero - level) × gain on the
// 700 series.
struct Camera {
  Camera(BlackDac d, double z) : dac(d), zero(z) {}
  BlackDac dac;
  double zero;
  std::vector<int> levels;  // every level a frame was taken at
  double operator()(int level) {
    levels.push_back(level);
    return (level - zero) * dac.dir;
  }
};

TEST(RunBlackSearch, HalvingStepsThenSingleSteps) {
  Camera camera{BlackDac{}, 100.0};
  const int black = morvane::m2::SearchRunBlack(camera.dac, 256, 2.0, std::ref(camera));
  // 256, then the halving steps 128, 64, 32, 16, 8, 4 and 2.
  std::vector<int> steps;
  for (std::size_t i = 1; i < 7; ++i) steps.push_back(std::abs(camera.levels[i] - camera.levels[i - 1]));
  EXPECT_EQ(steps, (std::vector<int>{128, 64, 32, 16, 8, 4}));
  ASSERT_GE(camera.levels.size(), 8u);
  EXPECT_EQ(camera.levels[0], 256);
  // The last halving (step 2) moves the level without a frame; then single
  // steps down to a dark pixel and up to 2 counts.
  EXPECT_EQ(black, 102);
  EXPECT_EQ(camera.levels.back(), 102);
  for (std::size_t i = 8; i < camera.levels.size(); ++i)
    EXPECT_EQ(std::abs(camera.levels[i] - camera.levels[i - 1]), 1);
}

TEST(RunBlackSearch, HeldToTheBoardsRange) {
  // The darkest pixel never clears zero: the walk up stops at the range's top.
  Camera never_lit{BlackDac{}, 10000.0};
  EXPECT_EQ(morvane::m2::SearchRunBlack(never_lit.dac, 256, 2.0, std::ref(never_lit)), 511);
  for (const int level : never_lit.levels) EXPECT_TRUE(level >= 0 && level <= 511) << level;

  // Always lit: the walk down stops at 0, and the walk up at its first frame.
  Camera always_lit{BlackDac{}, -10000.0};
  EXPECT_EQ(morvane::m2::SearchRunBlack(always_lit.dac, 256, 2.0, std::ref(always_lit)), 1);
  for (const int level : always_lit.levels) EXPECT_TRUE(level >= 0 && level <= 511) << level;

  // The 700 series: higher is darker, ten values a step, 512..16383.
  const BlackDac seven{512, 16383, -1, 8192};
  Camera dark{seven, 100.0};
  const int black = morvane::m2::SearchRunBlack(seven, 8192, 32.0, std::ref(dark));
  for (const int level : dark.levels) EXPECT_TRUE(level >= 512 && level <= 16383) << level;
  EXPECT_EQ(black, 512);  // never lit even at the bright end
  Camera seven_ok{seven, 9000.0};
  const int found = morvane::m2::SearchRunBlack(seven, 8192, 32.0, std::ref(seven_ok));
  EXPECT_LE((9000.0 - found), 40.0);
  EXPECT_GE((9000.0 - found), 32.0);
}

}  // namespace

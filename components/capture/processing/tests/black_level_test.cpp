#include "components/capture/processing/black_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace components::capture {
namespace {

// A camera whose darkest pixel follows the black level; records every level captured.
struct Camera {
  std::function<double(int)> valley;
  std::vector<int> levels;
  int Search(bool gen2, int start, int bits) {
    return BlackLevelSearch(gen2, start, bits, [this](int l) {
      levels.push_back(l);
      return valley(l);
    });
  }
};

TEST(BlackLevel, FirstGenerationHalvesThenWalksBySingleSteps) {
  Camera cam{[](int l) { return (l - 300) * 20.0; }, {}};
  const int level = cam.Search(false, 256, 8);
  const std::vector<int> halving{256, 384, 320, 288, 304, 296, 300};
  ASSERT_GE(cam.levels.size(), 10u);
  EXPECT_TRUE(std::equal(halving.begin(), halving.end(), cam.levels.begin()));
  // Down from 302 until the valley reaches 0, then up until it is 2^8 above.
  EXPECT_EQ(cam.levels[7], 301);
  EXPECT_EQ(cam.levels[8], 300);
  EXPECT_EQ(level, 313);
  EXPECT_EQ(cam.levels.back(), 313);
}

TEST(BlackLevel, WalksNeverLeaveTheBoardsScale) {
  struct Case {
    const char* what;
    bool gen2;
    int start;
    int bits;
    std::function<double(int)> valley;
    int top;
    int end;
  };
  const Case cases[] = {
      // The walk up ends at 511: 512 would be read back as a 14-bit level.
      {"gen1 never bright enough", false, 256, 8, [](int l) { return l - 300.0; }, 511, 511},
      {"gen1 always bright", false, 256, 8, [](int) { return 1000.0; }, 511, 1},
      {"gen1 never dark", false, 256, 8, [](int) { return 1.0; }, 511, 511},
      // Second generation: moves have the opposite sign, the walks go by 10.
      {"gen2 high default, always bright", true, 16000, 14, [](int) { return 5000.0; }, 16383, 0},
      {"gen2 never dark", true, 9000, 14, [](int) { return 1.0; }, 16383, 0},
      {"gen2 always dark", true, 9000, 14, [](int) { return -1.0; }, 16383, 0},
  };
  for (const Case& c : cases) {
    Camera cam{c.valley, {}};
    const int level = cam.Search(c.gen2, c.start, c.bits);
    EXPECT_EQ(level, c.end) << c.what;
    EXPECT_GE(*std::min_element(cam.levels.begin(), cam.levels.end()), 0) << c.what;
    EXPECT_LE(*std::max_element(cam.levels.begin(), cam.levels.end()), c.top) << c.what;
  }
}

TEST(BlackLevel, SecondGenerationStepsByTen) {
  Camera cam{[](int l) { return (8000 - l) * 1.0; }, {}};
  cam.Search(true, 8192, 8);
  // Halving: 8192 is too dark (valley below 0), so the level goes down by half; then walks of 10.
  EXPECT_EQ(cam.levels[0], 8192);
  EXPECT_EQ(cam.levels[1], 4096);
  const std::size_t n = cam.levels.size();
  EXPECT_EQ(std::abs(cam.levels[n - 1] - cam.levels[n - 2]), 10);
  EXPECT_GE(8000 - cam.levels.back(), 256);
}

TEST(BaselyneCheck, BlockedBeamAndDrift) {
  EXPECT_TRUE(BeamBlocked(4096, 0, 8));
  EXPECT_FALSE(BeamBlocked(4097, 0, 8));
  EXPECT_FALSE(BeamBlocked(4097, 0, -8));
  EXPECT_TRUE(BeamBlocked(262144, 0, 14));
  // σ = 2.0, k = k_ = 1.0
  EXPECT_FALSE(ReferenceDrifted(1.5, 2.0, 1.0, 1.0));
  EXPECT_FALSE(ReferenceDrifted(-1.5, 2.0, 1.0, 1.0));
  EXPECT_TRUE(ReferenceDrifted(2.5, 2.0, 1.0, 1.0));
  EXPECT_TRUE(ReferenceDrifted(-2.5, 2.0, 1.0, 1.0));
  EXPECT_TRUE(ReferenceDrifted(1.5, 2.0, 2.0, 1.0));  // a tighter bound above only
  EXPECT_FALSE(ReferenceDrifted(-1.5, 2.0, 2.0, 1.0));
}

}  // namespace
}  // namespace components::capture

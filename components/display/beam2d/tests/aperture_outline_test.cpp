// The aperture outline's step chain: where it starts, that its two passes
// close on the ellipse, and its limits.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "components/display/beam2d/aperture_outline.h"

namespace components::display {
namespace {

struct Outline {
  std::vector<std::pair<int, int>> first, second;  // the pixels of each pass
  std::pair<int, int> start;
};

Outline Trace(const ApertureStruct& ap, std::size_t bytes = kStepBufferBytes) {
  std::vector<std::int8_t> steps(bytes, 99);
  int x = -1000, y = -1000;
  CalcEllipse(ap, &x, &y, steps);
  Outline o;
  o.start = {x, y};
  for (int sign : {1, -1}) {
    auto& pass = sign == 1 ? o.first : o.second;
    for (std::size_t i = 0; i + 1 < steps.size() && steps[i] != kChainEnd; i += 2) {
      pass.push_back({x, y});
      x += sign * steps[i];
      y += sign * steps[i + 1];
    }
  }
  return o;
}

// x'^2/a^2 + y'^2/b^2 in the ellipse's own axes: 1 on the outline.
double Level(const ApertureStruct& ap, int px, int py) {
  const double dx = px - ap.CenterXLoc, dy = py - ap.CenterYLoc;
  const double c = std::cos(ap.Rotation), s = std::sin(ap.Rotation);
  const double u = dx * c - dy * s, v = dx * s + dy * c;
  return u * u / (ap.Major * ap.Major / 4) + v * v / (ap.Minor * ap.Minor / 4);
}

TEST(ApertureOutline, ACircleIsTracedFromTheEndOfItsAxisAndCloses) {
  const ApertureStruct circle{0, 100, 80, 40, 40, 0};
  EXPECT_EQ(StartOctant(0), 0);
  const Outline o = Trace(circle);
  ASSERT_FALSE(o.first.empty());
  std::set<std::pair<int, int>> pixels(o.first.begin(), o.first.end());
  pixels.insert(o.second.begin(), o.second.end());
  EXPECT_TRUE(pixels.count({120, 80}));  // (cx + 20, cy)
  EXPECT_TRUE(pixels.count({80, 80}));
  EXPECT_TRUE(pixels.count({100, 60}));
  EXPECT_TRUE(pixels.count({100, 100}));
  for (auto [x, y] : pixels) EXPECT_NEAR(std::hypot(x - 100, y - 80), 20, 0.75) << x << "," << y;
  // The first pass ends opposite its start, where the second takes over.
  const auto end = o.second.front();
  EXPECT_LE(std::abs(end.first - (200 - o.start.first)), 1);
  EXPECT_LE(std::abs(end.second - (160 - o.start.second)), 1);
  // Both halves together go all round: every angle has an outline pixel.
  std::set<int> sectors;
  for (auto [x, y] : pixels)
    sectors.insert(static_cast<int>(std::floor(std::atan2(y - 80, x - 100) * 18 / std::numbers::pi)));
  EXPECT_GE(sectors.size(), 36u);  // -18..17, and 18 for the angle pi itself
}

TEST(ApertureOutline, RotatedEllipsesStayOnTheirOutline) {
  const struct {
    double major, minor, rotation;
    int octant;
  } cases[] = {
      {40, 20, std::numbers::pi / 2, 1}, {60, 30, 0.3, 0}, {60, 30, -0.3, 7}, {50, 12, -1.2, 6}, {9, 5, 0.8, 1}};
  for (const auto& c : cases) {
    const ApertureStruct ap{0, 200, 150, c.major, c.minor, c.rotation};
    EXPECT_EQ(StartOctant(c.rotation), c.octant);
    const Outline o = Trace(ap);
    ASSERT_GT(o.first.size(), 4u) << c.rotation;
    for (const auto& pass : {o.first, o.second})
      for (auto [x, y] : pass) {
        const double level = Level(ap, x, y);
        EXPECT_GT(level, c.minor < 10 ? 0.4 : 0.75) << c.major << " " << c.rotation << ": " << x << "," << y;
        EXPECT_LT(level, c.minor < 10 ? 1.8 : 1.3) << c.major << " " << c.rotation << ": " << x << "," << y;
      }
  }
  // A major axis upright: its ends are on the outline.
  const ApertureStruct upright{0, 50, 50, 40, 20, std::numbers::pi / 2};
  const Outline o = Trace(upright);
  std::set<std::pair<int, int>> pixels(o.first.begin(), o.first.end());
  pixels.insert(o.second.begin(), o.second.end());
  EXPECT_TRUE(pixels.count({50, 30}));
  EXPECT_TRUE(pixels.count({50, 70}));
}

TEST(ApertureOutline, SmallAxesDrawNothing) {
  for (auto [major, minor] : {std::pair{4.9, 20.0}, std::pair{20.0, 4.9}, std::pair{std::nan(""), 20.0}}) {
    std::vector<std::int8_t> steps(8, 99);
    int x = 7, y = 9;
    CalcEllipse(ApertureStruct{0, 50, 50, major, minor, 0}, &x, &y, steps);
    EXPECT_EQ(steps[0], kChainEnd);
    EXPECT_EQ(steps[1], kChainEnd);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
  }
}

// An outline longer than the buffer ends with it.
TEST(ApertureOutline, AFullBufferEndsTheChain) {
  std::vector<std::int8_t> steps(20, 99);
  int x = 0, y = 0;
  CalcEllipse(ApertureStruct{0, 1000, 1000, 800, 800, 0}, &x, &y, steps);
  EXPECT_EQ(steps[18], kChainEnd);
  EXPECT_EQ(steps[19], kChainEnd);
  for (int i = 0; i < 18; ++i) EXPECT_LE(std::abs(steps[i]), 1);

  const Outline huge = Trace(ApertureStruct{0, 0, 0, 30000, 30000, 0.1});
  EXPECT_EQ(huge.first.size(), kStepBufferBytes / 2 - 1);
}

}  // namespace
}  // namespace components::display

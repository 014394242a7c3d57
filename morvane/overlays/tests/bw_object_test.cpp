#include "morvane/overlays/bw_object.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The steps of a line as text, e.g. "+0 +- 0-".
std::string Steps(POINT from, POINT to, std::size_t room = 64) {
  std::vector<signed char> list(room, 9);
  signed char* position = list.data();
  const bool fits = BWObject::CalcLine(from, to, position, list.data() + room);
  std::string text;
  for (const signed char* s = list.data(); s < position; s += 2) {
    if (!text.empty()) text += ' ';
    for (int i = 0; i < 2; ++i) text += s[i] > 0 ? '+' : (s[i] < 0 ? '-' : '0');
  }
  if (position < list.data() + room && *position != 9) text += " [wrote past the steps]";
  return fits ? text : text + " [did not fit]";
}

TEST(BWObject, CalcLineAppendsOneUnitStepPerPixelOfTheMajorAxis) {
  const struct {
    POINT from, to;
    const char* steps;
  } kCases[] = {
      {{0, 0}, {0, 0}, ""},
      {{0, 0}, {3, 0}, "+0 +0 +0"},
      {{5, 5}, {5, 2}, "0- 0- 0-"},
      {{0, 0}, {-2, 2}, "-+ -+"},
      // The error starts at 2m - M = 0: an error of 0 or more steps diagonally.
      {{0, 0}, {4, 2}, "++ +0 ++ +0"},
      {{0, 0}, {5, 2}, "+0 ++ +0 ++ +0"},
      {{0, 0}, {1, -3}, "0- +- 0-"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "(" << c.from.x << "," << c.from.y << ")-(" << c.to.x << "," << c.to.y << ")");
    EXPECT_EQ(Steps(c.from, c.to), c.steps);
  }
  // A list too short gets no byte beyond its end.
  EXPECT_EQ(Steps({0, 0}, {5, 0}, 6), "+0 +0 +0 [did not fit]");
}

TEST(BWObject, CalcCursorClipsTheLineThroughTheCentreToTheBounds) {
  const RECT bounds{0, 0, 64, 48};
  const struct {
    POINT centre;
    int angle;
    POINT p1, p2;
  } kCases[] = {
      {{20, 10}, 0, {0, 10}, {63, 10}},
      {{20, 10}, 90, {20, 0}, {20, 47}},
      {{20, 10}, -90, {20, 0}, {20, 47}},
      // Clipped at the top and the bottom; tan 45 is a hair below 1.
      {{20, 10}, 45, {9, 0}, {57, 47}},
      // On the last column and row.
      {{63, 47}, 0, {0, 47}, {63, 47}},
      {{63, 47}, 90, {63, 0}, {63, 47}},
      // -30: rising to the right, from (0, 10 + 20 tan 30) to where it leaves
      // the top row.
      {{20, 10}, -30, {0, 21}, {37, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle << " at (" << c.centre.x << "," << c.centre.y << ")");
    POINT p1{}, p2{};
    BWObject::CalcCursor(bounds, c.centre, c.angle, p1, p2);
    EXPECT_EQ(p1.x, c.p1.x);
    EXPECT_EQ(p1.y, c.p1.y);
    EXPECT_EQ(p2.x, c.p2.x);
    EXPECT_EQ(p2.y, c.p2.y);
  }
}

TEST(BWObject, FixedPointHasThirtyFractionBitsTruncatedTowardZero) {
  EXPECT_EQ(BWObject::DblToFix(1.0), 1 << 30);
  EXPECT_EQ(BWObject::DblToFix(-1.0), -(1 << 30));
  EXPECT_EQ(BWObject::DblToFix(0.75), 3 << 28);
  EXPECT_EQ(BWObject::DblToFix(1.5e-9), 1);    // 1.61 units
  EXPECT_EQ(BWObject::DblToFix(-1.5e-9), -1);  // toward zero
  EXPECT_DOUBLE_EQ(BWObject::FixToDbl(3 << 28), 0.75);
  // Beyond the range the value saturates instead of being undefined.
  EXPECT_EQ(BWObject::DblToFix(4.0), INT32_MAX);
  EXPECT_EQ(BWObject::DblToFix(-4.0), INT32_MIN);
}

TEST(BWObject, ThePlainObjectOfTheThreeDViewHasNoZoom) {
  BWObject plain(RECT{0, 0, 0, 0}, nullptr, nullptr);
  EXPECT_EQ(plain.GetMagnification(), 0);
}

}  // namespace

/*
 * Checks double-valued points and rectangles and their conversion to 32-bit integers, mostly
 * through tables of inputs with exact expected results. Rounding adds one half and then truncates,
 * so the truncation cases also explain the rounding ones. The tests share no state and can run in
 * any order.
 */
#include "morvane/lib/dblgeom.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

#include <gtest/gtest.h>

namespace {

// A virtual function or a hand-written copy constructor would stop the build here; byte copies and
// offsetof rely on these properties.
static_assert(std::is_trivially_copyable_v<TDblPoint> && std::is_standard_layout_v<TDblPoint>);
static_assert(std::is_trivially_copyable_v<TDblRect> && std::is_standard_layout_v<TDblRect>);

// 2147483647.9 exceeds the largest integer yet still truncates into range; NaN fails every ordered
// comparison, so limit checks alone would not yield its 0.
TEST(TruncateToInt, TruncatesTowardZeroAndNeverOverflows) {
  const struct {
    double value;
    std::int32_t expected;
  } kCases[] = {
      {2.9, 2},
      {-0.5, 0},
      {-1.7, -1},
      {0.0, 0},
      {2147483647.9, 2147483647},
      // Beyond the range: the nearest end, not undefined behaviour.
      {1e300, std::numeric_limits<std::int32_t>::max()},
      {-1e300, std::numeric_limits<std::int32_t>::min()},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<std::int32_t>::max()},
      {std::nan(""), 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(morvane::TruncateToInt(c.value), c.expected);
  }
}

// Negative halves go up: -2.5 + 0.5 = -2.0 gives -2, while 2.5 gives 3.
TEST(TDblPoint, RoundAddsOneHalfAndTruncates) {
  const struct {
    double x, y;
    LONG rx, ry;
  } kCases[] = {
      {2.5, -2.5, 3, -2},
      {0.49, 0.5, 0, 1},
      // Truncation toward zero: -1.7 + 0.5 = -1.2 gives -1, not -2.
      {-1.7, -2.2, -1, -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    POINT p = TDblPoint(c.x, c.y).Round();
    EXPECT_EQ(p.x, c.rx);
    EXPECT_EQ(p.y, c.ry);
  }
}

TEST(TDblPoint, BuildsFromAnIntegerPoint) {
  TDblPoint p(POINT{-3, 7});
  EXPECT_EQ(p.x, -3.0);
  EXPECT_EQ(p.y, 7.0);
}

TEST(TDblPoint, WorksInsideAPackedRecordAtAnOddOffset) {
#pragma pack(push, 1)
  struct Packed {
    char tag;
    TDblPoint point;
  };
#pragma pack(pop)
  static_assert(offsetof(Packed, point) == 1);
  Packed record{};
  record.point = TDblPoint(1.5, 2.25);
  // The reference carries only TDblPoint's own alignment, not the packing of the record around it.
  TDblPoint& bound = record.point;  // no misaligned access under the sanitizers
  POINT rounded = bound.Round();
  EXPECT_EQ(rounded.x, 2);
  EXPECT_EQ(rounded.y, 2);
}

TEST(TDblRect, WidthHeightAndNormalize) {
  // Right minus left is 2 - 5 = -3: the width keeps its sign until Normalize exchanges the two
  // sides.
  TDblRect r(5, 1, 2, 3);
  EXPECT_EQ(r.Width(), -3.0);
  EXPECT_EQ(r.Height(), 2.0);
  TDblRect& same = r.Normalize();
  EXPECT_EQ(&same, &r);
  EXPECT_EQ(r.left, 2.0);
  EXPECT_EQ(r.top, 1.0);
  EXPECT_EQ(r.right, 5.0);
  EXPECT_EQ(r.bottom, 3.0);

  // Only the vertical pair is reversed here, so left and right must stay as they are.
  TDblRect upside_down(0, 10, 4, -6);
  upside_down.Normalize();
  EXPECT_EQ(upside_down.top, -6.0);
  EXPECT_EQ(upside_down.bottom, 10.0);
  EXPECT_EQ(upside_down.left, 0.0);
  EXPECT_EQ(upside_down.right, 4.0);
}

TEST(TDblRect, SwapExchanges) {
  double a = 1, b = 2;
  TDblRect::Swap(a, b);
  EXPECT_EQ(a, 2.0);
  EXPECT_EQ(b, 1.0);
}

}  // namespace

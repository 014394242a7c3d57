#include "components/display/results/regions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace components::display {
namespace {

struct Row {
  int start, end;
};

// A table of sentinel rows, so that rows a builder must not write show.
struct Table {
  int spans[kSpanRows][2];
  Table() {
    for (auto& s : spans) s[0] = s[1] = 777;
  }
  Row row(int y) const { return {spans[y][0], spans[y][1]}; }
  bool empty(int y) const { return spans[y][0] > spans[y][1]; }
};

ApertureStruct Shape(int shape, double cx, double cy, double major, double minor, double rotation = 0) {
  ApertureStruct a;
  a.DrawShape = shape;
  a.CenterXLoc = cx;
  a.CenterYLoc = cy;
  a.Major = major;
  a.Minor = minor;
  a.Rotation = rotation;
  return a;
}

TEST(RegionsTest, RectangleRowsSpanTheFullChord) {
  const struct {
    double minor;
    int first_row, last_row;
  } kCases[] = {
      {6, 17, 23}, {0, 20, 20},  // the sides of no height add no point; the long ones make row 20
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.minor);
    Table t;
    GetRegion(Shape(1, 20, 20, 10, c.minor), t.spans, 64, 48);
    for (int y = 0; y < 48; ++y) {
      if (y >= c.first_row && y <= c.last_row) {
        EXPECT_EQ(t.row(y).start, 15) << y;
        EXPECT_EQ(t.row(y).end, 25) << y;
      } else {
        EXPECT_EQ(t.row(y).start, -1) << y;
        EXPECT_EQ(t.row(y).end, -2) << y;
      }
    }
    EXPECT_EQ(t.row(48).start, 777);
  }
}

TEST(RegionsTest, RectangleOnTheTopRowAndCutByTheFrame) {
  Table t;
  GetRectangleRegion(Shape(1, 20, 3, 10, 6), t.spans, 64, 48);  // top edge on row 0
  EXPECT_EQ(t.row(0).start, 15);
  EXPECT_EQ(t.row(6).end, 25);
  EXPECT_TRUE(t.empty(7));
  Table u;
  GetRectangleRegion(Shape(1, 60, 20, 20, 4), u.spans, 64, 48);  // right part outside: clamped
  EXPECT_EQ(u.row(20).start, 50);
  EXPECT_EQ(u.row(20).end, 63);
}

// A turned rectangle: its outline's rows span the pixels inside it, and
// nothing more than a pixel beyond its sides.
TEST(RegionsTest, TurnedRectangleSpansItsInside) {
  for (double rotation : {0.5, -0.9, 2.0}) {
    SCOPED_TRACE(rotation);
    const ApertureStruct a = Shape(1, 40.2, 30.7, 36, 14, rotation);
    Table t;
    GetRegion(a, t.spans, 80, 60);
    const double c = std::cos(-rotation), s = std::sin(-rotation);
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 80; ++x) {
        const double dx = x - a.CenterXLoc, dy = y - a.CenterYLoc;
        const double u = std::abs(dx * c + dy * s), v = std::abs(-dx * s + dy * c);
        const bool in_spans = x >= t.row(y).start && x <= t.row(y).end;
        if (u < 18 - 1.5 && v < 7 - 1.5) {
          EXPECT_TRUE(in_spans) << x << "," << y;
        }
        if (u > 18 + 1.5 || v > 7 + 1.5) {
          EXPECT_FALSE(in_spans) << x << "," << y;
        }
      }
    }
  }
}

TEST(RegionsTest, CircleOfMajorNine) {
  Table t;
  GetCircleRegion(Shape(0, 50, 50, 9, 0), t.spans, 100, 100);
  for (int y = 0; y < 100; ++y) {
    SCOPED_TRACE(y);
    if (y >= 49 && y <= 51) {
      EXPECT_EQ(t.row(y).start, 46);
      EXPECT_EQ(t.row(y).end, 54);
    } else if (y == 47 || y == 48 || y == 52 || y == 53) {
      EXPECT_EQ(t.row(y).start, 47);
      EXPECT_EQ(t.row(y).end, 53);
    } else if (y == 46 || y == 54) {
      EXPECT_EQ(t.row(y).start, 49);
      EXPECT_EQ(t.row(y).end, 51);
    } else {
      EXPECT_EQ(t.row(y).start, 0);
      EXPECT_EQ(t.row(y).end, -1);
    }
  }
}

// The ellipse's spans hold exactly the pixel centres inside it (the test's
// own inside test, away from the outline by a hair).
TEST(RegionsTest, EllipseHoldsThePixelCentresInsideIt) {
  const double kRotations[] = {0.0, 0.3, -1.1, std::numbers::pi / 2};
  for (double rotation : kRotations) {
    SCOPED_TRACE(rotation);
    const ApertureStruct a = Shape(0, 40.3, 30.6, 41, 17, rotation);
    Table t;
    GetRegion(a, t.spans, 80, 60);
    const double c = std::cos(-rotation), s = std::sin(-rotation);
    int inside = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 80; ++x) {
        const double dx = x - a.CenterXLoc, dy = y - a.CenterYLoc;
        const double u = dx * c + dy * s, v = -dx * s + dy * c;  // into the ellipse's axes
        const double q = (u * u) / (20.5 * 20.5) + (v * v) / (8.5 * 8.5);
        const bool in_spans = x >= t.row(y).start && x <= t.row(y).end;
        if (std::abs(q - 1) > 1e-9) {
          EXPECT_EQ(in_spans, q < 1) << x << "," << y;
        }
        inside += in_spans;
      }
    }
    EXPECT_NEAR(inside, std::numbers::pi * 20.5 * 8.5, 20);
  }
}

TEST(RegionsTest, EllipseAtTheFrameEdges) {
  Table t;
  GetEllipseRegion(Shape(0, 10, 47, 20, 10), t.spans, 64, 48);  // centred on the last row
  EXPECT_EQ(t.row(47).start, 0);                                // cut by the left edge too
  EXPECT_EQ(t.row(47).end, 20);
  EXPECT_EQ(t.row(48).start, 777);  // row Height never written
  Table empty;
  GetEllipseRegion(Shape(0, 10, 10, 0, 0), empty.spans, 64, 48);
  for (int y = 0; y < 48; ++y) EXPECT_TRUE(empty.empty(y)) << y;
}

TEST(RegionsTest, OtherShapesLeaveTheTable) {
  Table t;
  GetRegion(Shape(2, 10, 10, 20, 20), t.spans, 64, 48);
  for (int y = 0; y < kSpanRows; ++y) ASSERT_EQ(t.row(y).start, 777);
}

// Far-off and huge shapes stay inside the table and the frame's columns.
TEST(RegionsTest, HugeShapesStayInTheTable) {
  const ApertureStruct kShapes[] = {
      Shape(0, 1e12, -1e12, 1e15, 1e15, 0.5),
      Shape(1, 1e12, 1e12, 1e15, 3, 0.5),
      Shape(0, 100, 100, 1e300, 1e300),
      Shape(0, std::nan(""), 0, 10, 10),
  };
  for (const ApertureStruct& a : kShapes) {
    Table t;
    GetRegion(a, t.spans, 3000, 5000);
    ApertureStruct circle = a;
    GetCircleRegion(circle, t.spans, 3000, 5000);
    for (int y = 0; y < kSpanRows; ++y) {
      if (t.empty(y)) continue;
      EXPECT_GE(t.row(y).start, 0);
      EXPECT_LE(t.row(y).end, 2999);
    }
  }
}

}  // namespace
}  // namespace components::display

// Aperture shapes as row spans, against a brute-force point-in-shape test.
#include "morvane/measure/aperture_region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "testing/morvane/beam_frames.h"

namespace {

using morvane::Span;
using morvane::SpanTable;
using morvane::SpanView;
using testing_kit::Shape;

constexpr double kPi = 3.141592653589793;

// Signed distance-like measure of (x, y) from the shape's border: below 0
// inside, above 0 outside, 0 on the border (in shape units).
double Outside(const ApertureStruct& a, double x, double y) {
  const bool symmetric = a.DrawShape == 1 || a.DrawShape == 2;
  const double ha = a.Major / 2, hb = symmetric ? ha : a.Minor / 2;
  const double theta = symmetric ? 0.0 : -a.Rotation * kPi / 180;
  const double X = x - a.CenterXLoc, Y = y - a.CenterYLoc;
  const double u = X * std::cos(theta) + Y * std::sin(theta);
  const double v = -X * std::sin(theta) + Y * std::cos(theta);
  if (a.DrawShape == 1 || a.DrawShape == 3) return u * u / (ha * ha) + v * v / (hb * hb) - 1.0;
  return std::max(std::fabs(u) - ha, std::fabs(v) - hb);
}

// Checks the list's form: consecutive rows from the first, the end marker, no
// empty first or last row.
void ExpectWellFormed(const SpanTable& spans) {
  const SpanView view(spans.data());
  if (view.empty()) return;
  for (int i = 0; i < view.count(); ++i) EXPECT_EQ(spans[i].row, view.first_row() + i);
  EXPECT_FALSE(spans[0].Empty());
  EXPECT_FALSE(spans[view.count() - 1].Empty());
  EXPECT_EQ(spans[view.count()].row, morvane::kEndRow);
}

// Every pixel centre of a grid is inside the spans exactly when it is inside
// the shape (points within 1e-9 of the border are not judged).
void ExpectMatchesBruteForce(const ApertureStruct& a, int width, int height) {
  SpanTable spans;
  morvane::GetRegion(a, spans);
  ExpectWellFormed(spans);
  const SpanView view(spans.data());
  int inside = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double o = Outside(a, x, y);
      if (std::fabs(o) < 1e-9) continue;
      inside += o < 0;
      ASSERT_EQ(view.Contains(x, y), o < 0) << "pixel (" << x << ", " << y << ")";
    }
  }
  EXPECT_GT(inside, 0);
}

TEST(PointOnLine, CrossingsOfUnboundedLines) {
  const struct {
    double y, x1, y1, x2, y2;
    int result;
    double x;
  } kCases[] = {
      {5, 3, 0, 3, 10, 1, 3},     // vertical: x1 at every row
      {5, 0, 2, 10, 2, 0, 0},     // horizontal: no crossing
      {5, 0, 0, 10, 10, 1, 5},    // diagonal
      {20, 0, 0, 10, 10, 1, 20},  // beyond the segment: the line is unbounded
      {-4, 0, 0, 4, -2, 1, 8},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.y);
    double x = -999;
    EXPECT_EQ(morvane::PointOnLine(x, c.y, c.x1, c.y1, c.x2, c.y2), c.result);
    if (c.result) {
      EXPECT_DOUBLE_EQ(x, c.x);
    }
  }
}

TEST(GetRegion, ShapesAtAnglesMatchBruteForce) {
  const int kAngles[] = {0, 1, 15, 30, 45, 60, 75, 89, 90, -30, -45, -60, -89, -90};
  const struct {
    int shape;
    double cx, cy, major, minor;
  } kShapes[] = {
      {1, 60.3, 71.7, 25.0, 0.0},   // circle
      {1, 40.0, 40.0, 30.0, 0.0},   // circle centred on a pixel
      {2, 60.5, 50.25, 20.0, 0.0},  // square
      {3, 80.2, 70.9, 60.0, 12.0},  // ellipse
      {3, 50.0, 50.0, 10.0, 40.0},  // taller than wide: rows 30..70
      {3, 70.4, 60.6, 7.0, 3.0},    // small
      {4, 75.3, 64.8, 36.0, 14.0},  // rectangle
      {4, 60.0, 60.0, 8.0, 50.0},   // narrow rectangle
  };
  for (const auto& s : kShapes) {
    for (int angle : kAngles) {
      SCOPED_TRACE(testing::Message() << "shape " << s.shape << " " << s.major << "x" << s.minor << " at " << angle);
      ExpectMatchesBruteForce(Shape(s.shape, s.cx, s.cy, s.major, s.minor, angle), 160, 160);
    }
  }
}

TEST(GetRegion, TallEllipseIsNotCutShort) {
  SpanTable spans;
  morvane::GetRegion(Shape(3, 50, 50, 10, 40), spans);
  const SpanView view(spans.data());
  EXPECT_EQ(view.first_row(), 30);
  EXPECT_EQ(view.last_row(), 70);
}

TEST(GetRegion, CircleOfDiameterTen) {
  SpanTable spans;
  morvane::GetRegion(Shape(1, 20, 20, 10, 99, 45), spans);
  const SpanView view(spans.data());
  ASSERT_EQ(view.first_row(), 15);
  ASSERT_EQ(view.last_row(), 25);
  for (const Span& s : view) EXPECT_EQ(s.first + s.last, 40) << "row " << s.row;
  const Span* middle = view.RowSpan(20);
  EXPECT_EQ(middle->first, 15);
  EXPECT_EQ(middle->last, 25);
}

TEST(GetRegion, UnrotatedRectangleIsItsBoxRoundedInwards) {
  SpanTable spans;
  // x from 15.05 to 25.55, y from 27.0 to 34.2.
  morvane::GetRegion(Shape(4, 20.3, 30.6, 10.5, 7.2), spans);
  const SpanView view(spans.data());
  EXPECT_EQ(view.first_row(), 27);
  EXPECT_EQ(view.last_row(), 34);
  for (const Span& s : view) {
    EXPECT_EQ(s.first, 16);
    EXPECT_EQ(s.last, 25);
  }
}

TEST(GetRegion, ThinShapeKeepsOneEntryPerRow) {
  // A line-thin ellipse: some rows between its ends hold no pixel centre.
  SpanTable spans;
  const ApertureStruct thin = Shape(3, 50.5, 50.5, 60, 0.3, 40);
  morvane::GetRegion(thin, spans);
  ExpectWellFormed(spans);
  const SpanView view(spans.data());
  int empty_rows = 0;
  for (const Span& s : view) empty_rows += s.Empty();
  EXPECT_GT(empty_rows, 0);
  ExpectMatchesBruteForce(thin, 120, 120);
}

TEST(GetRegion, NoShapeOrNothingInside) {
  const struct {
    const char* what;
    ApertureStruct shape;
  } kCases[] = {
      {"no shape", Shape(0, 50, 50, 20, 20)},
      {"unknown shape", Shape(7, 50, 50, 20, 20)},
      {"zero size", Shape(3, 50.5, 50.5, 0, 0)},
      {"above the frame", Shape(1, 50, -30, 20, 20)},
      // Without clipping at 0 these would cover column 0 or row 0.
      {"left of the frame", Shape(1, -20, 50, 10, 10)},
      {"ends between rows -1 and 0", Shape(4, 50, -3, 10, 5)},
      {"not a number", Shape(1, std::nan(""), 50, 10, 10)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    SpanTable spans;
    spans.fill(Span{1, 2, 3});
    morvane::GetRegion(c.shape, spans);
    EXPECT_EQ(spans[0].row, morvane::kEndRow);
  }
}

TEST(GetRegion, ColumnsLeftOfTheFrameStartAtZero) {
  SpanTable spans;
  morvane::GetRegion(Shape(1, 3, 50, 20, 20), spans);
  const SpanView view(spans.data());
  EXPECT_EQ(view.RowSpan(50)->first, 0);
  EXPECT_EQ(view.RowSpan(50)->last, 13);
}

TEST(GetRegion, HugeShapeFillsTheTableAndKeepsItsEndMarker) {
  SpanTable spans;
  morvane::GetRegion(Shape(3, 1000, 1000, 100000, 100000), spans);
  const SpanView view(spans.data());
  EXPECT_EQ(view.first_row(), 0);
  EXPECT_EQ(view.count(), morvane::kMaxFrameRows);
  EXPECT_EQ(spans[morvane::kMaxSpans - 1].row, morvane::kEndRow);
  EXPECT_EQ(view.RowSpan(0)->last, 32767);
}

TEST(ClipSpansToFrame, ClipsToTheFrame) {
  const struct {
    const char* what;
    ApertureStruct shape;
    int first_row, last_row, first_col_of_centre_row, last_col_of_centre_row;
  } kCases[] = {
      {"inside", Shape(1, 50, 40, 20, 0), 30, 50, 40, 60},
      {"half out on the left", Shape(1, 3, 40, 20, 0), 30, 50, 0, 13},
      {"half out on the right", Shape(1, 95, 40, 20, 0), 30, 50, 85, 99},
      {"half out below", Shape(1, 50, 75, 20, 0), 65, 79, 40, 60},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    SpanTable region, yxx;
    morvane::GetRegion(c.shape, region);
    morvane::ClipSpansToFrame(region.data(), 80, 100, yxx.data());
    const SpanView view(yxx.data());
    EXPECT_EQ(view.first_row(), c.first_row);
    EXPECT_EQ(view.last_row(), c.last_row);
    const Span* centre = view.RowSpan(static_cast<int>(c.shape.CenterYLoc));
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->first, c.first_col_of_centre_row);
    EXPECT_EQ(centre->last, c.last_col_of_centre_row);
  }
}

TEST(ClipSpansToFrame, ShapeBelowOrRightOfTheFrame) {
  SpanTable region, yxx;
  morvane::GetRegion(Shape(1, 50, 150, 20, 0), region);
  morvane::ClipSpansToFrame(region.data(), 80, 100, yxx.data());
  EXPECT_EQ(yxx[0].row, morvane::kEndRow);

  morvane::GetRegion(Shape(1, 150, 40, 20, 0), region);
  morvane::ClipSpansToFrame(region.data(), 80, 100, yxx.data());
  const SpanView view(yxx.data());
  EXPECT_FALSE(view.empty());
  for (const Span& s : view) EXPECT_TRUE(s.Empty());
}

TEST(WholeFrameSpans, OneFullRowPerRow) {
  SpanTable yxx;
  morvane::WholeFrameSpans(3, 5, yxx.data());
  const SpanView view(yxx.data());
  ASSERT_EQ(view.count(), 3);
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(yxx[y].row, y);
    EXPECT_EQ(yxx[y].first, 0);
    EXPECT_EQ(yxx[y].last, 4);
  }
  EXPECT_EQ(yxx[3].row, morvane::kEndRow);
}

// A view of a list in a whole table finds the same end as the walk up to the
// marker: lists ending on and about the blocks it looks at, over what an
// earlier, longer list left behind it, and columns at the marker's row value
// before the end.
TEST(SpanView, InATableEndsWhereTheWalkEnds) {
  struct Case {
    const char* what;
    int count;
    bool column_at_end_value;
  };
  const Case cases[] = {
      {"no row", 0, false},
      {"one row", 1, false},
      {"a block less one", 31, false},
      {"a block", 32, false},
      {"a block and one", 33, false},
      {"a frame's rows", 480, false},
      {"columns at the end row's value", 200, true},
      {"every row", morvane::kMaxSpans - 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Left behind by a longer list: rows that carry on from this one's.
    SpanTable table;
    for (int i = 0; i < morvane::kMaxSpans; ++i) table[i] = Span{static_cast<std::int16_t>(7 + i), 0, 10};
    for (int i = 0; i < c.count; ++i) {
      const std::int16_t edge = c.column_at_end_value && i % 5 == 2 ? morvane::kEndRow : std::int16_t{3};
      table[i] = Span{static_cast<std::int16_t>(7 + i), edge, edge};
    }
    table[c.count] = morvane::kEndSpan;
    const SpanView walked(table.data());
    const SpanView in_table(table.data(), morvane::kMaxSpans);
    EXPECT_EQ(walked.count(), c.count);
    EXPECT_EQ(in_table.count(), c.count);
    EXPECT_EQ(in_table.empty(), c.count == 0);
    if (c.count > 0) {
      EXPECT_EQ(in_table.first_row(), 7);
      EXPECT_EQ(in_table.last_row(), 7 + c.count - 1);
    }
  }
}

}  // namespace

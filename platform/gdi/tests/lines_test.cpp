// Lines: end points, the tie rule, dash patterns, ROP2 and wide pens.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/tests/canvas.h"
#include "platform/gdi/wingdi.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Selected;
using Points = std::set<std::pair<int, int>>;

Points Line(int x0, int y0, int x1, int y1) {
  Canvas canvas(16, 16);
  // Declared after the canvas and so destroyed before it: the pen is selected out and deleted
  // while the DC still exists. The other tests rely on the same order.
  Selected pen(canvas.dc(), CreatePen(PS_SOLID, 1, PALETTEINDEX(1)));
  MoveToEx(canvas.dc(), x0, y0, nullptr);
  LineTo(canvas.dc(), x1, y1);
  return canvas.Marked();
}

TEST(Lines, TheEndPointIsLeftOutAndTiesGoAwayFromTheStart) {
  const struct {
    int x0, y0, x1, y1;
    Points expected;
  } kCases[] = {
      {10, 5, 13, 5, {{10, 5}, {11, 5}, {12, 5}}},
      {13, 5, 10, 5, {{13, 5}, {12, 5}, {11, 5}}},  // walked the other way, the other end is missing
      {2, 1, 2, 4, {{2, 1}, {2, 2}, {2, 3}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
      // Exact ties: the ideal line passes halfway between two pixels, and the
      // walk takes the one farther from the start.
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
      {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
      {0, 0, 2, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 3}}},
      {0, 0, 5, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
      {5, 5, 5, 5, {}},  // zero length draws nothing
      {1, 1, 2, 2, {{1, 1}}},
  };
  // On (0, 0) to (4, 2) the ideal y is 0.5 at x = 1 and 1.5 at x = 3, and the walk takes 1 and 2.
  // Walked back from (4, 2) the same ties give 1 at x = 3 and 0 at x = 1, so a line and its
  // reverse can cover different pixels.
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x0 << "," << c.y0 << ")->(" << c.x1 << "," << c.y1 << ")");
    EXPECT_EQ(Line(c.x0, c.y0, c.x1, c.y1), c.expected);
  }
}

TEST(Lines, ConsecutiveSegmentsShareTheirJointPixelOnce) {
  Canvas canvas(8, 8);
  Selected pen(canvas.dc(), CreatePen(PS_SOLID, 1, PALETTEINDEX(1)));
  // XOR makes double drawing visible: a joint pixel written by both segments would go from 0 to 1
  // and back to 0.
  SetROP2(canvas.dc(), R2_XORPEN);
  MoveToEx(canvas.dc(), 0, 0, nullptr);
  LineTo(canvas.dc(), 4, 0);
  LineTo(canvas.dc(), 4, 3);
  LineTo(canvas.dc(), 0, 3);
  POINT at{};
  // The current position moves to the end point even though that pixel is not drawn, which is why
  // the next segment can start there.
  GetCurrentPositionEx(canvas.dc(), &at);
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, 3);
  const std::vector<std::string> expected = {
      "11111...",  // (4, 0) once, as the start of the second segment
      "....1...", "....1...",
      ".1111...",  // the last point (0, 3) is not drawn
      "........", "........", "........", "........",
  };
  EXPECT_EQ(canvas.Picture(0, true), expected);

  canvas.Clear(0);
  const POINT points[] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
  // One Polyline call must cover the same pixels as the separate LineTo calls, again under XOR.
  Polyline(canvas.dc(), points, 4);
  EXPECT_EQ(canvas.Picture(0, true), expected);
}

// One row of a styled horizontal line of `length` pixels from x = 0.
std::string Styled(int style, int length, int bk_mode, int first_segment = 0) {
  Canvas canvas(64, 1);
  // The canvas starts at 9, so the text tells three cases apart: 1 for the pen, 2 for a gap filled
  // with the background colour, and '.' for a pixel not written.
  canvas.Clear(9);
  Selected pen(canvas.dc(), CreatePen(style, 1, PALETTEINDEX(1)));
  SetBkMode(canvas.dc(), bk_mode);
  SetBkColor(canvas.dc(), PALETTEINDEX(2));
  MoveToEx(canvas.dc(), 0, 0, nullptr);
  // A split point tests whether the pattern carries on between two LineTo calls; 0 draws the line
  // in one piece.
  if (first_segment > 0) LineTo(canvas.dc(), first_segment, 0);
  LineTo(canvas.dc(), length, 0);
  // Keeps one character past the line so that the undrawn end point is compared too. For that the
  // length must stay below the canvas width of 64.
  return canvas.Picture(9, true)[0].substr(0, static_cast<std::size_t>(length + 1));
}

TEST(Lines, DashPatternsAreExact) {
  const struct {
    int style;
    const char* name;
    std::string expected;  // 1 drawn, 2 gap in the background colour
  } kCases[] = {
      {PS_DOT, "dot", "111222111222111222111222111222."},
      {PS_DASH, "dash", "111111111111111111222222111111."},
      {PS_DASHDOT, "dash-dot", "111111111222222111222222111111."},
      {PS_DASHDOTDOT, "dash-dot-dot", "111111111222111222111222111111."},
      {PS_SOLID, "solid", "111111111111111111111111111111."},
  };
  // A length of 30 shows one full period and its restart: dash is 18 on and 6 off, dash-dot 9, 6,
  // 3, 6, and dash-dot-dot 9 followed by five runs of 3, each 24 pixels in all. Dot repeats every
  // 6.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Styled(c.style, 30, OPAQUE), c.expected);
    // In TRANSPARENT mode the gaps are left unwritten, so the same pattern is expected with
    // untouched pixels in place of the background index.
    std::string transparent = c.expected;
    for (char& ch : transparent) {
      if (ch == '2') ch = '.';
    }
    EXPECT_EQ(Styled(c.style, 30, TRANSPARENT), transparent);
  }
}

TEST(Lines, TheDashPatternRunsOnAcrossLineToAndRestartsAtMoveTo) {
  // Two segments of 4 and 8 pixels draw as one 12-pixel dotted line.
  EXPECT_EQ(Styled(PS_DOT, 12, OPAQUE, 4), "111222111222.");

  Canvas canvas(16, 2);
  Selected pen(canvas.dc(), CreatePen(PS_DOT, 1, PALETTEINDEX(1)));
  SetBkMode(canvas.dc(), TRANSPARENT);
  MoveToEx(canvas.dc(), 0, 0, nullptr);
  LineTo(canvas.dc(), 4, 0);
  MoveToEx(canvas.dc(), 0, 1, nullptr);
  LineTo(canvas.dc(), 4, 1);
  // Both rows must begin with a fresh dot. Had the pattern run on over MoveToEx, the second row
  // would start at position 4 of the period and read "..11.".
  EXPECT_EQ(canvas.Picture(0, true)[0].substr(0, 5), "111..");
  EXPECT_EQ(canvas.Picture(0, true)[1].substr(0, 5), "111..");
}

TEST(Lines, WidePensAreSolid) {
  Canvas canvas(20, 12);
  // A dashed style combined with a width of 3 must show no gaps.
  Selected pen(canvas.dc(), CreatePen(PS_DASH, 3, PALETTEINDEX(1)));
  MoveToEx(canvas.dc(), 2, 5, nullptr);
  LineTo(canvas.dc(), 17, 5);
  // Solid over its whole length, three rows thick, round at both ends.
  for (int x = 2; x <= 17; ++x) {
    for (int y = 4; y <= 6; ++y) EXPECT_EQ(canvas.At(x, y), 1u) << x << "," << y;
  }
  // Rows 3 and 7 stay empty at mid-length, which pins the thickness to exactly rows 4 to 6. The
  // extent of the round ends is left unchecked.
  EXPECT_EQ(canvas.At(10, 3), 0u);
  EXPECT_EQ(canvas.At(10, 7), 0u);
}

TEST(Lines, APenOfWidthWCoversWRowsOrColumns) {
  for (int width : {2, 3, 4, 8}) {
    SCOPED_TRACE(width);
    Canvas canvas(40, 40);
    Selected pen(canvas.dc(), CreatePen(PS_SOLID, width, PALETTEINDEX(1)));
    MoveToEx(canvas.dc(), 10, 20, nullptr);
    LineTo(canvas.dc(), 30, 20);
    MoveToEx(canvas.dc(), 5, 5, nullptr);
    LineTo(canvas.dc(), 5, 15);
    // Counts the covered pixels across the middle of each line, away from the ends: column 20
    // crosses only the horizontal line and row 10 only the vertical one. Counting leaves open
    // which side an even width leans to.
    int rows = 0, columns = 0;
    for (int y = 0; y < 40; ++y) rows += canvas.At(20, y) == 1 ? 1 : 0;
    for (int x = 0; x < 40; ++x) columns += canvas.At(x, 10) == 1 ? 1 : 0;
    EXPECT_EQ(rows, width);
    EXPECT_EQ(columns, width);
  }
}

TEST(Lines, Rop2ActsOnPaletteIndices) {
  using Op = std::function<unsigned(unsigned, unsigned)>;
  // The modes as Win32 defines them, pen P and destination D.
  const struct {
    int mode;
    Op op;
  } kCases[] = {
      {R2_BLACK, [](unsigned, unsigned) { return 0u; }},
      {R2_NOTMERGEPEN, [](unsigned p, unsigned d) { return ~(p | d); }},
      {R2_MASKNOTPEN, [](unsigned p, unsigned d) { return ~p & d; }},
      {R2_NOTCOPYPEN, [](unsigned p, unsigned) { return ~p; }},
      {R2_MASKPENNOT, [](unsigned p, unsigned d) { return p & ~d; }},
      {R2_NOT, [](unsigned, unsigned d) { return ~d; }},
      {R2_XORPEN, [](unsigned p, unsigned d) { return p ^ d; }},
      {R2_NOTMASKPEN, [](unsigned p, unsigned d) { return ~(p & d); }},
      {R2_MASKPEN, [](unsigned p, unsigned d) { return p & d; }},
      {R2_NOTXORPEN, [](unsigned p, unsigned d) { return ~(p ^ d); }},
      {R2_NOP, [](unsigned, unsigned d) { return d; }},
      {R2_MERGENOTPEN, [](unsigned p, unsigned d) { return ~p | d; }},
      {R2_COPYPEN, [](unsigned p, unsigned) { return p; }},
      {R2_MERGEPENNOT, [](unsigned p, unsigned d) { return p | ~d; }},
      {R2_MERGEPEN, [](unsigned p, unsigned d) { return p | d; }},
      {R2_WHITE, [](unsigned, unsigned) { return ~0u; }},
  };
  const unsigned pen_index = 0x5A, dest_index = 0x36;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mode);
    Canvas indexed(4, 1);
    indexed.Clear(dest_index);
    Selected pen(indexed.dc(), CreatePen(PS_SOLID, 1, PALETTEINDEX(pen_index)));
    // SetROP2 returns the previous mode, so this also checks that a new DC starts in R2_COPYPEN.
    EXPECT_EQ(SetROP2(indexed.dc(), c.mode), R2_COPYPEN);
    MoveToEx(indexed.dc(), 0, 0, nullptr);
    LineTo(indexed.dc(), 2, 0);
    // The operations work on full unsigned values, so the complements set high bits that have to
    // be masked off. R2_MASKNOTPEN, for example, gives 0xA5 & 0x36 = 0x24.
    EXPECT_EQ(indexed.At(1, 0), c.op(pen_index, dest_index) & 0xFF);
    // Pixel 2 is the end point and must keep its old value in every mode, including those that
    // ignore the destination.
    EXPECT_EQ(indexed.At(2, 0), dest_index);

    // On 32 bits the same mode acts on the colour bits and leaves the top byte 0.
    Canvas true_colour(4, 1, Canvas::Format::k32);
    true_colour.Clear(0x00123456);
    // RGB() keeps red in the lowest byte while the surface stores 0x00RRGGBB, so this pen takes
    // part in the operation as 0xABCDEF.
    Selected pen32(true_colour.dc(), CreatePen(PS_SOLID, 1, RGB(0xAB, 0xCD, 0xEF)));
    SetROP2(true_colour.dc(), c.mode);
    MoveToEx(true_colour.dc(), 0, 0, nullptr);
    LineTo(true_colour.dc(), 2, 0);
    EXPECT_EQ(true_colour.At(1, 0), c.op(0xABCDEF, 0x123456) & 0xFFFFFF);
  }
}

TEST(Lines, AnRgbPenOnAnEightBitSurfaceTakesTheNearestIndex) {
  Canvas canvas(4, 1);  // grey ramp: entry i is (i, i, i)
  Selected pen(canvas.dc(), CreatePen(PS_SOLID, 1, RGB(100, 110, 120)));
  MoveToEx(canvas.dc(), 0, 0, nullptr);
  LineTo(canvas.dc(), 2, 0);
  // Grey 110 has a squared distance of 100 + 0 + 100 = 200, while 109 and 111 both have 203.
  EXPECT_EQ(canvas.At(0, 0), 110u);
}

TEST(Lines, ClippingCutsPixelsButNotTheWalk) {
  Canvas canvas(12, 12);
  Selected pen(canvas.dc(), CreatePen(PS_SOLID, 1, PALETTEINDEX(1)));
  IntersectClipRect(canvas.dc(), 3, 0, 12, 12);
  MoveToEx(canvas.dc(), 0, 0, nullptr);
  LineTo(canvas.dc(), 10, 5);
  Points inside;
  // The expected pixels come from the same line drawn unclipped and then filtered. A walk
  // restarted at the clip edge could settle the ties at odd x differently and would fail here.
  for (const auto& p : Line(0, 0, 10, 5)) {
    if (p.first >= 3) inside.insert(p);
  }
  EXPECT_EQ(canvas.Marked(), inside);

  // Far outside the surface, in every direction: nothing written, nothing broken.
  MoveToEx(canvas.dc(), -1000, -1000, nullptr);
  // Over the surface's columns this line is still far above row 0, and the next one passes far
  // beyond the lower right corner.
  LineTo(canvas.dc(), 1000, -5);
  LineTo(canvas.dc(), 5, 1000);
  EXPECT_EQ(canvas.At(11, 11), 0u);
}

TEST(Lines, ALineFarLongerThanTheSurfaceDrawsTheSamePixels) {
  // Only the part over the surface is walked; it must match, pixel for pixel
  // and dash for dash, the same line drawn whole on a surface wide enough.
  const struct {
    int x0, y0, x1, y1;
  } kLines[] = {{0, 3, 2000, 27}, {2000, 5, 0, 21}, {1013, -400, 1031, 600}, {0, 0, 2000, 1}};
  for (int style : {PS_SOLID, PS_DASHDOT}) {
    for (const auto& l : kLines) {
      SCOPED_TRACE(testing::Message() << style << ": " << l.x0 << "," << l.y0 << " -> " << l.x1 << "," << l.y1);
      // Wide enough to hold column 2000, so the reference is drawn without being cut at the sides.
      Canvas whole(2001, 30);
      Selected whole_pen(whole.dc(), CreatePen(style, 1, PALETTEINDEX(1)));
      SetBkColor(whole.dc(), PALETTEINDEX(2));
      MoveToEx(whole.dc(), l.x0, l.y0, nullptr);
      LineTo(whole.dc(), l.x1, l.y1);
      Canvas window(40, 30);
      Selected window_pen(window.dc(), CreatePen(style, 1, PALETTEINDEX(1)));
      SetBkColor(window.dc(), PALETTEINDEX(2));
      // Shifting the line left by 1000 places columns 1000 to 1039 of the wide canvas over the
      // window. The first line gets there after 1000 steps, which is 16 into the 24-pixel dash-dot
      // period, so a pattern counted from the window's edge would not match.
      MoveToEx(window.dc(), l.x0 - 1000, l.y0, nullptr);
      LineTo(window.dc(), l.x1 - 1000, l.y1);
      for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) ASSERT_EQ(window.At(x, y), whole.At(x + 1000, y)) << x << "," << y;
      }
    }
  }
  // A line of a billion pixels returns at once.
  Canvas canvas(8, 8);
  Selected pen(canvas.dc(), CreatePen(PS_DOT, 1, PALETTEINDEX(1)));
  // The horizontal distance is 2000000000, which still fits a signed 32-bit integer.
  MoveToEx(canvas.dc(), -1000000000, 4, nullptr);
  LineTo(canvas.dc(), 1000000000, 4);
  // Column 3 is step 1000000003, which is 1 into the 6-pixel dot period and therefore a pen pixel.
  EXPECT_NE(canvas.At(3, 4), 0u);
}

TEST(Lines, TheNullPenDrawsNothingButMoves) {
  Canvas canvas(8, 8);
  // A stock pen needs no deleting, so it is selected directly and not wrapped in Selected.
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  MoveToEx(canvas.dc(), 0, 0, nullptr);
  EXPECT_TRUE(LineTo(canvas.dc(), 7, 7));
  EXPECT_TRUE(canvas.Marked().empty());
  POINT at{};
  GetCurrentPositionEx(canvas.dc(), &at);
  EXPECT_EQ(at.x, 7);
}

}  // namespace

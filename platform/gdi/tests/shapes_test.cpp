// Rectangles, ellipses, polygons, brush fills and single pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/tests/canvas.h"
#include "platform/gdi/wingdi.h"

namespace {

using gdi_test::Canvas;
using gdi_test::Selected;
using Points = std::set<std::pair<int, int>>;

// Draws shapes on small canvases and compares the result pixel by pixel, either with a text
// picture, where a dot is the background and a digit the palette index, or with a set of
// coordinates worked out separately. Pens mostly use index 1 and brushes index 2, so outline and
// fill can be told apart. The later tests cover brush fills that ignore the mix mode, coordinates
// far off the surface, and the values SetPixel and GetPixel return.
TEST(Shapes, RectangleOutlinesTheBoxAndFillsInside) {
  Canvas canvas(8, 6);
  Selected pen(canvas.dc(), CreatePen(PS_SOLID, 1, PALETTEINDEX(1)));
  Selected brush(canvas.dc(), CreateSolidBrush(PALETTEINDEX(2)));
  // Right and bottom are exclusive: the box covers columns 1 to 5 and rows 1 to 4, with the
  // outline inside it.
  Rectangle(canvas.dc(), 1, 1, 6, 5);
  const std::vector<std::string> expected = {
      "........", ".11111..", ".12221..", ".12221..", ".11111..", "........",
  };
  EXPECT_EQ(canvas.Picture(0, true), expected);
}

TEST(Shapes, RectangleWithTheNullPenFillsOneLessEachWay) {
  Canvas canvas(8, 6);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  Selected brush(canvas.dc(), CreateSolidBrush(PALETTEINDEX(2)));
  // Sorted, the corners are (1, 1)-(5, 4). Without a pen the last column and row are dropped too,
  // which leaves columns 1 to 3 and rows 1 to 2.
  Rectangle(canvas.dc(), 5, 4, 1, 1);  // corners in either order
  const std::vector<std::string> expected = {
      "........", ".222....", ".222....", "........", "........", "........",
  };
  EXPECT_EQ(canvas.Picture(0, true), expected);
}

TEST(Shapes, RectangleWithAStyledPenDashesItsOutline) {
  Canvas canvas(12, 6);
  Selected pen(canvas.dc(), CreatePen(PS_DOT, 1, PALETTEINDEX(1)));
  SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  // In opaque mode the gaps between the dashes would be painted in the background colour.
  SetBkMode(canvas.dc(), TRANSPARENT);
  Rectangle(canvas.dc(), 0, 0, 10, 4);
  // The dash is 3 on, 3 off, and the outline is 24 pixels long. Steps 9 to 11 fall in a gap at (9,
  // 0) to (9, 2); step 12 starts a dash at (9, 3) that runs left to column 7.
  const std::vector<std::string> expected = {
      "111...111...",  // the pattern starts at the top-left corner and runs clockwise:
      "............",  // down the right side in a gap,
      "............",
      ".111...111..",  // back along the bottom, up the left side in a gap

      "............", "............",
  };
  EXPECT_EQ(canvas.Picture(0, true), expected);
}

TEST(Shapes, RectangleFillPassesThroughRop2) {
  Canvas canvas(6, 6);
  canvas.Clear(0x0F);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  Selected brush(canvas.dc(), CreateSolidBrush(PALETTEINDEX(0x33)));
  SetROP2(canvas.dc(), R2_XORPEN);
  Rectangle(canvas.dc(), 0, 0, 4, 4);
  // 0x0F ^ 0x33 is 0x3C, so neither a plain copy nor an untouched pixel would pass.
  EXPECT_EQ(canvas.At(1, 1), 0x0Fu ^ 0x33u);
  // With the null pen the fill ends at column and row 2, so (3, 3) keeps the background.
  EXPECT_EQ(canvas.At(3, 3), 0x0Fu);
}

// Pixels whose centres lie in the ellipse inscribed in [l, r) x [t, b).
Points EllipseArea(double l, double t, double r, double b) {
  Points area;
  const double cx = (l + r) / 2, cy = (t + b) / 2, a = (r - l) / 2, c = (b - t) / 2;
  for (int y = static_cast<int>(t) - 2; y < b + 2; ++y) {
    for (int x = static_cast<int>(l) - 2; x < r + 2; ++x) {
      // Scales the pixel centre so that the ellipse becomes the unit circle. For the box (0,
      // 0)-(2, 2), pixel (0, 0) gives u = v = -0.5 and a sum of 0.5, so it is inside.
      const double u = (x + 0.5 - cx) / a, v = (y + 0.5 - cy) / c;
      if (u * u + v * v <= 1.0) area.emplace(x, y);
    }
  }
  return area;
}

TEST(Shapes, EllipseOutlineAndFillCoverTheInscribedEllipseExactly) {
  // Mixes odd and even sizes, a narrow box, the 2 x 2 box and one two rows high, where rounding
  // differs most.
  const RECT kBoxes[] = {{2, 3, 21, 14}, {1, 1, 9, 9}, {4, 2, 7, 19}, {0, 0, 2, 2}, {3, 3, 30, 5}};
  for (const RECT& box : kBoxes) {
    SCOPED_TRACE(testing::Message() << box.left << "," << box.top << "," << box.right << "," << box.bottom);
    Canvas canvas(32, 24);
    Selected pen(canvas.dc(), CreatePen(PS_SOLID, 1, PALETTEINDEX(1)));
    Selected brush(canvas.dc(), CreateSolidBrush(PALETTEINDEX(2)));
    Ellipse(canvas.dc(), box.left, box.top, box.right, box.bottom);
    const Points area = EllipseArea(box.left, box.top, box.right, box.bottom);
    EXPECT_EQ(canvas.Marked(), area);
    for (const auto& [x, y] : area) {
      // A pixel belongs to the outline when one of its four direct neighbours is outside the area,
      // so the one-pixel pen stays within the ellipse.
      const bool edge =
          !area.count({x - 1, y}) || !area.count({x + 1, y}) || !area.count({x, y - 1}) || !area.count({x, y + 1});
      EXPECT_EQ(canvas.At(x, y), edge ? 1u : 2u) << x << "," << y;
    }
    // Very flat ellipses need not reach their box. In (3, 3)-(30, 5) both rows lie half a
    // semi-axis from the centre, so the covered columns are 5 to 27 and not 3 to 29.
    if (box.right - box.left < 3 || box.bottom - box.top < 3) continue;
    // It touches all four sides of its box.
    EXPECT_EQ(canvas.Box().left, box.left);
    EXPECT_EQ(canvas.Box().top, box.top);
    EXPECT_EQ(canvas.Box().right, box.right);
    EXPECT_EQ(canvas.Box().bottom, box.bottom);
  }
}

TEST(Shapes, EllipseWithAWidePenDrawsARingAroundTheFill) {
  // The missing-frame sign: a white pen of width 8 and a black brush.
  Canvas canvas(60, 60);
  Selected pen(canvas.dc(), CreatePen(PS_SOLID, 8, PALETTEINDEX(1)));
  Selected brush(canvas.dc(), CreateSolidBrush(PALETTEINDEX(2)));
  Ellipse(canvas.dc(), 10, 10, 50, 50);
  // Across the middle row: 8 pen pixels at each side around the one-pixel
  // outline (x = 10 and 49), the fill between, nothing outside.
  const std::string row = canvas.Picture(0, true)[30];
  // The left band is columns 7 to 14 and the right one 45 to 52. With an even width the extra
  // pixel goes inwards on both sides: 3 outside the outline pixel, 4 inside.
  EXPECT_EQ(row, std::string(7, '.') + std::string(8, '1') + std::string(30, '2') + std::string(8, '1') +
                     std::string(7, '.'));
  // Symmetric in both directions.
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 60; ++x) {
      // The box (10, 10)-(50, 50) is centred on the canvas, so column x mirrors to 59 - x; outline
      // column 10 maps to 49.
      EXPECT_EQ(canvas.At(x, y), canvas.At(59 - x, y));
      EXPECT_EQ(canvas.At(x, y), canvas.At(x, 59 - y));
    }
  }
}

TEST(Shapes, PolygonFillsPixelCentresInsideByTheEvenOddRule) {
  Canvas canvas(10, 8);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  Selected brush(canvas.dc(), CreateSolidBrush(PALETTEINDEX(2)));
  const POINT square[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
  // Unlike Rectangle, Polygon loses no row or column with the null pen: the centres 1.5 to 4.5 are
  // inside, which makes 4 x 4 pixels.
  Polygon(canvas.dc(), square, 4);
  Points expected;
  for (int y = 1; y < 5; ++y) {
    for (int x = 1; x < 5; ++x) expected.emplace(x, y);
  }
  EXPECT_EQ(canvas.Marked(), expected);

  // A self-crossing star: the centre is crossed twice and stays empty.
  Canvas star(40, 40);
  SelectObject(star.dc(), GetStockObject(NULL_PEN));
  Selected star_brush(star.dc(), CreateSolidBrush(PALETTEINDEX(2)));
  // The vertices skip to every second point of a pentagon, which makes the edges cross.
  const POINT points[] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
  Polygon(star.dc(), points, 5);
  // On this row the edges cross at about x = 10.6, 14.0, 26.0 and 29.4. Two lie left of the centre
  // 20.5, an even number, so the pixel is outside.
  EXPECT_EQ(star.At(20, 20), 0u);
  // In the top arm the crossings are about 17.9 and 22.1, so one lies to the left and the pixel is
  // inside.
  EXPECT_EQ(star.At(20, 8), 2u);
}

TEST(Shapes, PolygonOutlineClosesThroughEveryVertex) {
  Canvas canvas(8, 8);
  Selected pen(canvas.dc(), CreatePen(PS_SOLID, 1, PALETTEINDEX(1)));
  SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  const POINT triangle[] = {{1, 1}, {6, 1}, {1, 6}};
  Polygon(canvas.dc(), triangle, 3);
  for (const POINT& p : triangle) EXPECT_EQ(canvas.At(p.x, p.y), 1u);
  // The edge from (6, 1) to (1, 6) holds the pixels with x + y = 7.
  EXPECT_EQ(canvas.At(3, 4), 1u);  // on the diagonal edge
  EXPECT_EQ(canvas.At(2, 2), 0u);
}

TEST(Shapes, FillRectAndFrameRectCopyTheBrushWhateverTheMixMode) {
  Canvas canvas(8, 6);
  canvas.Clear(0x0F);
  // If the mix mode were applied, index 2 over 0x0F would give 0x0D instead of 2.
  SetROP2(canvas.dc(), R2_XORPEN);
  HBRUSH brush = CreateSolidBrush(PALETTEINDEX(2));
  const RECT fill{1, 1, 4, 3};
  EXPECT_EQ(FillRect(canvas.dc(), &fill, brush), 1);
  // The frame is one pixel thick and lies inside the rectangle: columns 4 to 7 and rows 1 to 4,
  // directly beside the fill.
  const RECT frame{4, 1, 8, 5};
  FrameRect(canvas.dc(), &frame, brush);
  const std::vector<std::string> expected = {
      "........", ".2222222", ".2222..2", "....2..2", "....2222", "........",
  };
  EXPECT_EQ(canvas.Picture(0x0F, true), expected);
  DeleteObject(brush);
}

TEST(Shapes, SystemColourBrushesAndRegionsFill) {
  Canvas canvas(6, 4, Canvas::Format::k32);
  const RECT all{0, 0, 6, 4};
  const int kColorWindow = 5;
  // FillRect takes a system colour index plus one in place of a brush handle; the offset keeps
  // index 0 distinct from a null handle.
  FillRect(canvas.dc(), &all, reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(kColorWindow + 1)));
  EXPECT_EQ(canvas.At(0, 0), 0x00FFFFFFu);
  // 60 stands for index 59, which is no system colour, so the call fails with 0 and paints
  // nothing.
  EXPECT_EQ(FillRect(canvas.dc(), &all, reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(60))), 0);

  HRGN region = CreateRectRgn(2, 1, 4, 3);
  FillRgn(canvas.dc(), region, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(canvas.Marked(0x00FFFFFF), (Points{{2, 1}, {3, 1}, {2, 2}, {3, 2}}));
  DeleteObject(region);
}

TEST(Shapes, ShapesFarLargerThanTheSurfaceAreCutToIt) {
  Canvas canvas(16, 16);
  Selected pen(canvas.dc(), CreatePen(PS_SOLID, 5, PALETTEINDEX(1)));
  Selected brush(canvas.dc(), CreateSolidBrush(PALETTEINDEX(2)));
  // Squares of this value reach 10^16, far beyond 32 bits, so shape arithmetic has to be done in a
  // wider type or after cutting.
  const int big = 100000000;
  Ellipse(canvas.dc(), -big, -big, big, big);
  EXPECT_TRUE(canvas.Marked(2).empty());  // all brush
  Rectangle(canvas.dc(), -big, 5, big, big);
  // Row 5 is the top edge; the left, right and bottom edges are far off the surface.
  EXPECT_EQ(canvas.At(8, 5), 1u);
  const POINT triangle[] = {{-big, -big}, {big, -big}, {0, big}};
  Polygon(canvas.dc(), triangle, 3);
  EXPECT_EQ(canvas.At(8, 15), 2u);
  MoveToEx(canvas.dc(), 8, -big, nullptr);
  LineTo(canvas.dc(), 8, 5);  // wide pens only visit the rows on the surface
  // The surface was index 2 here before the line, so the 1 must come from its visible part.
  EXPECT_EQ(canvas.At(8, 0), 1u);
}

TEST(Shapes, SetPixelWritesTheNearestIndexAndGetPixelReadsItsColour) {
  Canvas canvas(4, 4);
  // The canvas table is grey. The squared distance to (10, 20, 30) is smallest at the mean, 20,
  // and SetPixel returns that stored colour, not the one asked for.
  EXPECT_EQ(SetPixel(canvas.dc(), 1, 1, RGB(10, 20, 30)), RGB(20, 20, 20));
  EXPECT_EQ(canvas.At(1, 1), 20u);
  EXPECT_EQ(GetPixel(canvas.dc(), 1, 1), RGB(20, 20, 20));
  EXPECT_EQ(SetPixel(canvas.dc(), 2, 2, PALETTEINDEX(77)), RGB(77, 77, 77));
  EXPECT_EQ(SetPixel(canvas.dc(), 4, 0, RGB(1, 1, 1)), CLR_INVALID);
  EXPECT_EQ(GetPixel(canvas.dc(), -1, 0), CLR_INVALID);
  IntersectClipRect(canvas.dc(), 0, 0, 2, 2);
  EXPECT_EQ(SetPixel(canvas.dc(), 3, 3, RGB(1, 1, 1)), CLR_INVALID);
  // (2, 2) was written above, but reading is subject to the clip as well.
  EXPECT_EQ(GetPixel(canvas.dc(), 2, 2), CLR_INVALID);
}

}  // namespace

// Regions, the clip region and surface DCs with an origin.
#include <gtest/gtest.h>

#include "platform/gdi/surface8.h"
#include "platform/gdi/tests/canvas.h"
#include "platform/gdi/wingdi.h"

namespace {

using gdi_test::Canvas;

// Tests region algebra, clipping and surface DCs by filling and counting the pixels that change.
// Filled turns a region into a pixel count by painting it on a 20 x 20 canvas, so a region must
// lie inside that area to be counted whole. The clip tests paint far more than the clip allows and
// check what was let through. The last test repeats this on a DC whose origin and visible area are
// offset within a larger surface, where DC and surface coordinates differ.
int Filled(HRGN region) {
  Canvas canvas(20, 20);
  FillRgn(canvas.dc(), region, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  return static_cast<int>(canvas.Marked().size());
}

TEST(Regions, CombineGivesTheSetOperations) {
  // Two 4 x 4 squares overlapping in 2 x 2.
  const struct {
    // Pixel counts follow from 16 + 16 with 4 shared: OR is 32 - 4 = 28, XOR is 32 - 8 = 24, DIFF
    // is 16 - 4 = 12, and COPY takes the first square alone.
    int mode;
    int pixels;
    int kind;
  } kCases[] = {
      {RGN_AND, 4, SIMPLEREGION},    {RGN_OR, 28, COMPLEXREGION},  {RGN_XOR, 24, COMPLEXREGION},
      {RGN_DIFF, 12, COMPLEXREGION}, {RGN_COPY, 16, SIMPLEREGION},
  };
  HRGN a = CreateRectRgn(2, 2, 6, 6);
  HRGN b = CreateRectRgn(4, 4, 8, 8);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mode);
    // CombineRgn replaces the contents of an existing region, so the destination must be created
    // first, even if empty.
    HRGN result = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(result, a, b, c.mode), c.kind);
    EXPECT_EQ(Filled(result), c.pixels);
    DeleteObject(result);
  }
  HRGN apart = CreateRectRgn(10, 10, 12, 12);
  HRGN result = CreateRectRgn(0, 0, 0, 0);
  // The squares share no pixel, so the intersection is reported as NULLREGION, which is a valid
  // result and not an error.
  EXPECT_EQ(CombineRgn(result, a, apart, RGN_AND), NULLREGION);
  RECT box{};
  EXPECT_EQ(CombineRgn(result, a, apart, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(GetRgnBox(result, &box), COMPLEXREGION);
  // The bounding box spans both parts and the gap between them, from 2 to 12.
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.bottom, 12);
  for (HRGN r : {a, b, apart, result}) DeleteObject(r);
}

TEST(Regions, TheClipRegionIsACopyAndLimitsEveryPrimitive) {
  Canvas canvas(10, 10);
  HRGN region = CreateRectRgn(2, 2, 5, 5);
  EXPECT_EQ(SelectClipRgn(canvas.dc(), region), SIMPLEREGION);
  // Subtracting the region from itself empties it. If the DC shared the handle's data, the fill
  // below would paint nothing instead of 3 x 3 pixels.
  CombineRgn(region, region, region, RGN_DIFF);  // later changes do not reach the clip
  DeleteObject(region);
  const RECT all{0, 0, 10, 10};
  FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(canvas.Box().left, 2);
  EXPECT_EQ(canvas.Box().right, 5);
  EXPECT_EQ(canvas.Marked(0).size(), 9u);
  RECT box{};
  EXPECT_EQ(GetClipBox(canvas.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 5);

  // A null region removes the clip, so the clip box is the full 10 x 10 surface again.
  EXPECT_EQ(SelectClipRgn(canvas.dc(), nullptr), SIMPLEREGION);
  GetClipBox(canvas.dc(), &box);
  EXPECT_EQ(box.right, 10);
}

TEST(Regions, IntersectAndExcludeNarrowTheClip) {
  Canvas canvas(10, 10);
  EXPECT_EQ(IntersectClipRect(canvas.dc(), 1, 1, 9, 9), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(canvas.dc(), 3, 3, 6, 6), COMPLEXREGION);
  const RECT all{0, 0, 10, 10};
  FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // The clip is 8 x 8 with a 3 x 3 hole, which also makes it complex rather than simple.
  EXPECT_EQ(canvas.Marked().size(), 64u - 9u);
  EXPECT_EQ(canvas.At(4, 4), 0u);
  // This rectangle is exactly the hole, so nothing is left to draw on.
  EXPECT_EQ(IntersectClipRect(canvas.dc(), 3, 3, 6, 6), NULLREGION);
}

TEST(Regions, ASurfaceDcDrawsAtItsOriginWithinItsVisibleArea) {
  // What a window DC is: a client area at (10, 5) of a larger backing surface,
  // of which only (10, 5)-(20, 12) shows.
  auto surface = gdi::Surface8::Create(32, 16, gdi::RowOrder::kTopDown);
  const RGBQUAD white{255, 255, 255, 0};
  // Gives white an exact match at a nonzero index, because the loop below tells painted pixels by
  // their being nonzero.
  surface->SetColours(255, 1, &white);
  gdi::SurfaceTarget target{surface, POINT{10, 5}, RECT{10, 5, 20, 12}};
  HDC dc = gdi::CreateSurfaceDC(target);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(gdi::SurfaceOfDC(dc), surface);
  SetPixel(dc, 0, 0, PALETTEINDEX(3));
  EXPECT_EQ(surface->PixelAt(10, 5), 3u);
  // In surface coordinates this is (-90, -95)-(110, 105), which covers the whole surface, so the
  // visible area alone limits the fill.
  const RECT huge{-100, -100, 100, 100};
  FillRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  int touched = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool inside = x >= 10 && x < 20 && y >= 5 && y < 12;
      EXPECT_EQ(surface->PixelAt(x, y) != 0, inside) << x << "," << y;
      touched += inside ? 1 : 0;
    }
  }
  // 10 columns by 7 rows, which proves that the loop really met the visible area.
  EXPECT_EQ(touched, 70);
  RECT box{};
  GetClipBox(dc, &box);
  // The visible area minus the origin: (10 - 10, 5 - 5)-(20 - 10, 12 - 5).
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 7);
  // Clip regions are in the DC's own coordinates.
  IntersectClipRect(dc, 2, 2, 4, 4);
  // DC (2, 2) plus the origin (10, 5) is surface (12, 7).
  SetPixel(dc, 2, 2, PALETTEINDEX(9));
  EXPECT_EQ(surface->PixelAt(12, 7), 9u);
  // (5, 5) is in the visible area but outside the 2 x 2 clip, so the pixel is refused.
  EXPECT_EQ(SetPixel(dc, 5, 5, PALETTEINDEX(9)), CLR_INVALID);
  DeleteDC(dc);
}

}  // namespace

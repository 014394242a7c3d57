// The 2-D beam view: the frame bitmap through the display table, cursor and
// zoom on new frames, the coordinate maps, the overlays as they land in the
// panel's 8-bit bitmap, and the mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

#include "components/display/beam2d/beam2d.h"

// RECT is a global type, so this operator and PrintTo must be global as well: the test library
// finds them through the argument's namespace.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace components::display {
namespace {

constexpr std::uint8_t kRed = 200, kWhite = 201, kBlack = 202, kApertureGreen = 143;

// Grey ramp with a few pure colours the overlays can be told apart by.
HPALETTE TestPalette() {
  // LOGPALETTE brings the first entry with it, so 255 more make up the 256.
  std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* p = reinterpret_cast<LOGPALETTE*>(block.data());
  p->palVersion = 0x300;
  p->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    // The ramp stops at 149 and the rest stays dark, so no ramp entry comes near pure white, red
    // or green. A nearest-colour lookup for one of these has a single answer.
    const auto g = static_cast<BYTE>(i < 150 ? i : 60);
    p->palPalEntry[i] = PALETTEENTRY{g, g, static_cast<BYTE>(g / 2), PC_NOCOLLAPSE};
  }
  p->palPalEntry[kRed] = PALETTEENTRY{255, 0, 0, PC_NOCOLLAPSE};
  p->palPalEntry[kWhite] = PALETTEENTRY{255, 255, 255, PC_NOCOLLAPSE};
  p->palPalEntry[kBlack] = PALETTEENTRY{0, 0, 0, PC_NOCOLLAPSE};
  p->palPalEntry[kApertureGreen] = PALETTEENTRY{0, 255, 0, PC_NOCOLLAPSE};
  return CreatePalette(p);
}

// Rows come before columns here. One grey level is 128 in a pixel, so tests write values such as
// 30 * 128 for level 30.
std::unique_ptr<TVCLFrame<int>> Frame(int rows, int cols, int value = 0) {
  auto frame = std::make_unique<TVCLFrame<int>>(rows, cols);
  frame->GetHeader()->Flags = kFlagComplete;
  frame->GetHeader()->PixelBits = 8;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) frame->GetRow(y)[x] = value;
  return frame;
}

class View2D : public ::testing::Test {
 protected:
  // The palette is made twice because the panel bitmap owns the one it is given, while palette_
  // remains with the fixture, whose destructor deletes it.
  View2D() {
    panel_.SetPixelFormat(vcl::pf8bit);
    panel_.SetPalette(TestPalette());
    panel_.SetSize(640, 480);
    palette_ = TestPalette();
    view_.FBitmap = &panel_;
    view_.SetCanvas(&panel_.Canvas());
    view_.SetPalette(palette_);
    view_.FActive = true;
    view_.FApertureColor = 0x00FF00;
  }
  ~View2D() override {
    view_.SetCanvas(nullptr);
    DeleteObject(palette_);
  }
  // Gives the raw palette index in the panel, not a colour, so tests compare it with table entries
  // directly.
  std::uint8_t At(int x, int y) { return panel_.ScanLine(y)[x]; }

  vcl::TBitmap panel_;
  HPALETTE palette_ = nullptr;
  // Declared after panel_ and so destroyed before it, as the view holds a pointer to the panel.
  TBeam2D view_{nullptr};
};

TEST_F(View2D, PixelsGoThroughTheDisplayTableIntoTheFrameBitmap) {
  auto frame = Frame(4, 6);
  // Three points of the table: level 100 gives 11 + 100 / 2 = 61, level 255 the saturated entry
  // 139, and -128, shifted to -1, the entry 10 for values below zero.
  frame->GetRow(0)[0] = 100 * 128;
  frame->GetRow(1)[2] = 255 * 128;
  frame->GetRow(3)[5] = -128;
  // The point outside the frame comes first in the list, so the test also shows that skipping it
  // does not end the walk.
  PixPoint mark{nullptr, 4, 2}, outside{&mark, 60, 2};
  view_.SetFrame(frame.get());
  view_.SetPixPointList(&outside);
  view_.SetShowPixPoint(true);
  vcl::TBitmap& bitmap = *view_.FFrameBitmap;
  ASSERT_EQ(bitmap.Width(), 6);
  EXPECT_EQ(bitmap.ScanLine(0)[0], 11 + 50);
  EXPECT_EQ(bitmap.ScanLine(0)[1], 11);
  EXPECT_EQ(bitmap.ScanLine(1)[2], 139);
  EXPECT_EQ(bitmap.ScanLine(3)[5], 10);
  EXPECT_EQ(bitmap.ScanLine(2)[4], kMarkedPixel);
}

// A fresh header names no depth, and summed frames reach any value: neither
// may shift by a negative count or read outside the table.
TEST_F(View2D, AnyDepthAndAnyPixelValueGiveATableEntry) {
  auto frame = Frame(2, 4);
  frame->GetHeader()->PixelBits = 0;  // taken as 8 bits
  frame->GetRow(0)[0] = 100 * 128;
  // Shifted right by 7, the largest int is still 16,777,215, far past the table. It gets the same
  // entry 10 as the negative value.
  frame->GetRow(0)[1] = std::numeric_limits<int>::max();
  frame->GetRow(0)[2] = std::numeric_limits<int>::min();
  view_.SetFrame(frame.get());
  vcl::TBitmap& bitmap = *view_.FFrameBitmap;
  EXPECT_EQ(bitmap.ScanLine(0)[0], 11 + 50);
  EXPECT_EQ(bitmap.ScanLine(0)[1], 10);  // beyond the table's end
  EXPECT_EQ(bitmap.ScanLine(0)[2], 10);
  frame->GetHeader()->PixelBits = 2;  // shift count 2 - 1 - 3 < 0
  view_.SetDisplayScale(3);
  view_.SetFrame(frame.get());
  EXPECT_EQ(bitmap.ScanLine(1)[0], 11);
}

// Bars reaching past a small frame are cut at its edges.
TEST_F(View2D, TheCrosshairIsClippedToASmallFrame) {
  auto frame = Frame(10, 12);
  view_.SetFrame(frame.get());
  view_.SetShowCrosshair(true);
  view_.DrawCrosshair();
  vcl::TBitmap& bitmap = *view_.FFrameBitmap;
  // The centre is (6, 5) and the bars reach 15 or more pixels each way, so they fill rows 5 and 6
  // and columns 6 and 7 completely.
  for (int x = 0; x < 12; ++x) EXPECT_EQ(bitmap.ScanLine(5)[x], 139) << x;
  for (int y = 0; y < 10; ++y) EXPECT_EQ(bitmap.ScanLine(y)[7], 139) << y;
  EXPECT_EQ(bitmap.ScanLine(0)[0], 11);
  view_.SetShowCrosshair(false);
  // The bar is gone without a Paint, because hiding the crosshair refills the bitmap at once.
  EXPECT_EQ(bitmap.ScanLine(5)[0], 11);
}

TEST_F(View2D, TheCursorGoesToTheCentroidRoundedOrThePeakCut) {
  auto frame = Frame(40, 40);
  frame->GetHeader()->Results.PeakLocX.Value = 5.9;
  frame->GetHeader()->Results.PeakLocY.Value = 10.9;
  frame->GetHeader()->Results.CentroidX.Value = 7.5;
  frame->GetHeader()->Results.CentroidY.Value = 10.5;
  view_.FCursorMode = 2;
  view_.SetFrame(frame.get());
  // The peak is cut, 5.9 to 5 and 10.9 to 10. The centroid below is rounded, 7.5 to 8 and 10.5 to
  // 11.
  EXPECT_EQ(view_.FFrameCursor.x, 5);
  EXPECT_EQ(view_.FFrameCursor.y, 10);
  view_.FCursorMode = 1;
  view_.SetFrame(frame.get());
  EXPECT_EQ(view_.FFrameCursor.x, 8);
  EXPECT_EQ(view_.FFrameCursor.y, 11);
  frame->GetHeader()->Results.PeakLocX.Value = 900;
  frame->GetHeader()->Results.PeakLocY.Value = -3;
  view_.FCursorMode = 2;
  view_.SetFrame(frame.get());
  // A peak of 900 is held at the last column, 39, and one of -3 at row 0.
  EXPECT_EQ(view_.FFrameCursor.x, 39);
  EXPECT_EQ(view_.FFrameCursor.y, 0);
}

// Rows of frames shown as taken are result rows: the cursor lands on the
// centroid's own row whatever the frame's shape.
TEST_F(View2D, TheCentroidRowOfAWideFrameIsNotScaled) {
  auto frame = Frame(480, 640);
  frame->GetHeader()->Results.CentroidX.Value = 400;
  frame->GetHeader()->Results.CentroidY.Value = 300;
  view_.FCursorMode = 1;
  view_.SetFrame(frame.get());
  EXPECT_EQ(view_.FFrameCursor.x, 400);
  EXPECT_EQ(view_.FFrameCursor.y, 300);
  EXPECT_EQ(view_.GetFrameCursor().y, 300);
}

TEST_F(View2D, ANewFrameSizeResetsCursorAndZoomRectangleButNotTheLevel) {
  auto first = Frame(480, 640);
  view_.SetFrame(first.get());
  EXPECT_EQ(view_.FRegion, vcl::Rect(160, 120, 480, 360));
  view_.FZoomTo = ztMouse;
  view_.FMouseDown = {100, 100};
  view_.SetZoom(2);
  view_.SetFrameCursor({200, 200});
  auto second = Frame(480, 320);
  view_.SetFrame(second.get());
  // The level survives while the rectangle returns to the whole new frame and the cursor to its
  // middle, (160, 240). The region keeps left, top and bottom and only its right edge is cut from
  // 480 to 320.
  EXPECT_EQ(view_.FZoom, 2);
  EXPECT_EQ(view_.FZoomRect, vcl::Rect(0, 0, 320, 480));
  EXPECT_EQ(view_.FFrameCursor.x, 160);
  EXPECT_EQ(view_.FFrameCursor.y, 240);
  EXPECT_EQ(view_.FRegion, vcl::Rect(160, 120, 320, 360));
}

// A low frame after a zoomed one used to divide by a highest level of 0.
TEST_F(View2D, ALowFrameAfterAZoomedOnePaintsWithoutInset) {
  auto first = Frame(480, 640, 50 * 128);
  view_.SetFrame(first.get());
  view_.SetZoom(3);
  view_.Paint();
  // The inset must have been there first, or the check for its absence at the end would prove
  // nothing.
  EXPECT_GT(view_.FOverviewRect.right, 0);
  auto low = Frame(32, 32, 50 * 128);
  view_.SetFrame(low.get());
  EXPECT_EQ(view_.FMaxZoom, 0);
  EXPECT_EQ(view_.FZoom, 0);
  view_.Paint();
  EXPECT_EQ(view_.FOverviewRect.right, 0);
  EXPECT_EQ(At(320, 240), 11 + 25);
}

TEST_F(View2D, CoordinatesMapBetweenFrameAndScreen) {
  // Before the first frame the zoom rectangle is empty, so the coordinates come back truncated and
  // unscaled.
  EXPECT_EQ(view_.BeamToScreen(3.7, 2.2).x, 3);
  EXPECT_EQ(view_.BeamToScreen(3.7, 2.2).y, 2);
  auto frame = Frame(240, 320);
  view_.SetFrame(frame.get());  // shown at twice its size
  EXPECT_EQ(view_.FImageRect, vcl::Rect(0, 0, 640, 480));
  EXPECT_EQ(view_.BeamToScreen(10.5, 20.5).x, 21);
  EXPECT_EQ(view_.BeamToScreen(10.5, 20.5).y, 41);
  // Not a round trip: 21 / 2 + 0.5 = 11 although 10.5 went in, since both directions round.
  EXPECT_EQ(view_.ScreenToBeam(21, 41).x, 11);
  EXPECT_EQ(view_.ScreenToBeam(21, 41).y, 21);
}

TEST_F(View2D, AnApertureCoveringTheViewShowsTheRedInscribedEllipse) {
  auto frame = Frame(240, 320, 30 * 128);
  // At screen scale 2 the axes are 4000 pixels, so both tested corners lie well inside the ellipse
  // and the red one is drawn instead.
  frame->GetHeader()->Aperture = {0, 160, 120, 2000, 2000, 0};
  view_.FShowAperture = true;
  view_.SetFrame(frame.get());
  view_.Paint();
  EXPECT_EQ(At(320, 0), kRed);   // top of the inscribed ellipse
  EXPECT_EQ(At(0, 240), kRed);   // its left end
  EXPECT_EQ(At(5, 5), 11 + 15);  // the frame outside it
  EXPECT_NE(At(320, 240), kRed);
}

TEST_F(View2D, ASmallerApertureIsOutlinedInItsColour) {
  auto frame = Frame(240, 320, 30 * 128);
  frame->GetHeader()->Aperture = {0, 160, 120, 100, 60, 0};
  view_.FShowAperture = true;
  view_.SetFrame(frame.get());
  view_.Paint();
  // Screen scale 2: axes 200 and 120 around (320, 240).
  EXPECT_EQ(At(420, 240), kApertureGreen);
  EXPECT_EQ(At(220, 240), kApertureGreen);
  EXPECT_EQ(At(320, 180), kApertureGreen);
  EXPECT_EQ(At(320, 240), 11 + 15);
  // Row 10 would cross the red inscribed ellipse, so its absence shows that the other branch was
  // taken.
  for (int x = 0; x < 640; ++x) EXPECT_NE(At(x, 10), kRed);
}

// A panel higher than the image: the outline stops at the image's bottom.
TEST_F(View2D, TheOutlineStaysInsideTheImage) {
  panel_.SetSize(320, 480);  // the image: 320 x 240 at the top
  auto frame = Frame(240, 320, 30 * 128);
  // The circle has radius 50 around row 200 and would reach row 250, ten rows below the image.
  frame->GetHeader()->Aperture = {0, 160, 200, 100, 100, 0};
  view_.FShowAperture = true;
  view_.SetFrame(frame.get());
  ASSERT_EQ(view_.FImageRect, vcl::Rect(0, 0, 320, 240));
  view_.Paint();
  // The right end of the circle, 160 + 50, shows that the outline was drawn at all before the rows
  // below are searched.
  EXPECT_EQ(At(210, 200), kApertureGreen);
  for (int y = 240; y < 480; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_NE(At(x, y), kApertureGreen) << x << "," << y;
}

TEST_F(View2D, TheCursorLinesAndProfilesCrossTheImage) {
  auto frame = Frame(240, 320, 255 * 128);  // full scale everywhere
  view_.FShowCursor = true;
  view_.SetFrame(frame.get());
  view_.SetFrameCursor({100, 60});
  view_.Paint();
  // Cursor lines through BeamToScreen(100.5, 60.5) = (201, 121), dashed white.
  int white_on_row = 0, white_on_column = 0;
  for (int x = 0; x < 640; ++x) white_on_row += At(x, 121) == kWhite;
  for (int y = 0; y < 480; ++y) white_on_column += At(201, y) == kWhite;
  // The lines are dashed, so only a minimum number of white pixels is asked for, not a full row or
  // column.
  EXPECT_GT(white_on_row, 150);
  EXPECT_GT(white_on_column, 100);
  // Full-scale profiles: a third of the height up from the bottom, a third of the width in.
  EXPECT_EQ(At(50, 480 - 160 - 1), kWhite);
  // 640 / 3 is cut to 213, the column a full-scale row profile reaches.
  EXPECT_EQ(At(213, 50), kWhite);
}

TEST_F(View2D, TheRegionIsOutlinedRedAndWhite) {
  auto frame = Frame(240, 320, 30 * 128);
  view_.FShowRegion = true;
  view_.SetFrame(frame.get());
  // Set after SetFrame, which fills in a default region when the width is still zero.
  view_.FRegion = vcl::Rect(10, 10, 100, 50);
  view_.Paint();
  int red = 0, white = 0;
  // The top edge lies on screen row 10.5 * 2 = 21 and runs from column 21 to 201. Both colours
  // must show up along it, as dashes lie over a solid line.
  for (int x = 21; x < 201; ++x) red += At(x, 21) == kRed, white += At(x, 21) == kWhite;
  EXPECT_GT(red, 20);
  EXPECT_GT(white, 20);
}

TEST_F(View2D, HoverNamesWhatADragWouldMove) {
  auto frame = Frame(240, 320);
  view_.FShowRegion = true;
  view_.FShowCursor = true;
  view_.SetFrame(frame.get());
  view_.FRegion = vcl::Rect(40, 40, 200, 160);  // screen 81..401 x 81..321
  view_.SetFrameCursor({250, 200});             // screen (501, 401)
  const struct {
    // The first point is the exact centre, (120.5 * 2, 100.5 * 2). The edge points are 3 pixels
    // off their edges, on either side, within the limit of 8. The cursor point is about 5.7 pixels
    // away, within 10.
    int x, y, cursor;
  } cases[] = {{241, 201, kCursorMove},    {200, 84, kCursorNorthSouth}, {200, 318, kCursorNorthSouth},
               {78, 150, kCursorWestEast}, {404, 150, kCursorWestEast},  {505, 405, kCursorCross},
               {600, 20, kCursorNone}};
  for (const auto& c : cases) {
    view_.MouseMove(0, c.x, c.y);
    EXPECT_EQ(view_.FCursor, c.cursor) << c.x << "," << c.y;
  }
  view_.MouseMove(0, 200, 318);
  EXPECT_EQ(view_.FEdgeY, 1);
  view_.MouseMove(0, 78, 150);
  EXPECT_EQ(view_.FEdgeX, -1);
}

TEST_F(View2D, DragsMoveTheRegionResizeItAndMoveTheCursor) {
  auto frame = Frame(480, 640);
  view_.FShowRegion = true;
  view_.FShowCursor = true;
  int notified = 0;
  view_.FOnRegionChange = [&](vcl::TObject*) { ++notified; };
  view_.SetFrame(frame.get());
  view_.FRegion = vcl::Rect(100, 100, 200, 150);

  view_.MouseMove(0, 150, 125);
  ASSERT_EQ(view_.FCursor, kCursorMove);
  view_.MouseDown(vcl::mbLeft, 0, 150, 125);
  view_.MouseMove(0, 2000, 125);  // past the right edge
  // The point is held at column 639, which would put the region at 589..689. It is then pushed
  // back by 50 with its width kept.
  EXPECT_EQ(view_.FRegion, vcl::Rect(539, 100, 639, 150));
  EXPECT_EQ(notified, 1);
  view_.MouseUp(vcl::mbLeft, 0, 0, 0);

  view_.FRegion = vcl::Rect(100, 100, 200, 150);
  view_.MouseMove(0, 150, 100);
  ASSERT_EQ(view_.FCursor, kCursorNorthSouth);
  view_.MouseDown(vcl::mbLeft, 0, 150, 100);
  view_.MouseMove(0, 150, 90);  // the top edge up 10: grows both ways
  EXPECT_EQ(view_.FRegion, vcl::Rect(100, 90, 200, 160));
  // The same drag goes on: d is now 100, so the top would be at 200 and the bottom at 50. The
  // region from the move before stays, and the third notification is this one.
  view_.MouseMove(0, 150, 200);  // inside out: kept, still notified
  EXPECT_EQ(view_.FRegion, vcl::Rect(100, 90, 200, 160));
  EXPECT_EQ(notified, 3);
  view_.MouseUp(vcl::mbLeft, 0, 0, 0);

  // With the region hidden, only the cursor can be hit.
  view_.FShowRegion = false;
  view_.SetFrameCursor({300, 300});
  view_.MouseMove(0, 300, 300);
  ASSERT_EQ(view_.FCursor, kCursorCross);
  view_.MouseDown(vcl::mbLeft, 0, 300, 300);
  view_.MouseMove(0, -50, 1000);  // clamped to the image
  EXPECT_EQ(view_.FFrameCursor.x, 0);
  EXPECT_EQ(view_.FFrameCursor.y, 479);
  view_.MouseUp(vcl::mbLeft, 0, 0, 0);
}

TEST_F(View2D, APanMovesTheZoomRectangleAndTheCursorWithIt) {
  auto frame = Frame(480, 640);
  view_.FShowCursor = true;
  view_.SetFrame(frame.get());
  view_.SetFrameCursor({320, 240});
  view_.FZoomTo = ztCursor;
  view_.SetZoom(1);
  // Level 1 shows half the frame each way, centred on the cursor at (320, 240).
  ASSERT_EQ(view_.FZoomRect, vcl::Rect(160, 120, 480, 360));
  // Far from the cursor lines' crossing in the middle of the screen, so nothing is hit and the
  // press starts a pan.
  view_.MouseMove(0, 20, 20);
  ASSERT_EQ(view_.FCursor, kCursorNone);
  view_.MouseDown(vcl::mbLeft, 0, 20, 20);
  EXPECT_EQ(view_.FCursor, kCursorPan);
  view_.MouseMove(0, 20 - 64, 20);  // a tenth of the image: a tenth of the free 320 columns
  EXPECT_EQ(view_.FZoomRect, vcl::Rect(192, 120, 512, 360));
  // The cursor was 160 columns from the left edge of the view and still is: 192 + 160 = 352.
  EXPECT_EQ(view_.FFrameCursor.x, 352);
  // Measured from the press at column 20, this asks for a shift of 1010 columns, and the view
  // stops at the right edge of the frame.
  view_.MouseMove(0, -2000, 20);
  EXPECT_EQ(view_.FZoomRect, vcl::Rect(320, 120, 640, 360));
}

}  // namespace
}  // namespace components::display

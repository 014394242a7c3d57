// The beam view base: the display table, zoom and layout, the stretch of
// console frames and the overview inset's drag.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>

#include "components/display/beam/beam.h"
#include "platform/vcl/screen.h"
#include "platform/win/cursor.h"

// Rectangles compared and printed by their four sides.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// gtest finds this printer and the comparison above by argument-dependent lookup, so both stand in
// the global namespace beside RECT and not in the test's own.
inline void PrintTo(const RECT& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace components::display {
namespace {

// Makes a frame whose pixels all differ as long as it has at most 1000 columns, so a misplaced row
// or column shows up in a comparison. The largest value used here, (479 * 1000 + 639) * 128 =
// 61,393,792, still fits an int.
std::unique_ptr<TVCLFrame<int>> MakeFrame(int rows, int cols, int flags = kFlagComplete, int bits = 8) {
  auto frame = std::make_unique<TVCLFrame<int>>(rows, cols);
  frame->GetHeader()->Flags = flags;
  frame->GetHeader()->PixelBits = bits;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) frame->GetRow(y)[x] = (y * 1000 + x) * 128;
  return frame;
}

// As the derived views do when a frame arrives.
class Beam : public TBeam {
 public:
  Beam() : TBeam(nullptr) {}
  // The base call must come first, as it fills the work frame that the rest reads. Resize comes
  // last because it works from the frame size set just before it.
  void SetFrame(TVCLFrame<int>* frame) override {
    TBeam::SetFrame(frame);
    // A refused frame ends here, so the size and zoom rectangle of the frame before stay in place.
    if (!GetFFrame()) return;
    // The size is read from the work frame and not from the argument: a console frame of 124 rows
    // has 175 once it is copied.
    FFrameWidth = FFrame->GetHeader()->Width;
    FFrameHeight = FFrame->GetHeader()->Height;
    FZoomRect = vcl::Rect(0, 0, FFrameWidth, FFrameHeight);
    Resize();
  }
};

TEST(BeamLUT, AnEightBitFrameRampsTwoIndexesPerColour) {
  Beam beam;
  auto frame = MakeFrame(2, 2);
  beam.MakeLUT(frame.get());
  EXPECT_EQ(beam.LUT(0), 11);
  // Index i lands on 11 + (i + 1) / 2 in whole numbers: 5 and 6 both give 14, and the last pair,
  // 249 and 250, gives 136.
  for (int k = 1; k <= 125; ++k) {
    EXPECT_EQ(beam.LUT(2 * k - 1), 11 + k) << k;
    EXPECT_EQ(beam.LUT(2 * k), 11 + k) << k;
  }
  EXPECT_EQ(beam.LUT(251), 137);
  for (int i = 252; i <= 255; ++i) EXPECT_EQ(beam.LUT(i), 139) << i;
  EXPECT_EQ(beam.LUT(256), 10);  // beyond the filled indexes
  EXPECT_EQ(beam.LUT(-1), 10);
  EXPECT_EQ(beam.LUT(-65536), 10);
  // Far outside the table, so this checks that the index is clamped before the table is read.
  EXPECT_EQ(beam.LUT(1 << 30), 10);  // beyond the table: its end
}

TEST(BeamLUT, TheCalibrationLevelLowersSaturationAndTheScaleMagnifies) {
  Beam beam;
  auto frame = MakeFrame(2, 2, kFlagComplete, 12);
  // Taken with its sign, -32 would put saturation at (4032 + 32) >> 4 = 254, and index 250 would
  // still be on the ramp.
  frame->GetHeader()->AC = -32;  // its magnitude counts
  beam.MakeLUT(frame.get());
  // s = 4: sat = ((252 << 4) - 32) >> 4 = 250
  EXPECT_EQ(beam.LUT(249), 11 + 125);
  EXPECT_EQ(beam.LUT(250), 139);
  beam.SetDisplayScale(3);
  EXPECT_EQ(beam.FDisplayScale, 3);
  beam.MakeLUT(frame.get());
  // The ramp keeps its two indexes per colour, 11 + 255 / 2 = 138, but 250 to 254 are no longer
  // marked as saturated. The filled part now ends at 256 * 8 = 2048 instead of 256.
  EXPECT_EQ(beam.LUT(254), 138);  // the window 0..256 in eight times the indexes
  EXPECT_EQ(beam.LUT(256), 140);
  EXPECT_EQ(beam.LUT(2047), 140);
  EXPECT_EQ(beam.LUT(2048), 10);
  // 8 is above the highest accepted scale, so the 3 set before must survive.
  beam.SetDisplayScale(8);
  EXPECT_EQ(beam.FDisplayScale, 3);
}

// A frame that names no depth, and depths below 8 bits, shift the other way.
TEST(BeamLUT, LowDepthsShiftTheOtherWay) {
  Beam beam;
  auto frame = MakeFrame(2, 2, kFlagComplete, 0);
  // A depth of 0 counts as 8 bits, so index 251 gets the same entry as in an 8-bit frame.
  beam.MakeLUT(frame.get());
  EXPECT_EQ(beam.LUT(251), 137);
  frame->GetHeader()->PixelBits = 4;  // s = -4: window 0..256, sat = 252 << 4 >> ... = 252
  beam.MakeLUT(frame.get());
  EXPECT_EQ(beam.LUT(0), 11);
  EXPECT_EQ(beam.LUT(252), 139);
}

// A manual window given upside down used to double for ever.
TEST(BeamLUT, AManualWindowEndsWhateverTheOrderOfItsLevels) {
  // The expected scale is the number of doublings that bring the window's width to 128 or more: 64
  // needs one, 10 needs four (160), 1 needs seven, and 128 and 200 need none. The pair 20, 10 has
  // the same width as 10, 20 and must give the same scale.
  const struct {
    int low, high, scale;
  } cases[] = {{0, 128, 0}, {0, 64, 1}, {10, 20, 4}, {20, 10, 4}, {5, 5 + 1, 7}, {-100, 100, 0}};
  for (const auto& c : cases) {
    Beam beam;
    beam.FLowLevel = c.low;
    beam.FHighLevel = c.high;
    auto frame = MakeFrame(2, 2);
    beam.MakeLUT(frame.get());
    EXPECT_EQ(beam.FDisplayScale, c.scale) << c.low << ".." << c.high;
    EXPECT_EQ(beam.FLowLevel, c.low);  // the owner's levels stay as set
  }
}

TEST(BeamZoom, LevelOneHalvesTheFrameAroundTheCentreKeptInside) {
  Beam beam;
  auto frame = MakeFrame(480, 640);
  beam.SetFrame(frame.get());
  EXPECT_EQ(beam.FMaxZoom, 4);
  beam.SetZoomTo(ztCursor);
  beam.FShowCursor = true;
  beam.FFrameCursor = {320, 240};
  beam.SetZoom(1);
  // Level 1 shows 640 / 2 by 480 / 2 pixels, so the left side is 320 - 160 = 160 and the top 240 -
  // 120 = 120.
  EXPECT_EQ(beam.FZoomRect, vcl::Rect(160, 120, 480, 360));
  beam.SetZoom(0);
  beam.FFrameCursor = {10, 10};
  beam.SetZoom(1);
  // Centred on (10, 10) the rectangle would start at (-150, -110); it is moved to the corner and
  // keeps its size instead of being cut.
  EXPECT_EQ(beam.FZoomRect, vcl::Rect(0, 0, 320, 240));
  EXPECT_EQ(beam.FZoom, 1);
}

TEST(BeamZoom, TheCentroidCentresTheFirstLevelOnly) {
  Beam beam;
  auto frame = MakeFrame(480, 640);
  frame->GetHeader()->Results.CentroidX.Value = 499.5;
  frame->GetHeader()->Results.CentroidY.Value = 99.4;
  beam.SetFrame(frame.get());
  beam.SetZoom(1);
  EXPECT_EQ(beam.FZoomRect, vcl::Rect(320, 0, 640, 240));  // around (500, 99), kept inside
  beam.SetZoom(2);                                         // around the current centre (480, 120)
  // Around the centroid this would be left 420 and top 39, so the numbers tell the two centres
  // apart.
  EXPECT_EQ(beam.FZoomRect, vcl::Rect(400, 60, 560, 180));
}

TEST(BeamZoom, DoubleClicksStopAtTheEndsAndTheLevelFitsTheFrame) {
  Beam beam;
  auto frame = MakeFrame(480, 640);
  beam.SetFrame(frame.get());
  beam.FButton = vcl::mbRight;
  beam.DblClick();
  EXPECT_EQ(beam.FZoom, 0);
  beam.FButton = vcl::mbLeft;
  // Two clicks more than there are levels, to show that the last ones change nothing.
  for (int i = 0; i < 6; ++i) beam.DblClick();
  EXPECT_EQ(beam.FZoom, 4);
  EXPECT_EQ(beam.FZoomRect.right - beam.FZoomRect.left, 40);
  // At level 9 the height would be 480 >> 9 = 0 rows.
  beam.SetZoom(9);  // no empty zoom rectangle
  EXPECT_EQ(beam.FZoom, 4);

  // A low frame after a zoomed one: no level above its own.
  auto low = MakeFrame(32, 40);
  beam.SetFrame(low.get());
  EXPECT_EQ(beam.FMaxZoom, 0);
  EXPECT_EQ(beam.FZoom, 0);
  vcl::TBitmap bitmap;
  bitmap.SetPixelFormat(vcl::pf8bit);
  bitmap.SetSize(200, 100);
  beam.SetCanvas(&bitmap.Canvas());
  beam.Paint();  // no inset, and no division by a level of 0
  EXPECT_EQ(beam.FOverviewRect.right, 0);
}

TEST(BeamZoom, TheCursorStaysInsideTheZoomRectangle) {
  Beam beam;
  auto frame = MakeFrame(480, 640);
  beam.SetFrame(frame.get());
  // Right and bottom are exclusive: column 640 is one past the last, so the cursor goes to 639.
  beam.SetFrameCursor({640, -3});
  EXPECT_EQ(beam.FFrameCursor.x, 639);
  EXPECT_EQ(beam.FFrameCursor.y, 0);
  // The rectangle sticks out by 60 columns and 20 rows and is shifted by just that much, staying
  // 100 by 100.
  beam.SetZoomRect(vcl::Rect(600, 400, 700, 500));  // moved back whole
  EXPECT_EQ(beam.FZoomRect, vcl::Rect(540, 380, 640, 480));
  beam.SetZoomRect(vcl::Rect(5, 5, 5, 50));  // empty: ignored
  EXPECT_EQ(beam.FZoomRect, vcl::Rect(540, 380, 640, 480));
}

TEST(BeamLayout, TheImageKeepsTheFrameAspectAgainstTheRightOrTop) {
  Beam beam;
  vcl::TBitmap bitmap;
  bitmap.SetPixelFormat(vcl::pf8bit);
  beam.FBitmap = &bitmap;
  auto frame = MakeFrame(480, 640);
  // The smaller of the two scales wins. 800 x 480 allows a scale of 1, and the 160 spare columns
  // stay on the left; 320 x 480 allows one half, and the spare rows stay below.
  const struct {
    int w, h;
    vcl::TRect image;
  } cases[] = {{800, 480, vcl::Rect(160, 0, 800, 480)},
               {320, 480, vcl::Rect(0, 0, 320, 240)},
               {640, 480, vcl::Rect(0, 0, 640, 480)}};
  for (const auto& c : cases) {
    // The bitmap needs its size before SetFrame, since the Resize in there lays the image out
    // against it.
    bitmap.SetSize(c.w, c.h);
    beam.SetFrame(frame.get());
    EXPECT_EQ(beam.FImageRect, c.image) << c.w << " x " << c.h;
  }
}

TEST(BeamFrame, ConsoleFramesOf124RowsAreStretchedTo175) {
  Beam beam;
  auto frame = MakeFrame(124, 3, kFlagComplete | kFlagIBP);
  beam.SetFrame(frame.get());
  ASSERT_NE(beam.GetFFrame(), nullptr);
  const TVCLFrame<int>& work = *beam.FFrame;
  EXPECT_EQ(work.GetHeader()->Height, 175);
  EXPECT_DOUBLE_EQ(beam.FAspect, std::sqrt(2.0));
  // Walk the destination rows: each is a source row or a mix of two.
  int inserted = 0, first = -1, last_after = -1, source = 0;
  // "source" is the next source row expected. A row that equals it is a copy; any other must be a
  // mix of the rows on either side. For a = 2, t = 102 / 124 = 0.823, so column 1 is 128128 *
  // 0.823 + 256128 * 0.177, cut to 150837.
  for (int a = 0; a < 175; ++a) {
    if (source < 124 && work.GetPixel(a, 0) == frame->GetPixel(source, 0)) {
      EXPECT_EQ(work.GetPixel(a, 2), frame->GetPixel(source, 2));
      ++source;
      continue;
    }
    const double t = a * 51.0 / 124.0, f = t - std::trunc(t);
    const int i = source - 1;
    EXPECT_EQ(work.GetPixel(a, 1),
              static_cast<int>(std::trunc(frame->GetPixel(i, 1) * f + frame->GetPixel(i + 1, 1) * (1 - f))))
        << a;
    if (first < 0) first = a;
    last_after = i;
    ++inserted;
  }
  EXPECT_EQ(source, 124);
  EXPECT_EQ(inserted, 51);
  EXPECT_EQ(first, 2);
  // The last inserted row lies between source rows 122 and 123, so the stretched frame still ends
  // with a real source row.
  EXPECT_EQ(last_after, 122);
}

// Console frames of other heights used to overrun the work frame's rows or
// show rows of the frame before.
TEST(BeamFrame, OtherConsoleFramesAreShownAsTheyCame) {
  Beam beam;
  // The stretched frame goes in first, so that its rows would show up if a later, differently
  // sized frame were not copied whole.
  auto big = MakeFrame(124, 4, kFlagComplete | kFlagIBP);
  beam.SetFrame(big.get());
  for (int rows : {175, 200, 60}) {
    auto frame = MakeFrame(rows, 124, kFlagComplete | kFlagIBP);
    beam.SetFrame(frame.get());
    ASSERT_NE(beam.GetFFrame(), nullptr) << rows;
    EXPECT_EQ(beam.FFrame->GetHeader()->Height, rows);
    EXPECT_EQ(beam.FFrame->GetPixel(rows - 1, 123), frame->GetPixel(rows - 1, 123));
    EXPECT_DOUBLE_EQ(beam.FAspect, rows / 124.0);
  }
  // A frame without the console flag must bring the aspect back to 1 after the 60 / 124 of the
  // last one.
  auto plain = MakeFrame(480, 640);
  beam.SetFrame(plain.get());
  EXPECT_DOUBLE_EQ(beam.FAspect, 1.0);
  EXPECT_EQ(beam.FFrame->GetPixel(479, 639), plain->GetPixel(479, 639));
}

TEST(BeamFrame, FramesThatCannotBeShownLeaveNoFrame) {
  Beam beam;
  auto frame = MakeFrame(4, 4);
  beam.SetFrame(frame.get());
  ASSERT_NE(beam.GetFFrame(), nullptr);
  beam.SetFrame(nullptr);
  EXPECT_EQ(beam.GetFFrame(), nullptr);

  beam.SetFrame(frame.get());
  // 2049 * 2048 pixels is one row more than the work frame has. The header agrees with the frame's
  // own block, so only the work frame's limit can refuse it.
  TVCLFrame<int> wide(1, 2049 * 2048);  // more pixels than the work frame holds
  wide.GetHeader()->Flags = kFlagComplete;
  wide.GetHeader()->Height = 2049;
  wide.GetHeader()->Width = 2048;
  beam.SetFrame(&wide);
  EXPECT_EQ(beam.GetFFrame(), nullptr);

  // A good frame goes in again first, so the null below shows that a refused frame also clears the
  // one shown before.
  beam.SetFrame(frame.get());
  // The header now claims 5 * 4 = 20 pixels where the block has 16.
  frame->GetHeader()->Height = 5;  // claims more than its own block
  beam.SetFrame(frame.get());
  EXPECT_EQ(beam.GetFFrame(), nullptr);
}

TEST(BeamFrame, TheFrameCursorReadsInResultRows) {
  Beam beam;
  beam.FAspect = std::sqrt(2.0);
  beam.FFrameCursor = {7, 100};
  // 100 / 1.41421 = 70.7, rounded to 71; the column is not scaled.
  EXPECT_EQ(beam.GetFrameCursor().y, 71);
  EXPECT_EQ(beam.GetFrameCursor().x, 7);
}

TEST(BeamOverview, TheInsetShowsTheBoxAndDragsTheZoomRectangle) {
  Beam beam;
  vcl::TBitmap bitmap;
  bitmap.SetPixelFormat(vcl::pf8bit);
  bitmap.SetSize(640, 480);
  beam.FBitmap = &bitmap;
  beam.SetCanvas(&bitmap.Canvas());
  auto frame = MakeFrame(480, 640);
  beam.SetFrame(frame.get());
  beam.FFrameCursor = {320, 240};
  beam.SetZoomTo(ztCursor);
  beam.FShowCursor = true;
  beam.SetZoom(1);
  // Paint has to run before the mouse calls, because it sets the inset and box rectangles they are
  // tested against.
  beam.Paint();
  EXPECT_EQ(beam.FOverviewRect, vcl::Rect(639 - 128, 479 - 96, 639, 479));
  // step (96 - 16) / 4 = 20: the box is 76 high and 128 - 20 * 4/3 wide, centred.
  EXPECT_EQ(beam.FOverviewBox.bottom - beam.FOverviewBox.top, 76);
  EXPECT_EQ(beam.FOverviewBox.right - beam.FOverviewBox.left, 101);
  EXPECT_EQ(beam.FOverviewBox.left, 511 + 14);

  EXPECT_FALSE(beam.MouseMove(10, 10));
  EXPECT_EQ(beam.FCursor, 0);
  EXPECT_TRUE(beam.MouseMove(600, 450));
  EXPECT_EQ(beam.FCursor, kCursorDrag);
  EXPECT_TRUE(beam.MouseDown(vcl::mbLeft, 600, 450));
  EXPECT_TRUE(beam.FDragging);
  EXPECT_TRUE(beam.MouseMove(600 + 64, 450));  // half the inset: half of (640 - 320)
  // The left side goes from 160 to 160 + 160 = 320, the furthest right it can go; the rows stay,
  // as the mouse moved only sideways.
  EXPECT_EQ(beam.FZoomRect, vcl::Rect(320, 120, 640, 360));
  beam.MouseUp(vcl::mbLeft, 0, 0, 0);
  EXPECT_FALSE(beam.FDragging);
  EXPECT_EQ(beam.FCursor, 0);
}

TEST(BeamAssign, AnotherViewsStateAndFrameAreTakenOver) {
  Beam a, b;
  auto frame = MakeFrame(480, 640);
  a.SetFrame(frame.get());
  a.FShowCursor = true;
  a.FZoomTo = ztMouse;
  a.FZoom = 2;
  a.FApertureColor = 5;
  a.FRegion = vcl::Rect(1, 2, 3, 4);
  // Beam declares no assignment of its own, so its implicit one calls TBeam's operator=.
  b = a;
  ASSERT_NE(b.GetFFrame(), nullptr);
  EXPECT_EQ(b.FFrame->GetPixel(479, 639), frame->GetPixel(479, 639));
  EXPECT_TRUE(b.FShowCursor);
  // The zoom rule, aperture colour and region hold their defaults after the assignment, although
  // the source had other values.
  EXPECT_EQ(b.FZoomTo, ztCentroid);
  EXPECT_EQ(b.FApertureColor, 0);
  EXPECT_EQ(b.FRegion, vcl::TRect{});
}

}  // namespace
}  // namespace components::display

namespace components::display {
namespace {

// A program that registers no pictures of its own gets the views' four
// cursors all the same, not the arrow.
TEST(BeamCursors, WithoutTheProgramsOwnPicturesTheViewsCursorsAreShown) {
  // Expects pictures 16 wide, so it stands before the next test, which registers 1 by 1 pictures
  // under the same names.
  TBeam beam(nullptr);
  beam.FinishLoading();
  const char* names[] = {"ZCURSOR_PAN", "ZCURSOR_ROTATE", "ZCURSOR_TILT", "ZCURSOR_ROTATETILT"};
  for (int number = kCursorPan; number <= kCursorRotateTilt; ++number) {
    const HCURSOR cursor = vcl::Screen->Cursors[number];
    EXPECT_EQ(winlayer::CursorResourceName(cursor), names[number - kCursorPan]);
    winlayer::CursorPicture picture;
    ASSERT_TRUE(winlayer::CursorPictureOf(cursor, picture));
    EXPECT_EQ(picture.width, 16);
    EXPECT_EQ(picture.hot_x, 7);
  }
  // The screen's table is shared by the tests, and the next one starts by checking that the pan
  // slot has not been filled.
  for (int number = kCursorPan; number <= kCursorRotateTilt; ++number) vcl::Screen->Cursors[number] = nullptr;
}

TEST(BeamCursors, LoadingAtRunTimePutsTheProgramsFourCursorsIntoTheScreensTable) {
  const char* names[] = {"ZCURSOR_PAN", "ZCURSOR_ROTATE", "ZCURSOR_TILT", "ZCURSOR_ROTATETILT"};
  for (const char* name : names) winlayer::RegisterCursor(nullptr, name, winlayer::DrawnCursor({"X"}, 0, 0));
  {
    vcl::TComponent designer(nullptr);
    // The owner is put into design mode before the beam is created under it, and loading is then
    // finished through the owner.
    designer.SetDesigning(true);
    TBeam designed(&designer);
    designer.FinishLoading();
    EXPECT_EQ(winlayer::CursorResource(vcl::Screen->Cursors[kCursorPan]), 32512) << "nothing while designing";
  }
  TBeam beam(nullptr);
  beam.FinishLoading();
  for (int number = kCursorPan; number <= kCursorRotateTilt; ++number) {
    EXPECT_EQ(winlayer::CursorResourceName(vcl::Screen->Cursors[number]), names[number - kCursorPan]);
  }
  for (int number = kCursorPan; number <= kCursorRotateTilt; ++number) vcl::Screen->Cursors[number] = nullptr;
}

}  // namespace
}  // namespace components::display

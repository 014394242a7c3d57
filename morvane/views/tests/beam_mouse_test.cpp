#include "morvane/views/beam_mouse.h"

#include <gtest/gtest.h>

#include "morvane/views/beam_geometry.h"

namespace morvane::views {
namespace {

ApertureStruct Aperture(int shape, double major, double minor, int rotation = 0) {
  ApertureStruct a{};
  a.DrawShape = shape;
  a.CenterXLoc = 100;
  a.CenterYLoc = 80;
  a.Major = major;
  a.Minor = minor;
  a.Rotation = rotation;
  return a;
}

// Frame pixels shown 2:1 in the client.
void Double(double px, double py, double& bx, double& by) {
  bx = 2 * px;
  by = 2 * py;
}

TEST(BeamMouse, NearTakesTwentyFourPixelsAndNotTwentyFive) {
  const POINT target{200, 150};
  const struct {
    int dx, dy;
    bool hit;
  } kCases[] = {
      {24, 24, true}, {-24, -24, true}, {25, 0, false}, {0, -25, false}, {24, 25, false}, {0, 0, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    EXPECT_EQ(Near(POINT{target.x + c.dx, target.y + c.dy}, target, kLineHitHalf), c.hit);
  }
}

TEST(BeamMouse, HandlesOfAnEllipseTurnWithItAndTheCentreWins) {
  const ApertureStruct ellipse = Aperture(3, 41, 21);  // half axes 20 and 10
  const auto points = AperturePoints(ellipse, Double);
  // Handle 4 (major end) at (120.5, 80.5) in frame pixel centres, 2:1.
  EXPECT_EQ(points[4].x, 241);
  EXPECT_EQ(points[4].y, 161);
  EXPECT_EQ(points[0].x, 161);  // (-20, -10)
  EXPECT_EQ(points[0].y, 141);
  EXPECT_EQ(points[8].x, 201);

  const auto turned = AperturePoints(Aperture(3, 41, 21, 90), Double);
  // A quarter turn: (20, 0) becomes (0, -20).
  EXPECT_EQ(turned[4].x, 201);
  EXPECT_EQ(turned[4].y, 121);

  const auto modes = HandleModes(ellipse);
  EXPECT_EQ(HandleUnder(points, modes, points[4]), DRAGGING_APERTURE_MAJORAXIS);
  EXPECT_EQ(HandleUnder(points, modes, points[6]), DRAGGING_APERTURE_MINORAXIS);
  EXPECT_EQ(HandleUnder(points, modes, points[2]), DRAGGING_APERTURE_ROTATION);
  EXPECT_EQ(HandleUnder(points, modes, POINT{0, 0}), DRAGGING_NONE);

  // A circle: the corner handles sit on the centre, which wins; the minor
  // handles drag the major axis.
  const ApertureStruct circle = Aperture(1, 41, 7);
  const auto round = AperturePoints(circle, Double);
  EXPECT_EQ(round[6].y, 201);  // (0, major/2)
  EXPECT_EQ(HandleUnder(round, HandleModes(circle), round[0]), DRAGGING_APERTURE_CENTER);
  EXPECT_EQ(HandleUnder(round, HandleModes(circle), round[6]), DRAGGING_APERTURE_MAJORAXIS);

  // The nearest handle to a press; on a tie the earlier one.
  EXPECT_EQ(NearestHandle(points, POINT{points[5].x + 1, points[5].y}), 5);
  EXPECT_EQ(NearestHandle(round, round[8]), 0);
}

TEST(BeamMouse, AxisDragsKeepTheMinimumAndTheOrder) {
  ApertureStruct ellipse = Aperture(3, 60, 40);
  DragMajorAxis(ellipse, 103, 80);  // 3 pixels out: 6, raised to the minimum of 12, then to Minor
  EXPECT_EQ(+ellipse.Major, 40.0);
  ApertureStruct lone = Aperture(3, 60, 4);
  DragMajorAxis(lone, 103, 80);
  EXPECT_EQ(+lone.Major, 12.0);

  ApertureStruct circle = Aperture(1, 60, 60);
  DragMajorAxis(circle, 120, 80);  // 2 x 20
  EXPECT_EQ(+circle.Major, 40.0);
  EXPECT_EQ(+circle.Minor, 40.0);

  ApertureStruct minor = Aperture(3, 30, 20);
  DragMinorAxis(minor, 100, 110);  // 60, held to Major
  EXPECT_EQ(+minor.Minor, 30.0);
  DragMinorAxis(minor, 100, 87);  // 2 x 7 = 14, rounded
  EXPECT_EQ(+minor.Minor, 14.0);
}

TEST(BeamMouse, RotationFoldsIntoPlusMinusNinety) {
  const ApertureStruct a = Aperture(3, 60, 40, 80);
  // From straight right of the centre to straight below: a quarter turn.
  EXPECT_EQ(DragRotation(a, POINT{130, 80}, 100, 110, 80), -10);
  EXPECT_EQ(DragRotation(a, POINT{130, 80}, 130, 80, 80), 80);
  // Straight above the centre counts as -90 degrees.
  EXPECT_EQ(DragRotation(a, POINT{130, 80}, 100, 50, 0), -90);
  // A damaged starting rotation still folds.
  EXPECT_EQ(DragRotation(a, POINT{130, 80}, 130, 80, 2147483000), 2147483000 % 360 - 180);
}

TEST(BeamMouse, PanMovesAgainstThePointerAtOneAndAHalfTimesItsSpeed) {
  const RECT zoom = ZoomRect(1, 320, 240, 640, 480);  // 320 x 240 from (160, 120)
  const POINT shift = PanShift(zoom, POINT{600, 300}, POINT{200, 300}, 800, 600);
  EXPECT_EQ(shift.x, -240);  // half the client: 0.75 of the zoom width, the other way
  EXPECT_EQ(shift.y, 0);
  RECT moved = zoom;
  moved.left += shift.x;
  moved.right += shift.x;
  CheckZoomRect(moved, 640, 480);
  EXPECT_EQ(moved.left, 0);  // held inside the frame
  EXPECT_EQ(moved.right, 320);
  const POINT none = PanShift(zoom, POINT{600, 300}, POINT{200, 300}, 0, 0);
  EXPECT_EQ(none.x, 0);
}

}  // namespace
}  // namespace morvane::views

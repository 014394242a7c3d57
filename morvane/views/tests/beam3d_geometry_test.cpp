// The 3-D view's arithmetic: quadrants, decimation, the vertical scale, the
// drags, the cursor's place and angles, and the tilt/rotate window's steps.
#include <gtest/gtest.h>

#include "morvane/views/beam3d_geometry.h"
#include "morvane/views/tilt_rotate.h"

namespace {

using namespace morvane::views;

TEST(Beam3DGeometry, TheRotationPicksTheQuadrantOfTheFrontEdge) {
  const struct {
    int rotate, quadrant;
  } cases[] = {{0, 0}, {315, 0}, {44, 0}, {45, 1}, {134, 1}, {135, 2}, {225, 3}, {314, 3}, {-45, 0}, {405, 1}};
  for (const auto& c : cases) EXPECT_EQ(Quadrant(c.rotate), c.quadrant) << c.rotate;
}

TEST(Beam3DGeometry, TallAreasAreDecimatedLessTheZoomLevel) {
  const struct {
    int height, zoom, slice, averaging;
  } cases[] = {{480, 0, 2, 4}, {240, 1, 1, 1}, {160, 0, 0, 1}, {161, 0, 1, 2}, {2048, 0, 4, 16}, {120, 2, 0, 1}};
  for (const auto& c : cases) {
    const Decimation d = Decimate(c.height, c.zoom);
    EXPECT_EQ(d.slice, c.slice) << c.height;
    EXPECT_EQ(d.averaging(), c.averaging) << c.height << " at zoom " << c.zoom;
  }
}

TEST(Beam3DGeometry, AtTiltZeroAValueOf256RisesTo95PercentOfTheRoomAboveTheBase) {
  const RECT r3{0, 0, 640, 480};
  const RECT client{0, 0, 800, 600};
  const Projection p = MakeProjection(r3, client, 30, 0);
  const double room = 600.0 - p.TransY;
  EXPECT_NEAR(256 * p.ScaleZ * p.ScaleY, 0.95 * room, 1e-9);
  // On the surface: the base level and the top, rows counted from the top.
  int x = 320, base = 0, top = 256;
  p.FastTransform(x, base, -240);
  x = 320;
  p.FastTransform(x, top, -240);
  EXPECT_EQ(base - top, static_cast<int>(0.95 * room + 0.5));
  // Every point is held inside the drawing rectangle.
  int far_x = 100000, far_y = 100000;
  p.FastTransform(far_x, far_y, 0);
  EXPECT_EQ(far_x, 799);
  EXPECT_EQ(far_y, 0);
}

TEST(Beam3DGeometry, TheFullTransformAgreesWithTheFastOne) {
  const Projection p = MakeProjection(RECT{10, 20, 138, 116}, RECT{0, 0, 400, 300}, 70, 35);
  for (const auto& [x, y, z] : {std::tuple{10, 0, -115}, std::tuple{100, 80, -50}, std::tuple{137, 60, -20}}) {
    const Point3D t = p.Transform(Point3D(x, y, z), 70, 35);
    int fx = x, fy = y;
    p.FastTransform(fx, fy, z);
    EXPECT_EQ(fx, static_cast<int>(t.X + 0.5));
    EXPECT_EQ(fy, 299 - static_cast<int>(t.Y + 0.5));
  }
}

TEST(Beam3DGeometry, ARightDragTurnsAndTiltsWithinTheirRanges) {
  // Across the full width: 270 degrees, held to 180.
  EXPECT_EQ(TiltRotateDrag(300, 10, 800, 0, 800, 600).x, 120);
  // Two thirds of the width: 180 degrees.
  EXPECT_EQ(TiltRotateDrag(0, 10, 600, 0, 900, 600).x, 180);
  EXPECT_EQ(TiltRotateDrag(10, 10, -800, 0, 800, 600).x, 190);
  // Down the full height from 60: 180 degrees, held to 90, then to the range.
  EXPECT_EQ(TiltRotateDrag(0, 60, 0, 600, 800, 600).y, 90);
  EXPECT_EQ(TiltRotateDrag(0, 60, 0, -150, 800, 600).y, 15);
  EXPECT_EQ(TiltRotateDrag(0, 20, 0, -600, 800, 600).y, 0);
  // An empty client changes nothing.
  EXPECT_EQ(TiltRotateDrag(45, 30, 50, 50, 0, 0).x, 45);
  EXPECT_EQ(TiltRotateDrag(45, 30, 50, 50, 0, 0).y, 30);
}

TEST(Beam3DGeometry, APanDragIsTurnedByTheViewRotation) {
  const RECT zoom{160, 120, 480, 360};
  POINT s = PanShift3D(0, 80, 0, 800, 600, 640, 480, zoom);
  EXPECT_EQ(s.x, 32);  // (640 - 320) x 0.1
  EXPECT_EQ(s.y, 0);
  s = PanShift3D(90, 80, 0, 800, 600, 640, 480, zoom);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 32);
}

TEST(Beam3DGeometry, TheCursorIsDecimatedWithCrossHatchingAndItsLinesTurnWithTheBeam) {
  const RECT zoom{0, 0, 640, 480};
  const RECT reduced{0, 0, 160, 120};
  POINT c = CursorIn3D(POINT{100, 80}, zoom, reduced, 4, true);
  EXPECT_EQ(c.x, 25);
  EXPECT_EQ(c.y, 20);
  c = CursorIn3D(POINT{100, 80}, zoom, zoom, 4, false);
  EXPECT_EQ(c.x, 100);
  EXPECT_EQ(c.y, 80);
  // An ellipse turned by 30.4 degrees: lines at -30 and 60.
  const int angle = Projection::Trunc(-30.4);
  EXPECT_EQ(angle, -30);
  EXPECT_EQ(SecondCursorAngle(angle), 60);
  EXPECT_EQ(SecondCursorAngle(0), 90);
  EXPECT_EQ(SecondCursorAngle(30), -60);
}

TEST(TiltRotateSteps, RotationWrapsAndTiltIsHeld) {
  const struct {
    int value;
    unsigned code;
    int position;
    int rotation;
  } turns[] = {{0, 0, 0, 359}, {359, 1, 0, 0},    {3, 2, 0, 358}, {357, 3, 0, 2},
               {40, 4, 0, 40}, {40, 5, 200, 200}, {40, 8, 0, 40}};
  for (const auto& t : turns) EXPECT_EQ(ScrollRotation(t.value, t.code, t.position, 1, 5), t.rotation) << t.value;
  const struct {
    int value;
    unsigned code;
    int tilt;
  } tilts[] = {{88, 3, 90}, {2, 2, 0}, {0, 0, 0}, {90, 1, 90}, {45, 1, 46}};
  for (const auto& t : tilts) EXPECT_EQ(ScrollTilt(t.value, t.code, 0, 1, 5), t.tilt) << t.value;
  EXPECT_EQ(ScrollTilt(10, 5, 120, 1, 5), 90);
}

}  // namespace

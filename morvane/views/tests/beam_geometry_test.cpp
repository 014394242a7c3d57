#include "morvane/views/beam_geometry.h"

#include <gtest/gtest.h>

namespace morvane::views {
namespace {

TEST(MapRelative, ScalesEachAxisIntoTheTarget) {
  const struct {
    POINT p, from, to, expected;
  } kCases[] = {
      {{600, 400}, {640, 480}, {320, 240}, {300, 200}},
      // 639 scales to 320, which is not inside 320 columns, and is halved.
      {{639, 0}, {640, 480}, {320, 240}, {160, 0}},
      {{100, 50}, {320, 240}, {640, 480}, {200, 100}},
      // A frame without a size (a slot before any capture) on either side maps
      // to 0 instead of dividing by zero or halving forever.
      {{600, 400}, {0, 0}, {320, 240}, {0, 0}},
      {{600, 400}, {640, 480}, {0, 0}, {0, 0}},
      {{600, 400}, {640, 0}, {320, 240}, {300, 0}},
      {{5, 5}, {-3, 10}, {10, 10}, {0, 5}},
      // A negative position lands on the first pixel.
      {{-40, -1}, {640, 480}, {320, 240}, {0, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << " " << c.from.x << "x" << c.from.y << " -> " << c.to.x
                                    << "x" << c.to.y);
    const POINT r = MapRelative(c.p, c.from, c.to);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
  }
}

TEST(Zoom, LevelsAndRectangles) {
  EXPECT_EQ(NumZooms(480), 4);
  EXPECT_EQ(NumZooms(33), 1);
  EXPECT_EQ(NumZooms(32), 0);
  EXPECT_EQ(NumZooms(0), 0);
  EXPECT_EQ(NumZooms(2048), 6);

  const RECT level1 = ZoomRect(1, 320, 240, 640, 480);
  EXPECT_EQ(level1.right - level1.left, 320);
  EXPECT_EQ(level1.bottom - level1.top, 240);
  EXPECT_EQ(level1.left, 160);
  const RECT level4 = ZoomRect(4, 320, 240, 640, 480);
  EXPECT_EQ(level4.right - level4.left, 40);
  EXPECT_EQ(level4.bottom - level4.top, 30);

  // Past the right and bottom edges: shifted back by the overshoot, same size.
  const RECT edge = ZoomRect(1, 600, 470, 640, 480);
  EXPECT_EQ(edge.left, 320);
  EXPECT_EQ(edge.right, 640);
  EXPECT_EQ(edge.top, 240);
  EXPECT_EQ(edge.bottom, 480);
  // Past the left edge.
  const RECT left = ZoomRect(2, 10, 240, 640, 480);
  EXPECT_EQ(left.left, 0);
  EXPECT_EQ(left.right, 160);

  // A rectangle larger than the frame keeps a negative left.
  RECT big{-10, 0, 700, 480};
  CheckZoomRect(big, 640, 480);
  EXPECT_EQ(big.left, -70);
  EXPECT_EQ(big.right, 640);
}

TEST(Conversions, ClientAndFramePixelsMeetAndEmptyRectanglesAreSafe) {
  const RECT zoom{160, 120, 480, 360};  // level 1 of 640 x 480
  double px = 0;
  double py = 0;
  ClientToFrame(400, 300, 800, 600, zoom, px, py);
  EXPECT_DOUBLE_EQ(px, 320.0);
  EXPECT_DOUBLE_EQ(py, 240.0);
  double bx = 0;
  double by = 0;
  FrameToClient(px, py, 800, 600, zoom, bx, by);
  EXPECT_DOUBLE_EQ(bx, 400.0);
  EXPECT_DOUBLE_EQ(by, 300.0);

  // A client shrunk to nothing, or a frame without size, gives no division by zero.
  ClientToFrame(10, 10, 0, 0, zoom, px, py);
  EXPECT_DOUBLE_EQ(px, 160.0);
  EXPECT_DOUBLE_EQ(py, 120.0);
  FrameToClient(10, 10, 800, 600, RECT{0, 0, 0, 0}, bx, by);
  EXPECT_DOUBLE_EQ(bx, 0.0);
  EXPECT_DOUBLE_EQ(by, 0.0);
}

TEST(IntensityScale, RangeAndSteps) {
  const struct {
    int max_pixel, scale;
    IntensityScale expected;
  } kCases[] = {
      {4096, 2, {3072, 64, 512}},
      // Scale 0: nothing to scroll; the lowest displayed value is 0.
      {4096, 0, {0, 256, 2048}},
      {256, 4, {240, 1, 8}},
      // A damaged scale counts as the nearest end of 0..30.
      {256, -3, {0, 16, 128}},
      {256, 99, {256, 0, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.max_pixel << " scale " << c.scale);
    const IntensityScale s = MakeIntensityScale(c.max_pixel, c.scale);
    EXPECT_EQ(s.max, c.expected.max);
    EXPECT_EQ(s.line, c.expected.line);
    EXPECT_EQ(s.page, c.expected.page);
  }
}

TEST(Placement, RestoredHeightSurfaceWidthAndNavigator) {
  EXPECT_EQ(RestoredClientHeight(400, 640, 480), 300);
  EXPECT_EQ(RestoredClientHeight(401, 640, 480), 301);  // 300.75 rounds up
  EXPECT_EQ(RestoredClientHeight(400, 0, 480), -1);     // no frame width: no aspect rule
  EXPECT_EQ(RoundUp4(401), 404);
  EXPECT_EQ(RoundUp4(400), 400);
  EXPECT_EQ(RoundUp4(0), 0);

  // 640 x 480 at level 1 in an 800 x 600 client: a 100 x 75 outline 10 pixels
  // off the bottom-right corner, the zoom rectangle a quarter of it.
  const Navigator n = MakeNavigator(800, 600, RECT{160, 120, 480, 360}, 640, 480);
  EXPECT_EQ(n.frame.left, 690);
  EXPECT_EQ(n.frame.top, 515);
  EXPECT_EQ(n.frame.right, 790);
  EXPECT_EQ(n.frame.bottom, 590);
  EXPECT_EQ(n.zoom.left, 715);
  EXPECT_EQ(n.zoom.top, 533);
  EXPECT_EQ(n.zoom.right, 765);
  EXPECT_EQ(n.zoom.bottom, 570);
}

}  // namespace
}  // namespace morvane::views

// Projection, axis-cross place and the drags' arithmetic.
#include <gtest/gtest.h>

#include "components/display/beam3d/view_geometry.h"

namespace {

using namespace components::display;

TEST(ViewGeometry, ProjectionOfAWholeFrameInA640x480Panel) {
  // The 3-D view's image rectangle is the panel less its last row and column.
  const BeamProjection p = BeamProjectionFor({0, 0, 639, 479}, 480, {0, 0, 640, 480}, 640, 480);
  EXPECT_EQ(p.viewport_x, 0);
  // GL counts rows from the bottom, so the image's lower edge at 479 in a panel of 480 becomes 480
  // - 479 = 1.
  EXPECT_EQ(p.viewport_y, 1);
  EXPECT_EQ(p.viewport_width, 639);
  EXPECT_EQ(p.viewport_height, 479);
  // The diagonal of 640 x 480 is 800. The box is 800 wide and 800 high, with one third of its
  // height below the centre and two thirds above.
  EXPECT_DOUBLE_EQ(p.diagonal, 800);
  EXPECT_DOUBLE_EQ(p.left, -400);
  EXPECT_DOUBLE_EQ(p.right, 400);
  EXPECT_DOUBLE_EQ(p.bottom, -800.0 / 3);
  EXPECT_DOUBLE_EQ(p.top, 1600.0 / 3);
  EXPECT_DOUBLE_EQ(p.z_near, -800);
  EXPECT_DOUBLE_EQ(p.z_far, 800);
  // Zoomed in, the box follows the zoom rectangle, the depth the frame.
  const BeamProjection z = BeamProjectionFor({0, 0, 639, 479}, 480, {160, 120, 480, 360}, 640, 480);
  // The zoom rectangle of 320 x 240 has a diagonal of 400, half of it on each side.
  EXPECT_DOUBLE_EQ(z.right, 200);
  EXPECT_DOUBLE_EQ(z.z_far, 800);
}

TEST(ViewGeometry, AxisCrossSitsInTheSquareLeftOfTheRightEdge) {
  const AxisCrossPlace place = AxisCrossPlaceFor({0, 0, 639, 479}, 480);
  // h = 479: side 59, left 639 - 144 - 59.
  EXPECT_EQ(place.square.left, 436);
  EXPECT_EQ(place.square.top, 420);
  EXPECT_EQ(place.square.right, 495);
  EXPECT_EQ(place.square.bottom, 479);
  EXPECT_EQ(place.viewport_x, 436);
  // This is -13: the viewport starts below the panel's bottom edge.
  EXPECT_EQ(place.viewport_y, 480 - 479 - 14);
  EXPECT_EQ(place.viewport_size, 59);
}

// A width is worth 180 degrees and a height 90. Three widths make 540, whose remainder by 360 is
// 180, hence 45 + 180 = 225. The tilt is cut to 0 to 90, and half a height gives 239 x 90 / 479 =
// 44.9.
TEST(ViewGeometry, RotateDragTurnsHalfARoundPerWidthAndKeepsTheTilt) {
  const int w = 639, h = 479;
  const struct {
    const char* what;
    vcl::TPoint press, point;
    int tilt, rotate;
  } kCases[] = {
      {"across the width to the right", {0, 100}, {w, 100}, 30, 225},
      {"across the width to the left", {w, 100}, {0, 100}, 30, -135},
      {"three widths: remainder 360", {0, 100}, {3 * w, 100}, 30, 225},
      {"down beyond the image", {10, 0}, {10, 3 * h}, 90, 45},
      {"up beyond the image", {10, 3 * h}, {10, 0}, 0, 45},
      {"half a height down", {10, 0}, {10, h / 2}, 74, 45},  // 30 + trunc(44.9)
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const ViewAngles a = RotateDragAngles({30, 45}, c.press, c.point, w, h);
    EXPECT_EQ(a.tilt, c.tilt);
    EXPECT_EQ(a.rotate, c.rotate);
  }
}

TEST(ViewGeometry, PanOffsetScalesByTheFramesRoomAndTurnsWithTheView) {
  const std::array<int, 4> sign{1, -1, 1, 1};
  // The movement is press less point, here 100 - 50 = 50. A zoom rectangle of 320 x 240 leaves 320
  // columns and 240 rows of the frame to move over.
  PanDrag drag{{100, 100}, {50, 100}, 640, 480, {160, 120, 480, 360}, 639, 479, 0};
  // dx = trunc(320 x 50 / 639) = 25.
  EXPECT_EQ(PanOffset(drag, sign).x, 25);
  EXPECT_EQ(PanOffset(drag, sign).y, 0);
  drag.rotate = 90;
  EXPECT_EQ(PanOffset(drag, sign).x, 0);
  EXPECT_EQ(PanOffset(drag, sign).y, 25);
  // The rotation is still 90 from the step before, so the vertical movement comes out along x.
  drag.point = {100, 40};  // dy = trunc(240 x 60 / 479) = 30, turned: x -30
  drag.press = {100, 100};
  EXPECT_EQ(PanOffset(drag, sign).x, -30);
  EXPECT_EQ(PanOffset(drag, sign).y, 0);
  // The width is a divisor in the scaling, so zero has to be handled before it.
  drag.image_width = 0;  // no image: no pan
  EXPECT_EQ(PanOffset(drag, sign).x, 0);
}

}  // namespace

#include "morvane/views/beam_grid.h"

#include <gtest/gtest.h>

#include "morvane/views/beam_geometry.h"

namespace morvane::views {
namespace {

TEST(BeamGrid, LinesCutTheShownPartIntoEighths) {
  // Zoom level 2 of 640 x 480: lines every 20 frame pixels across and 15 down.
  const RECT zoom = ZoomRect(2, 320, 240, 640, 480);
  ASSERT_EQ(zoom.right - zoom.left, 160);
  const GridLines lines = MakeGridLines(800, 600, zoom);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines.x[i], 100 * (i + 1));  // 20 frame pixels = 100 client pixels
    EXPECT_EQ(lines.y[i], 75 * (i + 1));   // 15 frame pixels = 75 client pixels
  }
  // An odd client width rounds each line to the nearest pixel.
  EXPECT_EQ(MakeGridLines(401, 300, zoom).x[0], 50);  // 50.125
  EXPECT_EQ(MakeGridLines(404, 300, zoom).x[0], 51);  // 50.5
}

TEST(BeamGrid, ScaleTextNamesOneCell) {
  const RECT zoom = ZoomRect(2, 320, 240, 640, 480);
  EXPECT_EQ(GridScaleText(zoom, 1, 9.9, 9.9, "um"), "Grid Scale = (3.960e+02, 2.970e+02) um");
  EXPECT_EQ(GridScaleText(RECT{0, 0, 640, 480}, 0, 1.0, 2.0, "PX"), "Grid Scale = (8.000e+01, 1.200e+02) PX");
}

}  // namespace
}  // namespace morvane::views

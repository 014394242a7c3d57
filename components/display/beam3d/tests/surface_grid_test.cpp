// The decimated grid: its step, plot rectangle, sampling, heights, colours
// and normals, on frames whose values are known.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "components/display/beam3d/surface_grid.h"

namespace {

using components::display::BuildNormals;
using components::display::BuildVertexGrid;
using components::display::DecimationStep;
using components::display::GridSource;
using components::display::PixelValue;
using components::display::SurfaceGrid;
using components::display::TVCLFrame;

std::unique_ptr<TVCLFrame<int>> MakeFrame(int height, int width, int pixel_bits,
                                          const std::function<int(int x, int y)>& value) {
  auto frame = std::make_unique<TVCLFrame<int>>(height, width);
  auto* header = frame->GetHeader();
  header->Height = height;
  header->Width = width;
  header->PixelBits = pixel_bits;
  header->Flags = 0x10;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) frame->GetRow(y)[x] = value(x, y);
  }
  return frame;
}

// A display table whose entry is its own index's low byte, centred.
struct IdentityTable {
  std::array<std::uint8_t, 131072> entries;
  IdentityTable() {
    for (int i = 0; i < 131072; ++i) entries[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i - 65536);
  }
  const std::uint8_t* center() const { return entries.data() + 65536; }
};

TEST(SurfaceGrid, DecimationKeepsAbout120Rows) {
  const struct {
    int resolution, zoom, zoom_height, skip;
  } kCases[] = {
      {0, 0, 480, 4}, {0, 1, 240, 2}, {0, 2, 120, 1},  // the 480-row frame at zoom 0, 1, 2
      {1, 0, 480, 2},                                  // a finer capture resolution halves the step
      {0, 0, 240, 2},                                  // a short zoom rectangle halves it too
      {0, 0, 100, 1},                                  // ... down to 1
      {3, 0, 480, 1},                                  // 4 >> 3 is 0: 1
      {0, 5, 15, 1},                                   // a zoom level far beyond the step
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.resolution << " " << c.zoom << " " << c.zoom_height);
    EXPECT_EQ(DecimationStep(c.resolution, c.zoom, c.zoom_height), c.skip);
  }
}

TEST(SurfaceGrid, AWholeFrameAtZoom0Gives120RowsOf160) {
  IdentityTable table;
  auto frame = MakeFrame(480, 640, 8, [](int, int) { return 0; });
  SurfaceGrid grid;
  BuildVertexGrid(grid, *frame, {{0, 0, 640, 480}, 0, 0, 0, table.center()});
  EXPECT_EQ(grid.FSkip, 4);
  EXPECT_EQ(grid.grid_rows, 120);
  EXPECT_EQ(grid.grid_cols, 160);
  EXPECT_EQ(grid.FPlotRect.right, 640);
  EXPECT_EQ(grid.FPlotCenter.x, 320);
  EXPECT_EQ(grid.FPlotCenter.y, 240);
  EXPECT_EQ(grid.Vertex(0, 0).x, -320);
  EXPECT_EQ(grid.Vertex(0, 0).y, -240);
  EXPECT_EQ(grid.Vertex(119, 159).x, 316);
}

TEST(SurfaceGrid, PlotRectangleTakesWholeStepsInsideTheFrame) {
  // Zoom (5, 3)-(17, 14) at step 4: left 4, width 12; top 0, height 8.
  const vcl::TRect plot = components::display::GridPlotRect({5, 3, 17, 14}, 4, 100, 100);
  EXPECT_EQ(plot.left, 4);
  EXPECT_EQ(plot.right, 16);
  EXPECT_EQ(plot.top, 0);
  EXPECT_EQ(plot.bottom, 8);
  // Cut at the frame's edge.
  EXPECT_EQ(components::display::GridPlotRect({90, 0, 110, 8}, 4, 100, 100).right, 100);
}

TEST(SurfaceGrid, PixelValueIsTheBlockMeanAndRowsAreSampledUpsideDown) {
  // Pixel value 1000 y + x: the mean of a 2 x 2 block at (x, y) is
  // 1000 y + x + 500.5.
  auto frame = MakeFrame(8, 6, 16, [](int x, int y) { return 1000 * y + x; });
  EXPECT_DOUBLE_EQ(static_cast<double>(PixelValue(*frame, 2, 4, 2)), 4502.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(PixelValue(*frame, 5, 7, 1)), 7005);

  IdentityTable table;
  SurfaceGrid grid;
  BuildVertexGrid(grid, *frame, {{0, 0, 6, 8}, 2, 0, 0, table.center()});
  ASSERT_EQ(grid.FSkip, 1);
  ASSERT_EQ(grid.grid_rows, 8);
  // Grid row 0 holds frame row 7, the last.
  const double z_scale = (10.0 / 2) / std::ldexp(1.0, 16 + 7);
  EXPECT_DOUBLE_EQ(grid.Vertex(0, 3).z, 7003 * z_scale);
  EXPECT_DOUBLE_EQ(grid.Vertex(7, 3).z, 3 * z_scale);
}

TEST(SurfaceGrid, HeightsAndColoursFollowScaleBaseDisplayScaleAndDepth) {
  IdentityTable table;
  const struct {
    const char* what;
    int pixel_bits, display_scale, scale_base, value;
    double z;  // in units of D / 2 (D = 10)
    int colour;
  } kCases[] = {
      // 8 bits: value 200 x 128 is 200/256 of full height, table index 200.
      {"8 bits", 8, 0, 0, 200 * 128, 200.0 / 256, 200},
      {"display scale 2", 8, 2, 0, 50 * 128, 4 * 50.0 / 256, 200},
      {"scale base 40", 8, 0, 40, 200 * 128, 160.0 / 256, 200},
      {"camera console's negative depth", -12, 0, 0, 1000 * 128, 1000.0 / 4096, 1000 >> 4 & 0xFF},
      // A fresh header's depth 0 counts as 8 bits.
      {"depth 0", 0, 0, 0, 200 * 128, 200.0 / 256, 200},
      // 4 bits at display scale 7: the shift is -4, taken the other way.
      {"negative shift", 4, 7, 0, 3, 3 * 128.0 / 2048, (3 << 4) & 0xFF},
      // An index beyond the table is held at its last entry.
      {"beyond the table", 8, 0, 0, 1 << 30, std::ldexp(1.0, 30) / 32768, 65535 & 0xFF},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    auto frame = MakeFrame(6, 8, c.pixel_bits, [&](int, int) { return c.value; });
    SurfaceGrid grid;
    BuildVertexGrid(grid, *frame, {{0, 0, 8, 6}, 3, c.scale_base, c.display_scale, table.center()});
    ASSERT_FALSE(grid.empty());
    EXPECT_NEAR(grid.Vertex(2, 2).z, c.z * 5, 1e-9);
    EXPECT_EQ(grid.Colour(2, 2), c.colour);
  }
}

TEST(SurfaceGrid, AnEmptyPlotRectangleLeavesNoSurface) {
  IdentityTable table;
  auto frame = MakeFrame(6, 8, 8, [](int, int) { return 0; });
  SurfaceGrid grid;
  BuildVertexGrid(grid, *frame, {{3, 2, 3, 5}, 0, 0, 0, table.center()});
  EXPECT_TRUE(grid.empty());
  EXPECT_TRUE(grid.FVertices.empty());
}

TEST(SurfaceGrid, NormalsOfAPlaneSlopingAlongX) {
  // z rises by a = 0.5 per column step, so n = (-a, 0, 1) / |.|; the last
  // column and row keep (0, 0, 1).
  IdentityTable table;
  auto frame = MakeFrame(4, 4, 8, [](int x, int) { return x * 32768; });
  SurfaceGrid grid;
  BuildVertexGrid(grid, *frame, {{0, 0, 4, 4}, 2, 0, 0, table.center()});
  BuildNormals(grid);
  const double a = grid.Vertex(0, 1).z - grid.Vertex(0, 0).z;
  const double length = std::sqrt(1 + a * a);
  EXPECT_NEAR(grid.Normal(1, 1).x, -a / length, 1e-12);
  EXPECT_NEAR(grid.Normal(1, 1).y, 0, 1e-12);
  EXPECT_NEAR(grid.Normal(1, 1).z, 1 / length, 1e-12);
  EXPECT_EQ(grid.Normal(1, 3).z, 1);
  EXPECT_EQ(grid.Normal(3, 0).z, 1);
  EXPECT_EQ(grid.Normal(3, 0).x, 0);
}

}  // namespace

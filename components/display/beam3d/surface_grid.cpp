/*
 * Reduces part of a frame to a grid of averaged blocks and gives each block a height, a colour
 * index and, in a second pass, a normal. The step is chosen first, the rectangle is then cut to
 * it, and sampling follows, so every block lies inside the frame. Building the vertices empties
 * the normals, so BuildNormals has to run again after each BuildVertexGrid when lighting is
 * wanted.
 */
#include "components/display/beam3d/surface_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "components/display/beam/beam.h"

namespace components::display {
namespace {

constexpr int kGridRows = 120;
constexpr long long kLutLow = -65536;
constexpr long long kLutHigh = 65535;

// A table index within the display table.
long long TableIndex(long long value, int shift) {
  // Values beyond the table take its end entry: 70,000 with no shift gives 65,535.
  return std::clamp<long long>(ShiftRight(value, shift), kLutLow, kLutHigh);
}

}  // namespace

// At resolution 0 and zoom 0 the step starts at 4; a height of 480 keeps it (120 rows), while 300
// gives only 75 rows and halves it to 2.
int DecimationStep(int capture_resolution, int zoom, int zoom_height) {
  int skip = 4 >> std::clamp(capture_resolution, 0, 3);
  skip >>= std::clamp(zoom, 0, 3);
  // Resolution 1 with zoom 2 shifts down to 0, which would divide by zero in the loop.
  if (skip == 0) skip = 1;
  while (zoom_height / skip < kGridRows && skip > 1) skip /= 2;
  return skip;
}

// With step 4, a span of 10..101 becomes 8..96: the start drops to a multiple of 4 and the width
// of 91 to 88.
vcl::TRect GridPlotRect(const vcl::TRect& zoom, int skip, int frame_width, int frame_height) {
  vcl::TRect plot;
  plot.left = (zoom.left / skip) * skip;
  plot.right = plot.left + ((zoom.right - zoom.left) / skip) * skip;
  plot.top = (zoom.top / skip) * skip;
  plot.bottom = plot.top + ((zoom.bottom - zoom.top) / skip) * skip;
  plot.left = std::max(plot.left, 0);
  plot.top = std::max(plot.top, 0);
  plot.right = std::min(plot.right, frame_width);
  plot.bottom = std::min(plot.bottom, frame_height);
  return plot;
}

// Needs n of at least 1. The sum is 64-bit so that large pixels cannot overflow it, and the mean
// keeps its fraction.
long double PixelValue(const TVCLFrame<int>& frame, int x, int y, int n) {
  long long sum = 0;
  for (int row = y; row < y + n; ++row) {
    const int* pixels = frame.GetRow(row) + x;
    for (int col = 0; col < n; ++col) sum += pixels[col];
  }
  return static_cast<long double>(sum) / (static_cast<long double>(n) * n);
}

void BuildVertexGrid(SurfaceGrid& grid, const TVCLFrame<int>& frame, const GridSource& source) {
  const VCLHeader& header = *frame.GetHeader();
  const vcl::TRect& zoom = source.zoom_rect;
  const int zoom_width = zoom.right - zoom.left;
  const int zoom_height = zoom.bottom - zoom.top;
  grid.FSkip = DecimationStep(header.CaptureResolution, source.zoom, zoom_height);
  grid.FPlotRect = GridPlotRect(zoom, grid.FSkip, header.Width, header.Height);
  const vcl::TRect& plot = grid.FPlotRect;
  grid.FPlotCenter = {plot.left + (plot.right - plot.left) / 2, plot.top + (plot.bottom - plot.top) / 2};
  grid.FVertices.clear();
  grid.FNormals.clear();
  grid.FColorIndex.clear();
  // Cleared before the early return, so an empty rectangle cannot leave the previous grid behind.
  grid.grid_rows = grid.grid_cols = 0;
  if (plot.right <= plot.left || plot.bottom <= plot.top) return;

  const int skip = grid.FSkip;
  grid.grid_rows = (plot.bottom - plot.top) / skip;
  grid.grid_cols = (plot.right - plot.left) / skip;
  const int bits = DisplayBits(header);
  const double diagonal = std::sqrt(double(zoom_width) * zoom_width + double(zoom_height) * zoom_height);
  // At display scale 0, a value 2^(bits + 7) above the base rises half the zoom rectangle's
  // diagonal: 250 for 300 x 400. Each further scale step doubles the height.
  const double z_scale = (diagonal / 2) / std::ldexp(1.0, bits + 7) * std::ldexp(1.0, source.display_scale);
  const double base = source.scale_base * 128.0;
  // One less shift per scale step doubles the index, in line with the height. The base is not
  // subtracted for the colour.
  const int colour_shift = bits - source.display_scale - 1;

  const std::size_t count = static_cast<std::size_t>(grid.grid_rows) * static_cast<std::size_t>(grid.grid_cols);
  grid.FVertices.reserve(count);
  grid.FColorIndex.reserve(count);
  for (int i = 0; i < grid.grid_rows; ++i) {
    // For plot rows 0..480 and step 4, r = 0 samples frame rows 476 to 479 and r = 476 samples 0
    // to 3.
    const int r = plot.top + i * skip;
    // Sampled upside down, so that frame row 0 lies at the far end.
    const int y = plot.bottom + plot.top - r - skip;
    for (int j = 0; j < grid.grid_cols; ++j) {
      const int c = plot.left + j * skip;
      const long double v = PixelValue(frame, c, y, skip);
      grid.FVertices.push_back(
          {double(c - grid.FPlotCenter.x), double(r - grid.FPlotCenter.y), static_cast<double>((v - base) * z_scale)});
      const long long rounded = static_cast<long long>(std::trunc(v + 0.5L));
      grid.FColorIndex.push_back(source.lut_center[TableIndex(rounded, colour_shift)]);
    }
  }
}

// Flat ground gives (0, 0, 1), the same as the preset value. The last row and column keep that
// preset, having no neighbour below or to the right.
void BuildNormals(SurfaceGrid& grid) {
  grid.FNormals.assign(grid.FVertices.size(), GridPoint{0, 0, 1});
  for (int i = 0; i + 1 < grid.grid_rows; ++i) {
    for (int j = 0; j + 1 < grid.grid_cols; ++j) {
      const GridPoint& v0 = grid.Vertex(i, j);
      const GridPoint& v1 = grid.Vertex(i, j + 1);
      const GridPoint& v2 = grid.Vertex(i + 1, j);
      const double ax = v0.x - v1.x, ay = v0.y - v1.y, az = v0.z - v1.z;
      const double bx = v0.x - v2.x, by = v0.y - v2.y, bz = v0.z - v2.z;
      GridPoint n{ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
      const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
      if (length > 0) n = {n.x / length, n.y / length, n.z / length};
      grid.FNormals[static_cast<std::size_t>(i * grid.grid_cols + j)] = n;
    }
  }
}

}  // namespace components::display

// The 3-D view's surface: the shown part of a frame sampled on a coarser grid
// (about 120 rows whatever the zoom), a vertex per grid point with its height
// and display-table colour, and a unit normal per vertex for the lighting.
//
//   SurfaceGrid grid;
//   BuildVertexGrid(grid, frame, {zoom_rect, zoom, scale_base, display_scale, lut_center});
//   BuildNormals(grid);
#pragma once

#include <cstdint>
#include <vector>

#include "components/display/frame/frame.h"
#include "platform/vcl/graphics.h"

namespace components::display {

struct GridPoint {
  double x = 0, y = 0, z = 0;
};

// The grid's fields keep the names the 3-D view gives them, as the view is
// built on this record.
struct SurfaceGrid {
  int FSkip = 1;                          // decimation step in frame pixels
  vcl::TRect FPlotRect{};                 // frame area the grid covers
  vcl::TPoint FPlotCenter{};              // its centre, integer halves
  int grid_rows = 0;                      // grid rows ...
  int grid_cols = 0;                      // ... of this many vertices
  std::vector<GridPoint> FVertices;       // row after row; x, y about the centre
  std::vector<GridPoint> FNormals;        // one per vertex (BuildNormals)
  std::vector<std::int32_t> FColorIndex;  // display-table index per vertex

  bool empty() const { return grid_rows == 0 || grid_cols == 0; }
  std::size_t At(int row, int col) const { return static_cast<std::size_t>(row) * grid_cols + col; }
  const GridPoint& Vertex(int row, int col) const { return FVertices[At(row, col)]; }
  const GridPoint& Normal(int row, int col) const { return FNormals[At(row, col)]; }
  std::int32_t Colour(int row, int col) const { return FColorIndex[At(row, col)]; }
};

// 4 >> capture resolution >> zoom (at least 1), halved while the zoom
// rectangle's height holds fewer than 120 steps.
int DecimationStep(int capture_resolution, int zoom, int zoom_height);

// The zoom rectangle cut to whole steps and to the frame.
vcl::TRect GridPlotRect(const vcl::TRect& zoom_rect, int skip, int frame_width, int frame_height);

// The mean of the n x n pixels from column x and row y on; the block must lie
// in the image.
long double PixelValue(const TVCLFrame<int>& frame, int x, int y, int n);

// What of the view the grid is built from.
struct GridSource {
  vcl::TRect zoom_rect{};
  int zoom = 0;
  int scale_base = 0;                        // raw pixel units
  int display_scale = 0;                     // 0..7
  const std::uint8_t* lut_center = nullptr;  // display table, indexable -65,536..65,535
};

// Rebuilds vertices and colours (not the normals) for a complete frame; an
// empty plot rectangle leaves an empty grid.
void BuildVertexGrid(SurfaceGrid& grid, const TVCLFrame<int>& frame, const GridSource& source);

// The unit normal of (v0 - right) x (v0 - below) per vertex; (0, 0, 1) on the
// last column and the last row.
void BuildNormals(SurfaceGrid& grid);

}  // namespace components::display

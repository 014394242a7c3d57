// Region builders: an aperture (a rotated ellipse or rectangle, or a circle)
// turned into a span table for a frame of width x height. Rows 0 .. height-1
// are written (never more than the table holds), columns always inside the
// frame. Empty rows are (0, -1) from the ellipse and circle, (-1, -2) from the
// rectangle.
#pragma once

#include "components/display/frame/results_records.h"
#include "components/display/results/span_table.h"

namespace components::display {

// draw_shape::kEllipse or kRectangle; any other shape leaves the table.
void GetRegion(const ApertureStruct& aperture, int spans[][2], int width, int height);
// Major and Minor are the two diameters.
void GetEllipseRegion(const ApertureStruct& aperture, int spans[][2], int width, int height);
// Major and Minor are the side lengths; the outline walked with Bresenham's
// lines, each row spanning the outline points it holds.
void GetRectangleRegion(const ApertureStruct& aperture, int spans[][2], int width, int height);
// The disk of radius trunc(Major / 2), by the midpoint circle algorithm.
void GetCircleRegion(const ApertureStruct& aperture, int spans[][2], int width, int height);

}  // namespace components::display

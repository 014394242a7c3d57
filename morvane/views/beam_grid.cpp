/*
 * Places the 2-D grid and words its scale, both from eighths of the zoom rectangle, so lines and
 * text describe the same cells.
 */
#include "morvane/views/beam_grid.h"

#include <cstdio>

#include "morvane/lib/int_math.h"
#include "morvane/lib/number_text.h"
#include "morvane/views/beam_geometry.h"

namespace morvane::views {

GridLines MakeGridLines(int client_w, int client_h, const RECT& zoom) {
  GridLines lines{};
  const double step_x = (zoom.right - zoom.left) * 0.125;
  const double step_y = (zoom.bottom - zoom.top) * 0.125;
  for (int i = 1; i <= 7; ++i) {
    double bx = 0.0;
    double by = 0.0;
    // Lines are set in frame coordinates and then converted, so an 800-pixel client has them at
    // 100, 200 and so on to 700, whatever the zoom.
    FrameToClient(zoom.left + i * step_x, zoom.top + i * step_y, client_w, client_h, zoom, bx, by);
    lines.x[i - 1] = RoundHalfUp(bx);
    lines.y[i - 1] = RoundHalfUp(by);
  }
  return lines;
}

std::string GridScaleText(const RECT& zoom, int resolution, double pixel_h_scale, double pixel_v_scale,
                          const char* unit) {
  const double cell_w = ShiftLeft(zoom.right - zoom.left, resolution) * 0.125 * pixel_h_scale;
  const double cell_h = ShiftLeft(zoom.bottom - zoom.top, resolution) * 0.125 * pixel_v_scale;
  char w[16];
  char h[16];
  char text[80];
  // Each number has its own buffer because both texts must exist when snprintf reads them; longer
  // output is cut to fit text.
  std::snprintf(text, sizeof text, "Grid Scale = (%s, %s) %s", EngNotation(cell_w, w), EngNotation(cell_h, h),
                unit ? unit : "");
  return text;
}

}  // namespace morvane::views

// The grid of the 2-D view: seven lines each way that cut the shown part of the
// frame into 8 x 8 cells, and the text naming one cell's size in the camera's
// pixel unit.
#pragma once

#include <array>
#include <string>

#include "platform/win/kernel/windef.h"

namespace morvane::views {

// Client x of the vertical lines and client y of the horizontal ones.
struct GridLines {
  std::array<int, 7> x;
  std::array<int, 7> y;
};
GridLines MakeGridLines(int client_w, int client_h, const RECT& zoom);

// "Grid Scale = (<cell width>, <cell height>) <unit>" in engineering notation;
// the cell covers 1/8 of the zoom rectangle, 2^resolution sensor pixels per
// frame pixel, at the camera's pixel pitch.
std::string GridScaleText(const RECT& zoom, int resolution, double pixel_h_scale, double pixel_v_scale,
                          const char* unit);

}  // namespace morvane::views

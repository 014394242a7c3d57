/*
 * Computes plot ranges, grid lines, pixel positions, fitted widths and zones, and paints point
 * symbols, all without state of its own. PositionBounds and WidthBounds each fill their half of a
 * PlotBounds; Scale turns an extent into the kind of factor RowOf and ColumnOf multiply by.
 * ZoneCheck compares FittedWidth at a position with the waist widths.
 */
#include "morvane/m2/plot/plot_geometry.h"

#include <algorithm>
#include <cmath>

namespace morvane::plot {
namespace {

void BoundsAtStep(double zL, double zR, int step, PlotBounds& bounds) {
  bounds.left = (static_cast<int>(zL / step) - 1) * step;
  bounds.right = (static_cast<int>(zR / step + 0.5) + 1) * step;
}

}  // namespace

void PositionBounds(double zL, double zR, PlotBounds& bounds) {
  // A run loaded from files may go from far to near.
  if (zR < zL) std::swap(zL, zR);
  int step = 50;
  BoundsAtStep(zL, zR, step, bounds);
  // Frames at one position have no spread to refine against.
  const double spread = zR - zL;
  if (spread <= 0.0) return;
  // From 120 to 180, step 50 gives 50 to 250, a width of 200 against a spread of 60, so step 20 is
  // tried: 100 to 200 is within twice the spread and stays. Integer halving later takes 5 to 2.
  while (step > 1 && bounds.Width() / spread > 2.0) {
    step = step == 50 ? 20 : step / 2;
    BoundsAtStep(zL, zR, step, bounds);
  }
}

int GridStep(int extent) {
  // An extent of 1234 gives 123, cut to 100; 470 gives 47, cut to 40; 85 gives 8.
  int step = std::max(1, extent / 10);
  if (step > 100)
    step -= step % 100;
  else if (step > 10)
    step -= step % 10;
  return step;
}

std::vector<GridLine> GridLines(int from, int to, bool firstLabelled) {
  const int step = GridStep(to - from);
  std::vector<GridLine> lines;
  bool labelled = firstLabelled;
  for (long v = (from / step + 1) * static_cast<long>(step); v < to; v += step) {
    lines.push_back(GridLine{static_cast<int>(v), labelled});
    labelled = !labelled;
  }
  return lines;
}

double Scale(int pixels, int extent) { return static_cast<double>(pixels) / std::max(extent, 1); }

int RowOf(double v, int top, double yScale, int height) {
  // A width equal to top lands on the last row, since rows run downwards; abs also admits a height
  // given as negative.
  return std::abs(height) - static_cast<int>((v - top) * yScale + 0.5) - 1;
}

int ColumnOf(double z, int left, double xScale) { return static_cast<int>((z - left) * xScale); }

double FittedWidth(const M2ResultsStruct& results, bool y, double z) {
  const double w0 = y ? results.Artificial.WaistWidth.y : results.Artificial.WaistWidth.x;
  const double theta = y ? results.Artificial.Divergence.y : results.Artificial.Divergence.x;
  const double z0 = y ? results.Artificial.WaistLocation.y : results.Artificial.WaistLocation.x;
  return std::sqrt(w0 * w0 + theta * theta * (z - z0) * (z - z0));
}

bool HasFit(const M2ResultsStruct& results) { return results.Laser.M2.x != 0.0 && results.Laser.M2.y != 0.0; }

void WidthBounds(double lower, double upper, PlotBounds& bounds) {
  // Limits 90 and 180 give r = 100 and a range of 85 to 185, so the data fill nine tenths of it.
  const double r = (upper - lower) * 10.0 / 9.0;
  bounds.top = static_cast<int>(lower - 0.05 * r);
  bounds.bottom = static_cast<int>(upper + 0.05 * r);
  // Widths in a coarse unit (millimetres) can round to one value.
  if (bounds.bottom <= bounds.top) bounds.bottom = bounds.top + 1;
}

int ZoneCheck(const M2ResultsStruct& results, double z) {
  if (results.Laser.M2.x == 0.0 && results.Laser.M2.y == 0.0) return 1;
  const double fx = FittedWidth(results, false, z), fy = FittedWidth(results, true, z);
  const double w0x = results.Artificial.WaistWidth.x, w0y = results.Artificial.WaistWidth.y;
  const bool within2 = fx < 2 * w0x || fy < 2 * w0y;
  // Before either waist the zone is 1 or 2, even if z is already past the other one; zones 3 to 5
  // need z at or beyond both.
  if (z < results.Artificial.WaistLocation.x || z < results.Artificial.WaistLocation.y) return within2 ? 2 : 1;
  if (within2) return 3;
  if (fx < 4 * w0x || fy < 4 * w0y) return 4;
  return 5;
}

void PaintSymbol(const Surface8& surface, int x, int y, const int* symbol, int width, int height, bool hilite,
                 unsigned char colour) {
  if (surface.bits == nullptr) return;
  // With 100 rows, y = 20 and a symbol 10 high, the top row is 100 - 20 - 1 - 5 = 74.
  const int top = surface.height - y - 1 - height / 2;
  const int left = x - width / 2;
  for (int r = 0; r < height; ++r) {
    const int row = top + r;
    if (row < 0 || row >= surface.height) continue;
    unsigned char* line = surface.bits + static_cast<long>(row) * surface.stride;
    for (int c = 0; c < width; ++c) {
      const int column = left + c;
      if (column < 0 || column >= surface.width) continue;
      const bool set = (symbol[r] & (512 >> c)) != 0;
      if (set != hilite) line[column] = colour;
    }
  }
}

}  // namespace morvane::plot

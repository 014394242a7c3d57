// The arithmetic of the M2 plot, apart from its window: the position range
// and its refinement, the grid steps, the rows and columns of values, the
// width range of a fit, the zones of a table position, and the 10 x 10 point
// symbols painted straight into an 8-bit surface.
//
// Positions are table millimetres, widths the camera's pixel unit (the fit's
// Artificial record: widths in micrometres, divergences in milliradians).
// Rows count from the top of the surface unless a name says otherwise.
#pragma once

#include <vector>

#include "morvane/records/results_records.h"

namespace morvane::plot {

// The plotted range: left/right table positions (mm), top/bottom widths
// (top is the lower width limit).
struct PlotBounds {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// The position range of the frames between zL and zR (either order): step 50
// first, then 20, 10, 5, 2, 1 while the range is more than twice the frames'
// spread. Sets left and right.
void PositionBounds(double zL, double zR, PlotBounds& bounds);

// The grid step of a range `extent`: a tenth of it (at least 1), cut to a
// multiple of 100 above 100, else to a multiple of 10 above 10.
int GridStep(int extent);

// The grid lines over [from, to): every step from the first multiple of the
// step above `from`; every second one labelled, beginning with the first
// (`firstLabelled`) or the second.
struct GridLine {
  int value;
  bool labelled;
  bool operator==(const GridLine&) const = default;
};
std::vector<GridLine> GridLines(int from, int to, bool firstLabelled);

// Pixels per unit over a range; a range of 0 or less counts as 1 (a coarse
// unit can make the rounded width range empty).
double Scale(int pixels, int extent);

// The row of width v on a surface `height` rows high (the grid rule).
int RowOf(double v, int top, double yScale, int height);
// The column of position z.
int ColumnOf(double z, int left, double xScale);

// The fitted width of the x (`y` false) or y axis at z, from the Artificial
// results: sqrt(W0^2 + Theta^2 (z - z0)^2).
double FittedWidth(const M2ResultsStruct& results, bool y, double z);

// True when the results hold a fit (Laser.M2 non-zero on both axes).
bool HasFit(const M2ResultsStruct& results);

// Widens [lower, upper] by 5 % of (upper - lower) / 0.9 on each side into
// top and bottom; the bottom stays above the top.
void WidthBounds(double lower, double upper, PlotBounds& bounds);

// Zone 1..5 of table position z against the fit (1 without a fit).
int ZoneCheck(const M2ResultsStruct& results, double z);

// The symbols, ten rows from the top; bit 512 is the leftmost column.
inline constexpr int kSymbolSize = 10;
inline constexpr int kXSymbol[kSymbolSize] = {0, 390, 462, 252, 120, 120, 252, 462, 390, 0};
inline constexpr int kYSymbol[kSymbolSize] = {0, 390, 462, 252, 120, 48, 48, 48, 48, 0};
inline constexpr int kExcludedSymbol[kSymbolSize] = {0, 0, 0, 120, 120, 120, 120, 0, 0, 0};

// An 8-bit surface: its rows top down, `stride` bytes apart.
struct Surface8 {
  unsigned char* bits = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

// Paints a symbol centred on (x, y), y counted from the bottom: its set bits in
// `colour`, or with `hilite` its clear bits (a filled box with the symbol cut
// out). Only the part inside the surface is written.
void PaintSymbol(const Surface8& surface, int x, int y, const int* symbol, int width, int height, bool hilite,
                 unsigned char colour);

}  // namespace morvane::plot

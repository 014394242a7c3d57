#include "components/display/results/regions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace components::display {
namespace {

int TableRows(int height) { return std::clamp(height, 0, kSpanRows); }

void FillRows(int spans[][2], int rows, int start, int end) {
  for (int y = 0; y < rows; ++y) {
    spans[y][0] = start;
    spans[y][1] = end;
  }
}

// Truncated toward zero and limited to the frame's columns (in double first,
// so that a far-off value never overflows the conversion; NaN gives 0).
int ClampColumn(double x, int width) {
  if (std::isnan(x)) return 0;
  const double limited = std::clamp(x, 0.0, static_cast<double>(width - 1));
  return static_cast<int>(limited);
}

// Corners this far outside bend a rectangle's far-off sides but keep its
// outline walk short; no frame comes near them.
constexpr double kFarOff = 1.0e5;

// Truncated toward zero for a row or column that may lie far outside.
int TruncIndex(double v) { return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -kFarOff, kFarOff)); }

// Widens row y's span to hold column x (first point of a row sets both ends).
struct OutlineRows {
  int (*spans)[2];
  int rows;
  int width;
  bool* met;

  void Add(int x, int y) const {
    if (y < 0 || y >= rows) return;
    const int column = std::clamp(x, 0, width - 1);
    if (!met[y]) {
      met[y] = true;
      spans[y][0] = column;
      spans[y][1] = column;
      return;
    }
    spans[y][0] = std::min(spans[y][0], column);
    spans[y][1] = std::max(spans[y][1], column);
  }

  // Bresenham from (x0, y0) up to, not including, (x1, y1): the coordinate
  // that changes more steps each time, the other when the error allows.
  void Side(int x0, int y0, int x1, int y1) const {
    const long long dx = std::llabs(static_cast<long long>(x1) - x0);
    const long long dy = std::llabs(static_cast<long long>(y1) - y0);
    const int sx = x1 > x0 ? 1 : -1;
    const int sy = y1 > y0 ? 1 : -1;
    const bool x_major = dx > dy;
    const long long major = x_major ? dx : dy, minor = x_major ? dy : dx;
    int x = x0, y = y0;
    int& major_at = x_major ? x : y;
    int& minor_at = x_major ? y : x;
    const int major_step = x_major ? sx : sy, minor_step = x_major ? sy : sx;
    long long e = 2 * minor - major;
    for (long long i = 0; i < major; ++i) {
      Add(x, y);
      if (e < 0) {
        e += 2 * minor;
      } else {
        e += 2 * (minor - major);
        minor_at += minor_step;
      }
      major_at += major_step;
    }
  }
};

}  // namespace

void GetRegion(const ApertureStruct& aperture, int spans[][2], int width, int height) {
  switch (aperture.DrawShape) {
    case draw_shape::kEllipse:
      GetEllipseRegion(aperture, spans, width, height);
      break;
    case draw_shape::kRectangle:
      GetRectangleRegion(aperture, spans, width, height);
      break;
    default:
      break;
  }
}

void GetEllipseRegion(const ApertureStruct& aperture, int spans[][2], int width, int height) {
  const int rows = TableRows(height);
  FillRows(spans, rows, 0, -1);
  if (width <= 0) return;
  const double a = aperture.Major * 0.5, b = aperture.Minor * 0.5;
  const double c = std::cos(-aperture.Rotation), s = std::sin(-aperture.Rotation);
  const double x0 = aperture.CenterXLoc, y0 = aperture.CenterYLoc;
  const double a2 = a * a, b2 = b * b;
  const double A = a2 * s * s + b2 * c * c;
  if (!(A > 0)) return;
  for (int y = 0; y < rows; ++y) {
    const double d = y - y0;
    const double B = 2 * (b2 - a2) * d * c * s / A;
    const double C = ((b2 * s * s + a2 * c * c) * d * d - a2 * b2) / A;
    const double D = B * B - 4 * C;
    if (!(D >= 0)) continue;  // also NaN, from half axes beyond the doubles
    const double root = std::sqrt(D);
    const double lo = x0 + (-B - root) / 2, hi = x0 + (-B + root) / 2;
    if (std::ceil(lo) > hi) continue;
    spans[y][0] = ClampColumn(std::ceil(lo), width);
    spans[y][1] = ClampColumn(hi, width);
  }
}

void GetRectangleRegion(const ApertureStruct& aperture, int spans[][2], int width, int height) {
  const int rows = TableRows(height);
  FillRows(spans, rows, -1, -2);
  if (width <= 0) return;
  const double hw = aperture.Major * 0.5, hh = aperture.Minor * 0.5;
  const double c = std::cos(-aperture.Rotation), s = std::sin(-aperture.Rotation);
  const double x0 = aperture.CenterXLoc, y0 = aperture.CenterYLoc;
  const double corners[4][2] = {{-hw, hh}, {hw, hh}, {hw, -hh}, {-hw, -hh}};
  int cx[4], cy[4];
  for (int i = 0; i < 4; ++i) {
    const double u = corners[i][0], v = corners[i][1];
    cy[i] = TruncIndex(y0 + v * c + u * s);
    cx[i] = TruncIndex(x0 + u * c - v * s);
  }
  bool met[kSpanRows] = {};
  const OutlineRows outline{spans, rows, width, met};
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    outline.Side(cx[i], cy[i], cx[j], cy[j]);
  }
}

void GetCircleRegion(const ApertureStruct& aperture, int spans[][2], int width, int height) {
  const int rows = TableRows(height);
  FillRows(spans, rows, 0, -1);
  if (width <= 0) return;
  // Radii past the frame's reach draw nothing more; the limit keeps the
  // integer steps defined.
  const double half = aperture.Major * 0.5;
  const long long r = std::isnan(half) ? 0 : static_cast<long long>(std::clamp(half, 0.0, kFarOff));
  const double x0 = aperture.CenterXLoc, y0 = aperture.CenterYLoc;
  auto put = [&](double row, double reach) {
    if (!(row > -1.0 && row < rows)) return;  // also NaN
    const int y = static_cast<int>(row);
    spans[y][0] = ClampColumn(x0 - reach, width);
    spans[y][1] = ClampColumn(x0 + reach, width);
  };
  long long x = 0, y = r, e = 3 - 2 * r;
  while (x <= y) {
    put(y0 - y, static_cast<double>(x));
    put(y0 + y, static_cast<double>(x));
    put(y0 - x, static_cast<double>(y));
    put(y0 + x, static_cast<double>(y));
    if (e < 0) {
      e += 4 * x + 6;
    } else {
      e += 4 * (x - y) + 10;
      --y;
    }
    ++x;
  }
}

}  // namespace components::display

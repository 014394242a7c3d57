/*
 * Traces half the outline of a rotated ellipse as a chain of one-pixel moves and gives back the
 * pixel where the chain starts. In each octant two moves are possible, and the conic's value at
 * both targets picks the one closer to the curve. The conic's differences tell when the next
 * octant begins. The first such change restarts the chain at that point, and the fourth one after
 * it ends the trace.
 */
#include "components/display/beam2d/aperture_outline.h"

#include <cmath>
#include <numbers>

namespace components::display {
namespace {

struct Move {
  int dx, dy;
};

struct Octant {
  Move axial, diagonal;
};

// Neighbouring octants share one move, in turn the diagonal and the axial one, so the order of the
// entries matters.
constexpr Octant kOctants[8] = {
    {{0, -1}, {-1, -1}}, {{-1, 0}, {-1, -1}}, {{-1, 0}, {-1, 1}}, {{0, 1}, {-1, 1}},
    {{0, 1}, {1, 1}},    {{1, 0}, {1, 1}},    {{1, 0}, {1, -1}},  {{0, -1}, {1, -1}},
};

// The ellipse as a conic scaled by 2^30: negative inside, zero on it.
struct Conic {
  double A, B, C, S;
  double R(double x, double y) const { return A * x * x + B * y * y + C * x * y - S; }
  double Left(double x, double y) const { return A * (1 - 2 * x) - C * y; }   // move (-1, 0)
  double Right(double x, double y) const { return A * (2 * x + 1) + C * y; }  // move (+1, 0)
  double Up(double x, double y) const { return B * (1 - 2 * y) - C * x; }     // move (0, -1)
  double Down(double x, double y) const { return B * (2 * y + 1) + C * x; }   // move (0, +1)
};

// Even octants end where the outline passes a diagonal direction, odd ones where it turns back
// along an axis. On a circle octant 1 ends once 1 - 2x > 0, at x = 0.
bool LeaveOctant(const Conic& q, int octant, double x, double y) {
  switch (octant) {
    case 0:
      return -q.Left(x, y) < q.Up(x, y);
    case 1:
      return q.Left(x, y) > 0;
    case 2:
      return -q.Down(x, y) < q.Left(x, y);
    case 3:
      return q.Down(x, y) > 0;
    case 4:
      return -q.Right(x, y) < q.Down(x, y);
    case 5:
      return q.Right(x, y) > 0;
    case 6:
      return -q.Up(x, y) < q.Right(x, y);
    default:
      return q.Up(x, y) > 0;
  }
}

}  // namespace

// Angles are not wrapped: anything from pi / 4 up gives 1, anything below -pi / 4 gives 6.
int StartOctant(double rotation) {
  constexpr double quarter = std::numbers::pi / 4;
  if (rotation >= quarter) return 1;
  if (rotation >= 0) return 0;
  if (rotation >= -quarter) return 7;
  return 6;
}

void CalcEllipse(const ApertureStruct& aperture, int* x_out, int* y_out, std::span<std::int8_t> steps) {
  const std::size_t pairs = steps.size() / 2;
  if (pairs == 0) return;
  // Written as negated comparisons so that NaN is refused too; the start point is then left unset.
  if (!(aperture.Major >= 5) || !(aperture.Minor >= 5) || !std::isfinite(aperture.Major) ||
      !std::isfinite(aperture.Minor) || !std::isfinite(aperture.Rotation)) {
    steps[0] = steps[1] = kChainEnd;
    return;
  }
  const double a = aperture.Major / 2, b = aperture.Minor / 2;
  const double c = std::cos(-aperture.Rotation), s = std::sin(-aperture.Rotation);
  const double S = 1073741824.0, a2b2 = a * a * b * b;
  const Conic q{(b * b * c * c + a * a * s * s) / a2b2 * S, (b * b * s * s + a * a * c * c) / a2b2 * S,
                (b * b - a * a) * 2 * s * c / a2b2 * S, S};

  const int cx = static_cast<int>(std::trunc(aperture.CenterXLoc + 0.5));
  const int cy = static_cast<int>(std::trunc(aperture.CenterYLoc + 0.5));
  int x = static_cast<int>(std::trunc(a * c + 0.5));
  int y = static_cast<int>(std::trunc(a * s + 0.5));
  *x_out = cx + x;
  *y_out = cy + y;

  int octant = StartOctant(aperture.Rotation);
  int counter = 0;
  bool restarted = false;
  std::size_t n = 0;  // pairs written, the last one kept for the end
  steps[0] = steps[1] = 0;
  n = 1;
  while (n + 1 < pairs) {
    const Octant& o = kOctants[octant];
    const double axial = std::trunc(q.R(x + o.axial.dx, y + o.axial.dy));
    const double diagonal = std::trunc(q.R(x + o.diagonal.dx, y + o.diagonal.dy));
    // On a tie the axial move is taken.
    const Move m = std::fabs(diagonal) < std::fabs(axial) ? o.diagonal : o.axial;
    steps[2 * n] = static_cast<std::int8_t>(m.dx);
    steps[2 * n + 1] = static_cast<std::int8_t>(m.dy);
    ++n;
    x += m.dx;
    y += m.dy;
    if (LeaveOctant(q, octant, x, y)) {
      octant = (octant + 1) % 8;
      ++counter;
    }
    // Drops the steps made so far, so the chain starts on an octant boundary and not at the
    // rounded end of the axis.
    if (counter == 1 && !restarted) {
      restarted = true;
      *x_out = cx + x;
      *y_out = cy + y;
      n = 0;
      counter = 0;
    }
    if (counter == 4) break;
  }
  steps[2 * n] = steps[2 * n + 1] = kChainEnd;
}

}  // namespace components::display

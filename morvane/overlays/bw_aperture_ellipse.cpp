// BWAperture's ellipse: the conic tracer and DrawEllipse.
//
// The ellipse is A x^2 + B y^2 + C x y + F = 0 about its centre, with the
// coefficients and residuals in fixed point of 30 fraction bits. The tracer
// walks one octant at a time: in each it may step along the octant's major
// axis or diagonally, and takes the step whose residual is nearer 0; u and v,
// the changes of the residual for one step along x and along y, are kept by
// additions. Half of the outline is traced, from the first octant boundary
// through the next four; the other half is its point reflection.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "morvane/overlays/bw_aperture.h"
#include "morvane/overlays/internal/coordinates.h"

using morvane::overlays::kEndStep;
using morvane::overlays::internal::kMaxOutlineCoordinate;
using morvane::overlays::internal::TruncInt;

namespace {

constexpr double kEllipsePi = 3.141592653589793;

// Step directions of the eight octants, counter-clockwise on the screen from
// the right end of an unturned ellipse: 0 and 1 up and left, 2 and 3 down and
// left, 4 and 5 down and right, 6 and 7 up and right.
int StepX(int octant) { return octant < 4 ? -1 : 1; }
int StepY(int octant) { return (octant < 2 || octant > 5) ? -1 : 1; }
// Octants 0, 3, 4 and 7 are steep: their straight step runs along y.
bool SteepOctant(int octant) { return octant == 0 || octant == 3 || octant == 4 || octant == 7; }

// The octant in which the trace of an ellipse turned by `angle` (-90 .. 90)
// starts, at the end of its a-axis.
int StartOctant(LONG angle) {
  if (angle >= 45) return 1;
  if (angle >= 0) return 0;
  if (angle >= -45) return 7;
  return 6;
}

// Half of the list room an ellipse of semi-axes a and b needs, by the
// perimeter estimate 2 pi sqrt((a^2 + b^2) / 2), with the zoom factor and a
// margin of 1.25.
long OutlineRoom(double a, double b, int zoom) {
  const long perimeter = static_cast<long>(2 * kEllipsePi * std::sqrt((a * a + b * b) / 2));
  return static_cast<long>((perimeter << zoom) * 1.25);
}

// A turn by 180 degrees is the same ellipse started from its other end; the
// start octants are known for -90 .. 90.
LONG HalfTurn(LONG angle) {
  LONG turn = angle % 180;
  if (turn > 90) turn -= 180;
  if (turn < -90) turn += 180;
  return turn;
}

// A point about the ellipse's centre.
struct Offset {
  std::int64_t x, y;
};

// The tracer about the ellipse's centre: the conic's coefficients, the point
// (x, y), its residual R, and in the current octant its step directions and
// u and v.
struct ConicTrace {
  std::int64_t A, B, C;
  std::int64_t x, y, R;
  int octant;
  int sx = 0, sy = 0;
  std::int64_t u = 0, v = 0;

  void EnterOctant() {
    sx = StepX(octant);
    sy = StepY(octant);
    u = A * (1 + 2 * sx * x) + C * sx * y;
    v = B * (1 + 2 * sy * y) + C * sy * x;
  }

  // Octants 0, 2, 4 and 6 end where the slope passes 45 degrees, 1 and 5
  // where the outline turns in x, 3 and 7 where it turns in y.
  bool OctantEnds() const {
    if (octant % 2 == 0) return u + v > 0;
    if (octant == 1 || octant == 5) return u > 0;
    return v > 0;
  }

  // Takes the straight or the diagonal step, whichever leaves the residual
  // nearer 0, and appends it to the list as an (x, y) pair.
  void Step(signed char*& list) {
    const std::int64_t cross = sx * sy * C;
    const bool steep = SteepOctant(octant);
    const std::int64_t straight = R + (steep ? v : u);
    const std::int64_t diagonal = R + u + v + cross;
    if (std::llabs(diagonal) < std::llabs(straight)) {
      x += sx;
      y += sy;
      R = diagonal;
      *list++ = static_cast<signed char>(sx);
      *list++ = static_cast<signed char>(sy);
      u += 2 * A + cross;
      v += cross + 2 * B;
    } else if (steep) {
      y += sy;
      R = straight;
      *list++ = 0;
      *list++ = static_cast<signed char>(sy);
      u += cross;
      v += 2 * B;
    } else {
      x += sx;
      R = straight;
      *list++ = static_cast<signed char>(sx);
      *list++ = 0;
      u += 2 * A;
      v += cross;
    }
  }
};

// The tracer at the end of the a-axis of the ellipse of semi-axes a and b
// turned by `turn` (-90 .. 90), in its first octant.
ConicTrace StartAtAxisEnd(double a, double b, LONG turn) {
  const double phi = -turn * kEllipsePi / 180.0;
  const double c = std::cos(phi), s = std::sin(phi);
  const double n = a * a * b * b;
  ConicTrace t{};
  t.A = BWObject::DblToFix(((b * c) * (b * c) + (a * s) * (a * s)) / n);
  t.B = BWObject::DblToFix(((b * s) * (b * s) + (a * c) * (a * c)) / n);
  t.C = BWObject::DblToFix(2 * (b * b - a * a) * s * c / n);
  const std::int64_t F = BWObject::DblToFix(-1.0);
  t.x = TruncInt(a * c + 0.5);
  t.y = TruncInt(a * s + 0.5);
  const auto fix = [](std::int64_t k) { return BWObject::FixToDbl(static_cast<std::int32_t>(k)); };
  t.R = BWObject::DblToFix(fix(t.A) * t.x * t.x + fix(t.B) * t.y * t.y + fix(t.C) * t.x * t.y + fix(F));
  t.octant = StartOctant(turn);
  t.EnterOctant();
  return t;
}

// Traces half of the outline into the list from `first`: the steps up to the
// first octant boundary are dropped, the half starts there, so that its
// reflection meets it, and runs through the next four octants. `start` is
// where it starts, about the centre; false when the list ran out first.
bool TraceHalf(ConicTrace& t, signed char* first, const signed char* end, signed char*& list, Offset& start) {
  list = first;
  bool restarted = false;
  int changes = 0;
  for (;;) {
    if (end - list < 2) return false;
    t.Step(list);
    if (!t.OctantEnds()) continue;
    t.octant = (t.octant + 1) % 8;
    t.EnterOctant();
    if (!restarted) {
      restarted = true;
      list = first;
      start = {t.x, t.y};
    } else if (++changes == 4) {
      return true;
    }
  }
}

}  // namespace

bool BWAperture::CalcEllipse(double cx, double cy, double a, double b, LONG angle, LONG& x0, LONG& y0) {
  DrawListLimit = OutlineRoom(a, b, GetMagnification());  // (2n x 1.25) / 2 bytes
  if (!DrawList.Allocate(DrawListLimit)) {
    ReleaseLists();
    ShowError("Insufficient memory to draw aperture", "No Memory");
    return false;
  }
  const auto overrun = [&] {
    ReleaseLists();
    ShowError("DrawList pointer overrun", "CalcEllipse() Error");
    return false;
  };
  ConicTrace t = StartAtAxisEnd(a, b, HalfTurn(angle));
  const signed char* const end = DrawList.end() - 2;  // room for the end pair
  signed char* list = nullptr;
  Offset start{t.x, t.y};
  const bool traced = TraceHalf(t, DrawList.data(), end, list, start);
  x0 = TruncInt(start.x + cx);
  y0 = TruncInt(start.y + cy);
  if (!traced) return overrun();

  // The half ends where the mirrored half starts, unless the start lay off
  // the traced curve (rounding, thin or nearly round shapes): then it is
  // carried on to that start in a straight line. The mirrored walk runs the
  // same steps backwards and so ends exactly at this half's start, and the
  // outline is closed. A half that closes by itself gets no step.
  const POINT half_end{static_cast<LONG>(x0 + (t.x - start.x)), static_cast<LONG>(y0 + (t.y - start.y))};
  const POINT mirror_start{TruncInt(2 * cx - x0), TruncInt(2 * cy - y0)};
  if (!CalcLine(half_end, mirror_start, list, end)) return overrun();
  list[0] = kEndStep;
  list[1] = kEndStep;
  return true;
}

void BWAperture::DrawEllipse(HDC hdc, bool save, ApertureStruct aper) {
  ReleaseLists();
  SavedFlag = false;
  if (!Beam) return;
  const bool circle = aper.DrawShape == morvane::draw_shape::kCircle;
  const double a = aper.Major / 2;
  const double b = circle ? a : aper.Minor / 2;
  const int rotation = circle ? 0 : aper.Rotation;
  const double c = std::cos(-rotation * kEllipsePi / 180.0), s = std::sin(-rotation * kEllipsePi / 180.0);
  const double centre_x = aper.CenterXLoc, centre_y = aper.CenterYLoc;

  double ox = 0, oy = 0, ax = 0, ay = 0, bx = 0, by = 0;
  Beam->ConvertPixeltoBW(centre_x + 0.5, centre_y + 0.5, ox, oy);
  Beam->ConvertPixeltoBW(centre_x + a * c, centre_y - a * s, ax, ay);
  Beam->ConvertPixeltoBW(centre_x + b * s, centre_y + b * c, bx, by);
  const double a_surface = std::hypot(ax - ox, ay - oy);
  const double b_surface = std::hypot(bx - ox, by - oy);
  // Also false for NaN.
  if (!(a_surface >= 2 && b_surface >= 2)) return;
  const double reach = a_surface > b_surface ? a_surface : b_surface;
  if (!(std::abs(ox) + reach < kMaxOutlineCoordinate && std::abs(oy) + reach < kMaxOutlineCoordinate)) return;

  const double cx = ox + 0.5, cy = oy + 0.5;
  LONG x0 = 0, y0 = 0;
  if (!CalcEllipse(cx, cy, a_surface, b_surface, rotation, x0, y0)) return;
  Sx1 = x0;
  Sy1 = y0;
  Sx2 = TruncInt(2 * cx - x0);
  Sy2 = TruncInt(2 * cy - y0);

  if (save) {
    PixelListLimit = OutlineRoom(a_surface, b_surface, GetMagnification());
    if (!PixelList.Allocate(PixelListLimit)) {
      ReleaseLists();
      ShowError("Insufficient memory to draw aperture", "No Memory");
      return;
    }
    if (!SaveOutline(true)) {
      ReleaseLists();
      ShowError("PixelList pointer overrun", "DrawEllipse() Error");
      return;
    }
  }
  PaintOutline(hdc, true);
  FinishDraw(save, aper);
}

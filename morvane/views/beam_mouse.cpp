/*
 * Calculates what the mouse does to the aperture and the zoomed picture in the 2-D view.
 * AperturePoints and HandleModes produce parallel arrays in one handle order, which HandleUnder
 * combines to turn a pointer position into a drag mode. The drag functions then work in frame
 * pixels around the aperture's centre, while PanShift starts from client pixels.
 */
#include "morvane/views/beam_mouse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "morvane/views/beam_geometry.h"

namespace morvane::views {

namespace {

bool RoundShape(const ApertureStruct& aperture) {
  return aperture.DrawShape == draw_shape::kCircle || aperture.DrawShape == draw_shape::kSquare;
}

double AngleDegrees(double dx, double dy) {
  // Straight up or down is decided by the sign of dy alone; a point on the centre itself counts as
  // -90.
  if (dx == 0.0) return dy > 0.0 ? 90.0 : -90.0;
  return std::atan2(dy, dx) * 180.0 * (1.0 / std::numbers::pi);
}

double AxisLength(const ApertureStruct& aperture, int px, int py) {
  // A pointer 50 pixels from the centre gives a length of 100; one 5 pixels away would give 10 and
  // is raised to 12.
  const double d = std::max(2.0 * std::hypot(px - aperture.CenterXLoc, py - aperture.CenterYLoc), 12.0);
  return std::trunc(d + 0.5);
}

}  // namespace

std::array<DRAGGING_MODE, kHandleCount> HandleModes(const ApertureStruct& aperture) {
  const DRAGGING_MODE minor = RoundShape(aperture) ? DRAGGING_APERTURE_MAJORAXIS : DRAGGING_APERTURE_MINORAXIS;
  // The order must match the offsets in AperturePoints: four corners, two major ends, two minor
  // ends, centre.
  return {DRAGGING_APERTURE_ROTATION,
          DRAGGING_APERTURE_ROTATION,
          DRAGGING_APERTURE_ROTATION,
          DRAGGING_APERTURE_ROTATION,
          DRAGGING_APERTURE_MAJORAXIS,
          DRAGGING_APERTURE_MAJORAXIS,
          minor,
          minor,
          DRAGGING_APERTURE_CENTER};
}

std::array<POINT, kHandleCount> AperturePoints(const ApertureStruct& aperture, const FrameToClientPoint& to_client) {
  const bool round = RoundShape(aperture);
  // Half axes in whole pixels; guarded so that a damaged value cannot overflow.
  // Copies: the record is packed, and std::clamp binds references.
  const double major_axis = aperture.Major;
  const double minor_axis = aperture.Minor;
  // Halved and truncated, so a length of 101 reaches 50 pixels each way from the centre.
  const double major = std::trunc(std::clamp(major_axis, -1e9, 1e9) / 2);
  const double minor = round ? major : std::trunc(std::clamp(minor_axis, -1e9, 1e9) / 2);
  struct Offset {
    double x, y;
  };
  std::array<Offset, kHandleCount> offsets{};
  if (round) {
    // A round shape has no corners to turn, so its four rotation handles collapse onto the centre.
    // The real centre handle comes last and therefore wins in HandleUnder.
    offsets = {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {major, 0}, {-major, 0}, {0, minor}, {0, -minor}, {0, 0}}};
  } else {
    offsets = {{{-major, -minor},
                {major, -minor},
                {major, minor},
                {-major, minor},
                {major, 0},
                {-major, 0},
                {0, minor},
                {0, -minor},
                {0, 0}}};
  }
  const double a = round ? 0.0 : aperture.Rotation * std::numbers::pi / 180.0;
  const double c = std::cos(a);
  const double s = std::sin(a);
  std::array<POINT, kHandleCount> points{};
  for (int i = 0; i < kHandleCount; ++i) {
    const double x = offsets[i].x * c + offsets[i].y * s + aperture.CenterXLoc;
    // Rows grow downward, hence the minus: at 90 degrees the first major end lies above the centre
    // row.
    const double y = -offsets[i].x * s + offsets[i].y * c + aperture.CenterYLoc;
    double bx = 0.0;
    double by = 0.0;
    to_client(x + 0.5, y + 0.5, bx, by);
    points[i] = POINT{RoundHalfUp(bx), RoundHalfUp(by)};
  }
  return points;
}

bool Near(POINT pointer, POINT target, int half) {
  // Widened before subtracting so that distant points cannot overflow; a half of 6 accepts offsets
  // from -5 to 5.
  return std::abs(static_cast<long long>(pointer.x) - target.x) < half &&
         std::abs(static_cast<long long>(pointer.y) - target.y) < half;
}

DRAGGING_MODE HandleUnder(const std::array<POINT, kHandleCount>& points,
                          const std::array<DRAGGING_MODE, kHandleCount>& modes, POINT pointer) {
  DRAGGING_MODE mode = DRAGGING_NONE;
  for (int i = 0; i < kHandleCount; ++i) {
    // There is no early exit, so where handles overlap the later one takes the pointer.
    if (Near(pointer, points[i], kHandleHitHalf)) mode = modes[i];
  }
  return mode;
}

int NearestHandle(const std::array<POINT, kHandleCount>& points, POINT press) {
  int best = 0;
  double best_distance = 0.0;
  for (int i = 0; i < kHandleCount; ++i) {
    const double dx = static_cast<double>(points[i].x) - press.x;
    const double dy = static_cast<double>(points[i].y) - press.y;
    // Squared distances order the handles just as real ones would, without a root.
    const double distance = dx * dx + dy * dy;
    if (i == 0 || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

void DragMajorAxis(ApertureStruct& aperture, int px, int py) {
  aperture.Major = AxisLength(aperture, px, py);
  if (RoundShape(aperture)) {
    // Dragging the major axis to 50 with a minor axis of 80 shrinks a circle's minor to 50,
    // whereas an ellipse has its major held at 80.
    if (aperture.Minor > aperture.Major) aperture.Minor = aperture.Major;
  } else if (aperture.Major < aperture.Minor) {
    aperture.Major = aperture.Minor;
  }
}

void DragMinorAxis(ApertureStruct& aperture, int px, int py) {
  aperture.Minor = AxisLength(aperture, px, py);
  // The minor axis stops at the major one, so this drag never lengthens the major axis.
  if (aperture.Minor > aperture.Major) aperture.Minor = aperture.Major;
}

// Adds the angle the pointer swept around the centre to the saved rotation. Half turns are then
// removed, since they leave the axes on the same lines: 80 plus a sweep of 30 is 110, which
// becomes -70.
int DragRotation(const ApertureStruct& aperture, POINT from, int px, int py, int saved) {
  const double a1 = AngleDegrees(px - aperture.CenterXLoc, py - aperture.CenterYLoc);
  const double a0 = AngleDegrees(from.x - aperture.CenterXLoc, from.y - aperture.CenterYLoc);
  // Reduced first (same result) so that a damaged rotation cannot loop long.
  long long r = static_cast<long long>(std::trunc(saved + a1 - a0)) % 360;
  while (r < -90) r += 180;
  while (r > 90) r -= 180;
  return static_cast<int>(r);
}

POINT PanShift(const RECT& zoom, POINT pointer, POINT press, int client_w, int client_h) {
  if (client_w <= 0 || client_h <= 0) return POINT{0, 0};
  const double dx = (zoom.right - zoom.left) * ((static_cast<double>(pointer.x) - press.x) / client_w * 1.5);
  const double dy = (zoom.bottom - zoom.top) * ((static_cast<double>(pointer.y) - press.y) / client_h * 1.5);
  // Already negated, so the result is added to the rectangle, unlike that of PanShift3D: 160 of
  // 640 client pixels over a 160-wide zoom rectangle give -60.
  return POINT{-static_cast<int>(std::trunc(dx)), -static_cast<int>(std::trunc(dy))};
}

}  // namespace morvane::views

/*
 * Turns the 3-D view's geometry and pointer movements into plain numbers, with no state kept
 * between calls. MakeProjection fills a Projection in two stages: first the centring, angles and
 * horizontal scale, then the vertical scale, which it finds by sending two probe points through
 * Transform. The drag helpers work from the values at the press, so a caller can recompute the
 * result from the same start on each move.
 */
#include "morvane/views/beam3d_geometry.h"

#include <algorithm>
#include <cmath>

namespace morvane::views {

int Quadrant(int rotate) {
  // The remainder of a negative angle is negative in C++, hence the second + 360: -50 becomes 310,
  // and (310 + 45) / 90 gives quadrant 3, while 320 wraps to quadrant 0.
  const int r = (rotate % 360 + 360) % 360;
  return (r + 45) % 360 / 90;
}

Decimation Decimate(int height, int zoom) {
  Decimation d;
  // A height of 480 halves to 240 and then 120, so slice is 2; at zoom 0 that leaves shift 2, an
  // averaging of 4, and from zoom 2 upwards shift stays 0.
  for (int h = height; h > 160; h /= 2) ++d.slice;
  if (d.slice >= zoom) d.shift = d.slice - zoom;
  return d;
}

Point3D Projection::Transform(Point3D p, int rotation, int tilt) const {
  // Height is scaled before any rotation, so ScaleZ stretches the model's own vertical axis
  // whatever the tilt. The first translation then puts the rectangle's middle at the origin, which
  // makes both rotations turn about it.
  p.Y *= ScaleZ;
  return p.Translate(preTransX, 0.0, preTransZ)
      .RotateY(rotation)
      .RotateX(tilt)
      .Scale(ScaleX, ScaleY, 1.0)
      .Translate(TransX, TransY, 0.0);
}

Projection MakeProjection(const RECT& r3, const RECT& client, int rotate, int tilt) {
  Projection p;
  p.ClientRect = client;
  p.CosRotate = Point3D::cosd(rotate);
  p.SinRotate = Point3D::sind(rotate);
  p.CosTilt = Point3D::cosd(tilt);
  p.SinTilt = Point3D::sind(tilt);
  const double w = static_cast<double>(r3.right - r3.left);
  const double h = static_cast<double>(r3.bottom - r3.top);
  // The floor of 1 keeps the division by diag defined for an empty rectangle.
  const double diag = std::max(1.0, std::trunc(std::sqrt(w * w + h * h)));
  const double client_w = static_cast<double>(client.right - client.left);
  const double client_h = static_cast<double>(client.bottom - client.top);
  p.ScaleX = client_w / diag;
  p.ScaleY = p.ScaleX;
  p.TransX = client_w * 0.5;
  p.TransY = std::max(h, w) * 0.5 * p.ScaleY;
  p.preTransX = -(r3.left + w * 0.5);
  // The sign is opposite to preTransX because depth is the negated frame row, as in the probe
  // points below.
  p.preTransZ = r3.top + h * 0.5;
  // Must be 1 while the probes run, since Transform multiplies by it and the factor is measured
  // from unscaled heights.
  p.ScaleZ = 1.0;
  const Point3D low(r3.right - 1, 0.0, -(r3.bottom - 1.0));
  const Point3D high(r3.right - 1, 256.0, -(r3.bottom - 1.0));
  const double y1 = p.Transform(low, 45, 0).Y;
  const double y2 = p.Transform(high, 45, 0).Y;
  // For a 640 x 480 rectangle in an 800 x 600 client, ScaleY is 1, y1 is 320 and y2 is 576, so
  // ScaleZ becomes 280 / 256 * 0.95, about 1.04.
  p.ScaleZ = (client_h - y1) / (y2 - y1) * 0.95;
  return p;
}

POINT TiltRotateDrag(int rotate, int tilt, int dx, int dy, int w, int h) {
  // The full width stands for 270 degrees but one drag is held to 180: 200 of 600 pixels add 90,
  // taking a start of 300 to 30.
  const int r = w > 0 ? std::clamp(Projection::Trunc(180.0 * 1.5 * dx / w), -180, 180) : 0;
  const int t = h > 0 ? std::clamp(Projection::Trunc(90.0 * 2.0 * dy / h), -90, 90) : 0;
  const long long turned = (static_cast<long long>(rotate) + r + 360) % 360;
  return POINT{static_cast<LONG>(turned < 0 ? turned + 360 : turned),
               static_cast<LONG>(std::clamp(static_cast<long long>(tilt) + t, 0LL, 90LL))};
}

POINT PanShift3D(int rotate, int dx, int dy, int w, int h, int frame_w, int frame_h, const RECT& zoom) {
  const double fx = w > 0 ? static_cast<double>(dx) / w : 0.0;
  const double fy = h > 0 ? static_cast<double>(dy) / h : 0.0;
  // Only the part of the frame outside the zoom rectangle is spread over the client, so an
  // unzoomed view yields no shift.
  const int sx = Projection::Trunc((frame_w - (zoom.right - zoom.left)) * fx);
  const int sy = Projection::Trunc((frame_h - (zoom.bottom - zoom.top)) * fy);
  const double c = Point3D::cosd(rotate);
  const double s = Point3D::sind(rotate);
  return POINT{Projection::Trunc(c * sx) - Projection::Trunc(s * sy),
               Projection::Trunc(s * sx) + Projection::Trunc(c * sy)};
}

POINT CursorIn3D(POINT cursor, const RECT& zoom, const RECT& r3, int averaging, bool cross_hatch) {
  if (cross_hatch && averaging > 0) {
    return POINT{(cursor.x - zoom.left) / averaging + r3.left, (cursor.y - zoom.top) / averaging + r3.top};
  }
  return POINT{cursor.x - zoom.left + r3.left, cursor.y - zoom.top + r3.top};
}

int SecondCursorAngle(int angle) {
  // Widened before adding so that a large angle cannot overflow; the remainder limits the folding
  // to a few steps. A half turn leaves a line unchanged: 30 becomes 120, then -60.
  long long a = (angle + 90LL) % 360;
  while (a > 90) a -= 180;
  while (a < -90) a += 180;
  return static_cast<int>(a);
}

}  // namespace morvane::views

// The arithmetic of the 3-D beam view that needs no window: which corner of
// the shown area is the front edge for a rotation, how far a tall area is
// decimated, the projection of a frame point onto the drawing surface, the
// vertical scale, and what a tilt/rotate or pan drag makes of the pointer's
// movement.
#pragma once

#include "morvane/views/point3d.h"
#include "platform/win/kernel/windef.h"

namespace morvane::views {

// The widest surface and the longest line of points the view draws.
inline constexpr int kMaxSurfaceColumns = 4096;

// The quadrant of a rotation: ((rotate + 45) mod 360) / 90, the rotation
// taken into 0..359 first.
int Quadrant(int rotate);

// How a shown rectangle of `height` rows at zoom level `zoom` is decimated:
// `slice` halvings bring the height to 160 or less; lines are averaged (or
// skipped) by 2^shift where shift = slice - zoom, when that is not negative.
struct Decimation {
  int slice = 0;
  int shift = 0;
  int averaging() const { return 1 << shift; }
};
Decimation Decimate(int height, int zoom);

// The model-to-surface transform of the view: the stored sines, cosines,
// scales and translations, and the drawing rectangle every point is held in.
struct Projection {
  double preTransX = 0.0, preTransZ = 0.0;
  double ScaleZ = 1.0;
  double SinRotate = 0.0, CosRotate = 1.0, SinTilt = 0.0, CosTilt = 1.0;
  double ScaleX = 1.0, ScaleY = 1.0;
  double TransX = 0.0, TransY = 0.0;
  RECT ClientRect{};

  // Frame column x, height y (display units above the base) and depth z to
  // the surface column x and row y, clamped into ClientRect, rows top down.
  void FastTransform(int& x, int& y, int z) const {
    const double xs = ((x + preTransX) * CosRotate + (z + preTransZ) * SinRotate) * ScaleX + TransX;
    const double ys =
        (y * ScaleZ * CosTilt - ((z + preTransZ) * CosRotate - (x + preTransX) * SinRotate) * SinTilt) * ScaleY +
        TransY;
    x = Clamp(Trunc(xs + 0.5), ClientRect.left, ClientRect.right - 1);
    const int t = Clamp(Trunc(ys + 0.5), ClientRect.top, ClientRect.bottom - 1);
    y = ClientRect.top + ClientRect.bottom - 1 - t;
  }

  // The full transform of one model point at any rotation and tilt.
  Point3D Transform(Point3D p, int rotation, int tilt) const;

  // A double truncated toward zero, held to the int range.
  static int Trunc(double v) {
    if (!(v > -2147483648.0)) return v != v ? 0 : -2147483647 - 1;
    if (v >= 2147483647.0) return 2147483647;
    return static_cast<int>(v);
  }
  static int Clamp(int v, long lo, long hi) {
    return v < lo ? static_cast<int>(lo) : (v > hi ? static_cast<int>(hi) : v);
  }
};

// The projection of the shown rectangle `r3` into `client` (the drawing
// rectangle, its width a multiple of 4) at a rotation and tilt: centred, as
// wide as the client for the rectangle's diagonal, a display value of 256
// above the base rising to 95 % of the room above the base level at tilt 0.
Projection MakeProjection(const RECT& r3, const RECT& client, int rotate, int tilt);

// Rotation and tilt after a right drag of (dx, dy) client pixels in a client
// of w x h, begun at `rotate` and `tilt`.
POINT TiltRotateDrag(int rotate, int tilt, int dx, int dy, int w, int h);

// The shift of the zoom rectangle for a pan drag of (dx, dy) client pixels,
// turned by the view's rotation: the new rectangle is the old one moved by
// minus the result.
POINT PanShift3D(int rotate, int dx, int dy, int w, int h, int frame_w, int frame_h, const RECT& zoom);

// The cursor position in the shown rectangle: frame pixel `cursor` of the
// zoom rectangle `zoom`, divided by the decimation with cross-hatching.
POINT CursorIn3D(POINT cursor, const RECT& zoom, const RECT& r3, int averaging, bool cross_hatch);

// The angle of the second cursor line: angle + 90 brought into -90..90.
int SecondCursorAngle(int angle);

}  // namespace morvane::views

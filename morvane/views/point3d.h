// Point3D: a point of three doubles with rotations in whole degrees, scaling
// and translation. Every operation returns a new point. The 3-D beam view and
// the tilt/rotate window tilt with RotateX and turn with RotateY.
#pragma once

class Point3D {
 public:
  Point3D() = default;
  Point3D(double x, double y, double z) : X(x), Y(y), Z(z) {}

  Point3D RotateX(int a) const;
  Point3D RotateY(int a) const;
  Point3D RotateZ(int a) const;
  Point3D Scale(double sx, double sy, double sz) const { return {X * sx, Y * sy, Z * sz}; }
  Point3D Translate(double tx, double ty, double tz) const { return {X + tx, Y + ty, Z + tz}; }

  // cos of |a| mod 360 degrees; sind(a) = cosd(90 - a).
  static double cosd(long long a);
  static double sind(long long a) { return cosd(90 - a); }

  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;
};

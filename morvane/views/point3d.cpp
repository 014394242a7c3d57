/*
 * Each rotation keeps the coordinate of its own axis and mixes the other two by the angle's cosine
 * and sine, both computed through cosd.
 */
#include "morvane/views/point3d.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

// Cosine is even, so dropping the sign is harmless, and sind still keeps its own: sind(-90) =
// cosd(180) = -1.
double Point3D::cosd(long long a) {
  // Wide, so that 90 - a of any int angle exists.
  const long long folded = std::llabs(a) % 360;
  return std::cos(static_cast<double>(folded) * std::numbers::pi / 180.0);
}

Point3D Point3D::RotateX(int a) const {
  const double c = cosd(a);
  const double s = sind(a);
  return {X, Y * c - Z * s, Y * s + Z * c};
}

Point3D Point3D::RotateY(int a) const {
  const double c = cosd(a);
  const double s = sind(a);
  return {X * c + Z * s, Y, -X * s + Z * c};
}

Point3D Point3D::RotateZ(int a) const {
  const double c = cosd(a);
  const double s = sind(a);
  return {X * c - Y * s, X * s + Y * c, Z};
}

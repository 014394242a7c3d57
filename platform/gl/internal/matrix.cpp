/*
 * Supplies the arithmetic that carries positions and normals from one space to the next. Builders
 * start from the identity and fill in only the entries their transform needs, and Times chains the
 * results. Normals take a separate 3 x 3 matrix derived from the finished model-view matrix, since
 * uneven scaling would tilt them if they were moved like points.
 */
#include "platform/gl/internal/matrix.h"

#include <cmath>
#include <numbers>

namespace gl::internal {

Vec4 Matrix::Apply(const Vec4& v) const {
  // The fourth column is multiplied by w, so a translation moves points with w = 1 but not
  // directions with w = 0.
  return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z + At(0, 3) * v.w,
          At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z + At(1, 3) * v.w,
          At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z + At(2, 3) * v.w,
          At(3, 0) * v.x + At(3, 1) * v.y + At(3, 2) * v.z + At(3, 3) * v.w};
}

Matrix Matrix::Times(const Matrix& right) const {
  // The result is built apart from both operands, so it can be assigned back to either of them.
  Matrix product;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += At(row, k) * right.At(k, column);
      product.At(row, column) = sum;
    }
  }
  return product;
}

Matrix Ortho(double left, double right, double bottom, double top, double z_near, double z_far) {
  Matrix o;
  // For bounds 0 and 640 the scale is 2 / 640 and the offset -1, so x = 320 maps to 0 and x = 640
  // to 1.
  o.At(0, 0) = 2 / (right - left);
  o.At(1, 1) = 2 / (top - bottom);
  // The sign is negative because the view looks along -z: with planes 0 and 10, z = -10 maps to 1.
  o.At(2, 2) = -2 / (z_far - z_near);
  o.At(0, 3) = -(right + left) / (right - left);
  o.At(1, 3) = -(top + bottom) / (top - bottom);
  o.At(2, 3) = -(z_far + z_near) / (z_far - z_near);
  return o;
}

Matrix Rotation(double degrees, double x, double y, double z) {
  const double length = std::sqrt(x * x + y * y + z * z);
  // The formula below holds for a unit axis only, so (0, 0, 2) is reduced to (0, 0, 1).
  x /= length;
  y /= length;
  z /= length;
  const double radians = degrees * std::numbers::pi / 180;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  const double t = 1 - c;
  // A positive angle turns counter-clockwise seen from the axis tip: 90 degrees about z takes (1,
  // 0, 0) to (0, 1, 0).
  Matrix r;
  r.At(0, 0) = x * x * t + c;
  r.At(0, 1) = x * y * t - z * s;
  r.At(0, 2) = x * z * t + y * s;
  r.At(1, 0) = y * x * t + z * s;
  r.At(1, 1) = y * y * t + c;
  r.At(1, 2) = y * z * t - x * s;
  r.At(2, 0) = x * z * t - y * s;
  r.At(2, 1) = y * z * t + x * s;
  r.At(2, 2) = z * z * t + c;
  return r;
}

NormalMatrix NormalMatrix::Of(const Matrix& mv) {
  const double a = mv.At(0, 0), b = mv.At(0, 1), c = mv.At(0, 2);
  const double d = mv.At(1, 0), e = mv.At(1, 1), f = mv.At(1, 2);
  const double g = mv.At(2, 0), h = mv.At(2, 1), i = mv.At(2, 2);
  const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // A model-view matrix that doubles x alone has determinant 2, and its normal matrix halves x and
  // keeps y and z.
  NormalMatrix n;
  if (det == 0) {
    n.m.fill(0);
    return n;
  }
  // The inverse's transpose is the cofactor matrix over the determinant.
  n.m = {(e * i - f * h) / det,  -(d * i - f * g) / det, (d * h - e * g) / det,
         -(b * i - c * h) / det, (a * i - c * g) / det,  -(a * h - b * g) / det,
         (b * f - c * e) / det,  -(a * f - c * d) / det, (a * e - b * d) / det};
  return n;
}

// The result is not brought back to unit length, so scaling in the model-view matrix also changes
// the brightness of lit vertices.
Vec3 NormalMatrix::Apply(const Vec3& v) const {
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
          m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

}  // namespace gl::internal

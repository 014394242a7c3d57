// 4 x 4 matrices in GL's column-major order, and the transforms the layer
// builds from its calls.
#pragma once

#include <array>

namespace gl::internal {

struct Vec4 {
  double x = 0, y = 0, z = 0, w = 1;
};

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

// m[column * 4 + row].
struct Matrix {
  std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Matrix Identity() { return {}; }
  double At(int row, int column) const { return m[static_cast<std::size_t>(column * 4 + row)]; }
  double& At(int row, int column) { return m[static_cast<std::size_t>(column * 4 + row)]; }

  Vec4 Apply(const Vec4& v) const;
  // This matrix times `right` (so `right` acts first).
  Matrix Times(const Matrix& right) const;
};

// glOrtho's matrix; the caller has refused equal bounds.
Matrix Ortho(double left, double right, double bottom, double top, double z_near, double z_far);
// glRotated's matrix: `degrees` about the axis (x, y, z), which must not be 0.
Matrix Rotation(double degrees, double x, double y, double z);

// The matrix that carries normals: the inverse transpose of the upper left
// 3 x 3 of `model_view` (a singular one gives the zero matrix, whose normals
// light nothing).
struct NormalMatrix {
  std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major
  static NormalMatrix Of(const Matrix& model_view);
  Vec3 Apply(const Vec3& n) const;
};

}  // namespace gl::internal

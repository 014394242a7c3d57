/*
 * Works out one colour index from a material, the lights, and a vertex's position and normal. It
 * adds up a diffuse and a specular weight over the enabled lights, then uses the two sums to blend
 * the material's three indices. With no light enabled both sums are 0, which leaves the ambient
 * index, capped at the specular one.
 */
#include "platform/gl/internal/lighting.h"

#include <algorithm>
#include <cmath>

namespace gl::internal {
namespace {

double Luminance(const std::array<double, 4>& rgba) { return 0.30 * rgba[0] + 0.59 * rgba[1] + 0.11 * rgba[2]; }

Vec3 Unit(Vec3 v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero vector stays zero instead of becoming NaN, and its dot products then contribute
  // nothing.
  if (length == 0) return v;
  return {v.x / length, v.y / length, v.z / length};
}

double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

std::array<Light, kMaxLights> DefaultLights() {
  std::array<Light, kMaxLights> lights{};
  lights[0].diffuse = {1, 1, 1, 1};
  lights[0].specular = {1, 1, 1, 1};
  return lights;
}

double LitIndex(const Material& material, const std::array<Light, kMaxLights>& lights, const Vec4& eye,
                const Vec3& normal) {
  double diffuse = 0;
  double specular = 0;
  for (const Light& light : lights) {
    if (!light.enabled) continue;
    Vec3 to_light;
    // With w = 0 the position is a direction, the same for every vertex; otherwise the direction
    // runs from the vertex to the light.
    if (light.position.w == 0) {
      to_light = Unit({light.position.x, light.position.y, light.position.z});
    } else {
      const double ew = eye.w == 0 ? 1 : eye.w;
      to_light =
          Unit({light.position.x / light.position.w - eye.x / ew, light.position.y / light.position.w - eye.y / ew,
                light.position.z / light.position.w - eye.z / ew});
    }
    const double n_dot_l = std::max(0.0, Dot(normal, to_light));
    diffuse += n_dot_l * Luminance(light.diffuse);
    if (n_dot_l > 0) {
      // The viewer's direction is (0, 0, 1), so adding 1 to z gives the sum of the light and view
      // directions.
      const Vec3 half = Unit({to_light.x, to_light.y, to_light.z + 1});
      const double n_dot_h = std::max(0.0, Dot(normal, half));
      specular += std::pow(n_dot_h, material.shininess) * Luminance(light.specular);
    }
  }
  const double s = std::min(specular, 1.0);
  const double am = material.ambient_index;
  // With indices 10, 20 and 30, diffuse 0.5 and s = 0.2, this gives 10 + 0.5 * 0.8 * 10 + 0.2 * 20
  // = 18.
  const double index = am + diffuse * (1 - s) * (material.diffuse_index - am) + s * (material.specular_index - am);
  // The diffuse sum has no cap of its own: for the same indices, diffuse 3 and s = 0 give 40,
  // which is held to 30.
  return std::min(index, material.specular_index);
}

}  // namespace gl::internal

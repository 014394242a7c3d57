// Colour-index lighting as GL 1.1 defines it for a viewer at infinity, without
// attenuation or spot lights (the defaults). Each light adds diffuse weight
// d' = (n . VP) x the light's diffuse luminance and specular weight
// s' = (n . h)^shininess x its specular luminance (only where n . VP > 0),
// luminance being 0.30 red + 0.59 green + 0.11 blue. With s = min(s', 1) the
// index is am + d'(1 - s)(dm - am) + s(sm - am), at most sm.
#pragma once

#include <array>

#include "platform/gl/internal/matrix.h"

namespace gl::internal {

inline constexpr int kMaxLights = 8;

struct Light {
  bool enabled = false;
  std::array<double, 4> diffuse{0, 0, 0, 1};
  std::array<double, 4> specular{0, 0, 0, 1};
  Vec4 position{0, 0, 1, 0};  // eye coordinates
};

struct Material {
  double ambient_index = 0;
  double diffuse_index = 1;
  double specular_index = 1;
  double shininess = 0;
};

// The lights in their GL defaults (light 0 white, the others black).
std::array<Light, kMaxLights> DefaultLights();

// The index of a vertex at `eye` (eye coordinates) with normal `normal` (eye
// coordinates, used as given).
double LitIndex(const Material& material, const std::array<Light, kMaxLights>& lights, const Vec4& eye,
                const Vec3& normal);

}  // namespace gl::internal

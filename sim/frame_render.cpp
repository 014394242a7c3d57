#include "sim/frame_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace sim {
namespace {

// Light below this (counts) is left out: it would round to nothing.
constexpr double kCutoff = 1e-3;

// Standard normal deviates, the same in every run.
constexpr std::size_t kNormals = 1 << 16;
const std::array<float, kNormals>& Normals() {
  static const auto table = [] {
    std::array<float, kNormals> t{};
    std::mt19937_64 engine(0x5EED);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (std::size_t i = 0; i < kNormals; i += 2) {
      // Box-Muller: two deviates from two uniforms.
      const double u1 = 1.0 - uniform(engine);
      const double u2 = uniform(engine);
      const double r = std::sqrt(-2.0 * std::log(u1));
      t[i] = static_cast<float>(r * std::cos(2 * std::numbers::pi * u2));
      t[i + 1] = static_cast<float>(r * std::sin(2 * std::numbers::pi * u2));
    }
    return t;
  }();
  return table;
}

std::uint64_t Mix(std::uint64_t x) {  // splitmix64
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A small fast generator, one per row.
struct RowNoise {
  explicit RowNoise(std::uint64_t seed) : state(Mix(seed) | 1) {}
  float Next(const std::array<float, kNormals>& normals) {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return normals[(state * 0x2545F4914F6CDD1Dull) >> 48];
  }
  std::uint64_t state;
};

// The coefficients of exp(-(A X² + B X Y + C Y²)), the beam at (X, Y) from its
// centre, y growing downwards, the first axis at `rotation` counter-clockwise.
struct Quadratic {
  double A, B, C;
};
Quadratic BeamQuadratic(const Spot& spot) {
  const double theta = -spot.rotation_deg * std::numbers::pi / 180.0;
  const double c = std::cos(theta), s = std::sin(theta);
  const double ia = 1.0 / (spot.radius_x * spot.radius_x), ib = 1.0 / (spot.radius_y * spot.radius_y);
  return {2.0 * (c * c * ia + s * s * ib), 4.0 * c * s * (ia - ib), 2.0 * (s * s * ia + c * c * ib)};
}

// Adds the beam's light along one row: columns i_lo..i_hi of the row whose
// sensor x is x0 + i·step, at sensor row y.
void BeamRow(const Quadratic& q, const Spot& spot, double peak, double x0, int step, double y, int i_lo, int i_hi,
             float* light) {
  const double Y = y - spot.centre_y;
  const double X0 = x0 - spot.centre_x;
  const double a = q.A * step * step;
  const double b = step * (2.0 * q.A * X0 + q.B * Y);
  const double c = q.A * X0 * X0 + q.B * X0 * Y + q.C * Y * Y;
  const double crest = -b / (2.0 * a);
  if (peak * std::exp(-(c - b * b / (4.0 * a))) < kCutoff) return;  // the beam misses this row
  const int start =
      static_cast<int>(std::clamp(std::llround(crest), static_cast<long long>(i_lo), static_cast<long long>(i_hi)));
  const double at_start = peak * std::exp(-(a * start * start + b * start + c));
  const double fall = std::exp(-2.0 * a);
  light[start] = static_cast<float>(at_start);
  // Away from the crest the light only falls, so a walk stops at the cutoff.
  double f = at_start;
  double ratio = std::exp(-(a * (2.0 * start + 1.0) + b));
  for (int i = start + 1; i <= i_hi; ++i) {
    f *= ratio;
    ratio *= fall;
    if (f < kCutoff) break;
    light[i] = static_cast<float>(f);
  }
  f = at_start;
  ratio = std::exp(-(a * (1.0 - 2.0 * start) - b));
  for (int i = start - 1; i >= i_lo; --i) {
    f *= ratio;
    ratio *= fall;
    if (f < kCutoff) break;
    light[i] = static_cast<float>(f);
  }
}

template <class Pixel>
void FinishRow(const float* light, int width, const Exposure& e, RowNoise& noise, Pixel* out) {
  const auto& normals = Normals();
  const float pedestal = static_cast<float>(e.pedestal);
  const float read_noise = static_cast<float>(e.read_noise);
  const float gain = static_cast<float>(e.gain);
  const float top = static_cast<float>(e.max_value);
  for (int i = 0; i < width; ++i) {
    const float v = light[i];
    float n = v + pedestal;
    if (v > 0.0f) n += std::sqrt(v * gain) * noise.Next(normals);
    if (read_noise > 0.0f) n += read_noise * noise.Next(normals);
    n = std::clamp(std::nearbyint(n), 0.0f, top);
    out[i] = static_cast<Pixel>(n);
  }
}

template <class Pixel>
void Render(const CaptureGeometry& g, int sensor_width, int sensor_height, const Exposure& e, Pixel* buffer) {
  const int step = 1 << g.resolution;
  const Quadratic q = BeamQuadratic(e.spot);
  const double peak = e.spot.peak * e.scale;
  // Columns whose sensor x lies on the sensor.
  const int i_lo = g.first_column >= 0 ? 0 : (-g.first_column + step - 1) / step;
  const int i_hi = std::min(g.width - 1, (sensor_width - 1 - g.first_column) / step);
  std::vector<float> light(static_cast<std::size_t>(g.width));
  for (int k = 0; k < g.height; ++k) {
    Pixel* out = buffer + static_cast<std::size_t>(k) * g.width;
    const int board_row = g.first_row + k * step;
    const int y = g.lens ? board_row : sensor_height - 1 - board_row;
    if (y < 0 || y >= sensor_height || i_lo > i_hi) {
      std::fill(out, out + g.width, Pixel{0});
      continue;
    }
    if (e.test_pattern) {
      for (int i = 0; i < g.width; ++i) {
        const int x = g.first_column + i * step;
        out[i] = static_cast<Pixel>(((i % 2) ? x : y) % (e.max_value + 1));
      }
      continue;
    }
    std::fill(light.begin(), light.end(), 0.0f);
    if (peak > 0.0) BeamRow(q, e.spot, peak, g.first_column, step, y, i_lo, i_hi, light.data());
    RowNoise noise(e.seed * 0x100000001B3ull + static_cast<std::uint64_t>(k));
    FinishRow(light.data(), g.width, e, noise, out);
    // Columns off the sensor read nothing.
    std::fill(out, out + std::min(i_lo, g.width), Pixel{0});
    if (i_hi + 1 < g.width) std::fill(out + i_hi + 1, out + g.width, Pixel{0});
  }
}

}  // namespace

void RenderCapture(const CaptureGeometry& geometry, int sensor_width, int sensor_height, const Exposure& exposure,
                   std::byte* buffer) {
  if (geometry.width <= 0 || geometry.height <= 0) return;
  if (exposure.bytes) {
    Render(geometry, sensor_width, sensor_height, exposure, reinterpret_cast<std::uint8_t*>(buffer));
  } else {
    Render(geometry, sensor_width, sensor_height, exposure, reinterpret_cast<std::uint16_t*>(buffer));
  }
}

}  // namespace sim

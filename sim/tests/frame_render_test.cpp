// The camera's rendering: which sensor pixel lands where, and how light
// becomes counts.
#include "sim/frame_render.h"

#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int kSensorWidth = 752;
constexpr int kSensorHeight = 544;

sim::Exposure PatternExposure() {
  sim::Exposure e;
  e.test_pattern = true;
  e.max_value = 4095;
  return e;
}

std::vector<std::uint16_t> Render(const sim::CaptureGeometry& g, const sim::Exposure& e) {
  std::vector<std::uint16_t> pixels(static_cast<std::size_t>(g.width) * g.height, 0xFFFF);
  sim::RenderCapture(g, kSensorWidth, kSensorHeight, e, reinterpret_cast<std::byte*>(pixels.data()));
  return pixels;
}

// The board counts rows from the bottom of the sensor unless a lens inverts
// the image: a window at image rows 40..279 starts at board row 264 and its
// buffer runs from image row 279 upwards.
TEST(FrameRender, TheBufferHoldsTheWindowAsTheBoardReadsIt) {
  const struct {
    sim::CaptureGeometry g;
    int first_image_row;  // of buffer row 0
    int row_step;         // image rows from one buffer row to the next
  } kCases[] = {
      {{16, 240, 112, 264, 0, false}, 279, -1},
      {{16, 240, 112, 40, 0, true}, 40, 1},
      {{16, 60, 112, 264, 2, false}, 279, -4},  // every fourth pixel at resolution 2
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.first_image_row);
    const auto pixels = Render(c.g, PatternExposure());
    const int step = 1 << c.g.resolution;
    for (int k = 0; k < c.g.height; ++k) {
      const std::uint16_t* row = &pixels[static_cast<std::size_t>(k) * c.g.width];
      ASSERT_EQ(row[0], c.first_image_row + k * c.row_step) << "row " << k;  // even columns: the image row
      ASSERT_EQ(row[3], c.g.first_column + 3 * step);                        // odd columns: the sensor column
    }
  }
}

TEST(FrameRender, PixelsOffTheSensorReadNothing) {
  const sim::CaptureGeometry g{40, 4, kSensorWidth - 20, 0, 0, true};
  sim::Exposure e;
  e.pedestal = 10;
  const auto pixels = Render(g, e);
  EXPECT_EQ(pixels[19], 10);
  EXPECT_EQ(pixels[20], 0);
  const auto below = Render({8, 2, 0, kSensorHeight, 0, true}, e);
  EXPECT_EQ(std::accumulate(below.begin(), below.end(), 0), 0);
}

// Noise-free (gain 0 silences the photon noise): every pixel is the beam's
// light rounded, which sums to the beam's energy.
TEST(FrameRender, ANoiseFreeBeamMatchesTheModelPixelForPixel) {
  sim::Exposure e;
  e.spot = {300.4, 250.7, 41.0, 23.0, 35.0, 3000.0};
  e.gain = 0.0;
  e.max_value = 65535;
  const sim::CaptureGeometry g{600, 500, 0, 0, 0, true};
  const auto pixels = Render(g, e);
  const double theta = -35.0 * M_PI / 180.0;
  double total = 0;
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      const double X = x - e.spot.centre_x, Y = y - e.spot.centre_y;
      const double u = X * std::cos(theta) + Y * std::sin(theta);
      const double v = -X * std::sin(theta) + Y * std::cos(theta);
      const double light = 3000.0 * std::exp(-2.0 * (u * u / (41.0 * 41.0) + v * v / (23.0 * 23.0)));
      ASSERT_NEAR(pixels[y * g.width + x], light, 0.5 + 1e-3) << x << "," << y;
      total += pixels[y * g.width + x];
    }
  }
  EXPECT_NEAR(total, 3000.0 * M_PI * 41.0 * 23.0 / 2.0, 0.001 * total);
}

TEST(FrameRender, LightIsScaledOffsetClippedAndHeldToThePixelDepth) {
  sim::Exposure e;
  e.spot = {50, 50, 5, 5, 0, 1000.0};
  e.gain = 0.0;
  e.scale = 0.5;
  e.pedestal = 7.0;
  e.max_value = 255;
  const sim::CaptureGeometry g{100, 100, 0, 0, 0, true};
  auto pixels = Render(g, e);
  EXPECT_EQ(pixels[50 * 100 + 50], 255);  // 500 + 7 saturates an 8-bit pixel
  EXPECT_EQ(pixels[0], 7);                // the dark level
  e.pedestal = -3.0;                      // black set below the dark: the faint edge is clipped
  e.max_value = 4095;
  pixels = Render(g, e);
  EXPECT_EQ(pixels[50 * 100 + 50], 497);
  EXPECT_EQ(pixels[0], 0);
  e.bytes = true;
  e.max_value = 255;
  std::vector<std::uint8_t> bytes(100 * 100);
  sim::RenderCapture(g, kSensorWidth, kSensorHeight, e, reinterpret_cast<std::byte*>(bytes.data()));
  EXPECT_EQ(bytes[50 * 100 + 50], 255);
  EXPECT_EQ(bytes[50 * 100 + 58], static_cast<std::uint8_t>(std::nearbyint(500 * std::exp(-2.0 * 64 / 25) - 3)));
}

TEST(FrameRender, NoiseIsPhotonNoisePlusReadNoiseAndRepeatsWithItsSeed) {
  sim::Exposure e;
  e.spot = {256, 256, 1e6, 1e6, 0, 400.0};  // a flat field of 400 counts
  e.gain = 2.0;
  e.pedestal = 100.0;
  e.read_noise = 3.0;
  e.seed = 42;
  const sim::CaptureGeometry g{256, 256, 128, 128, 0, true};
  const auto first = Render(g, e);
  EXPECT_EQ(Render(g, e), first);
  e.seed = 43;
  EXPECT_NE(Render(g, e), first);
  double sum = 0, squares = 0;
  for (std::uint16_t p : first) {
    sum += p;
    squares += double(p) * p;
  }
  const double n = static_cast<double>(first.size());
  const double mean = sum / n;
  const double variance = squares / n - mean * mean;
  EXPECT_NEAR(mean, 500.0, 0.2);
  EXPECT_NEAR(variance, 400.0 * 2.0 + 9.0 + 1.0 / 12, 0.05 * 809);  // photon, read and rounding noise
}

}  // namespace

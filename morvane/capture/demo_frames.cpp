/*
 * Fills a driver buffer with a synthetic picture for demo mode, in bytes or 16-bit words. A caller
 * first turns a text into a shape and draws the random numbers of a spot, then passes both to
 * FillDemoFrame, which picks the value type, scale and ceiling. From there one template serves
 * both depths, so a change to a shape reaches both. Nothing is kept between calls: the same
 * arguments give the same picture, and the randomness comes in only through the draws.
 */
#include "morvane/capture/demo_frames.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace morvane::capture {
namespace {

template <class Value>
void FillBlock(Value* buffer, int width, int rows, int scale) {
  // Rows alternate between (32, 96) and (224, 160), columns within them.
  const Value even_row[2] = {static_cast<Value>(32 * scale), static_cast<Value>(96 * scale)};
  const Value odd_row[2] = {static_cast<Value>(224 * scale), static_cast<Value>(160 * scale)};
  for (int y = 0; y < rows; ++y) {
    const Value* pair = (y & 1) ? odd_row : even_row;
    Value* row = buffer + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) row[x] = pair[x & 1];
  }
}

// sqrt(P) exp(-(i - centre)^2 / width^2) for i = 0..n-1.
std::vector<double> Profile(int n, int centre, int width, double peak) {
  // A spot is the product of a column and a row profile, so exp is evaluated width + rows times
  // instead of once per pixel. Each profile carries the square root of the peak: for 200 both hold
  // about 14.14 at the centre, and their product is 200 again. The width must not be 0; Fill tests
  // that before coming here.
  std::vector<double> profile(static_cast<std::size_t>(n));
  const double root = std::sqrt(peak);
  const double inverse = 1.0 / (static_cast<double>(width) * width);
  for (int i = 0; i < n; ++i) {
    const double d = i - centre;
    profile[static_cast<std::size_t>(i)] = root * std::exp(-d * d * inverse);
  }
  return profile;
}

template <class Value>
Value Level(double v, double top) {
  // Adding 0.5 makes the truncating cast round to nearest. The ceiling is applied while the value
  // is still a double, because a byte peak can reach 259, which would not fit: 259.5 becomes 255.
  return static_cast<Value>(std::min(v + 0.5, top));
}

template <class Value>
void FillGauss(Value* buffer, int width, int rows, const SpotDraws& d, double top) {
  const std::vector<double> xs = Profile(width, d.xcenter, d.xwidth, d.peak);
  const std::vector<double> ys = Profile(rows, d.ycenter, d.ywidth, d.peak);
  for (int y = 0; y < rows; ++y) {
    Value* row = buffer + static_cast<std::size_t>(y) * width;
    const double fy = ys[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) row[x] = Level<Value>(xs[static_cast<std::size_t>(x)] * fy, top);
  }
}

// Turns the spot of the frame's own `height` rows; a row the buffer holds
// beyond them stays as cleared.
template <class Value>
void FillGaussRotate(Value* buffer, int width, int height, const SpotDraws& d, int angle_deg, double top) {
  const int rows = height;
  const std::vector<double> xs = Profile(width, d.xcenter, d.xwidth, d.peak);
  const std::vector<double> ys = Profile(rows, d.ycenter, d.ywidth, d.peak);
  const double theta = angle_deg * std::numbers::pi / 180.0;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  // Each source point lands where the turn takes it; a later point overwrites
  // an earlier one, places no point reaches stay 0.
  for (int y = 0; y < rows; ++y) {
    const double dy = y - d.ycenter;
    const double fy = ys[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) {
      const double dx = x - d.xcenter;
      // A turn about the spot's centre, with 0.5 added for rounding. At 90 degrees a point 10
      // columns right of the centre (dx 10, dy 0) lands in the centre column, 10 rows further down
      // the buffer.
      const double xpos = dx * c - dy * s + d.xcenter + 0.5;
      const double ypos = dy * c + dx * s + d.ycenter + 0.5;
      // Truncation toward zero, as the integer conversion does; the bounds
      // are tested in double so no far point overflows an int.
      const double tx = std::trunc(xpos);
      const double ty = std::trunc(ypos);
      if (tx < 0.0 || tx >= width || ty < 0.0 || ty >= rows) continue;
      buffer[static_cast<std::size_t>(ty) * width + static_cast<std::size_t>(tx)] =
          Level<Value>(xs[static_cast<std::size_t>(x)] * fy, top);
    }
  }
}

template <class Value>
void Fill(DemoShape shape, Value* buffer, int width, int height, int buffer_number, const SpotDraws& draws,
          int angle_deg, int scale, double top) {
  const int rows = DemoRows(height);
  const std::size_t values = static_cast<std::size_t>(width) * rows;
  switch (shape) {
    case DemoShape::kBlock:
      FillBlock(buffer, width, rows, scale);
      return;
    case DemoShape::kFlat:
      // Buffer 2 is black and the others hold 2, or 32 in words, so successive flat frames differ
      // as the buffers take turns.
      std::fill(buffer, buffer + values, static_cast<Value>(buffer_number == 2 ? 0 : 2 * scale));
      return;
    case DemoShape::kGauss:
    case DemoShape::kGaussRotate:
      // Small frames get here: DrawSpot divides by 12 and by 8, so a side below 8 always draws a
      // width of 0.
      if (draws.xwidth == 0 || draws.ywidth == 0) {
        std::fill(buffer, buffer + values, Value{0});  // no spot rather than a division by zero
        return;
      }
      if (shape == DemoShape::kGauss) {
        FillGauss(buffer, width, rows, draws, top);
      } else {
        // The turned spot writes only the places it reaches, so an earlier picture would show
        // through without this clearing.
        std::fill(buffer, buffer + values, Value{0});
        FillGaussRotate(buffer, width, height, draws, angle_deg, top);
      }
      return;
    case DemoShape::kFrame:
    case DemoShape::kOther:
      return;
  }
}

}  // namespace

DemoShape ParseDemoShape(const char* text) {
  static constexpr struct {
    const char* text;
    DemoShape shape;
  } kShapes[] = {
      {"Frame", DemoShape::kFrame},
      {"Block", DemoShape::kBlock},
      {"Flat", DemoShape::kFlat},
      {"Gauss", DemoShape::kGauss},
      {"GaussRotate", DemoShape::kGaussRotate},
  };
  for (const auto& entry : kShapes) {
    if (std::strcmp(text, entry.text) == 0) return entry.shape;
  }
  return DemoShape::kOther;
}

SpotDraws DrawSpot(int width, int height, DemoDepth depth, const DemoRandom& random) {
  SpotDraws d;
  // The centre stays in the middle half of the frame: a width of 640 gives columns 160 to 479. The
  // initial draws follow a fixed order, so a seeded generator repeats the same spot.
  d.xcenter = random(width / 2) + width / 4;
  d.ycenter = random(height / 2) + height / 4;
  d.xwidth = random(width / 8) + width / 12;
  d.ywidth = random(height / 8) + height / 12;
  d.peak = depth == DemoDepth::kBytes ? random(60) + 200 : random(960) + 3200;
  return d;
}

// An odd height gains one row, 479 becoming 480, while an even one is unchanged.
int DemoRows(int height) { return height <= 0 ? 0 : (height + 1) / 2 * 2; }

void FillDemoFrame(DemoShape shape, DemoDepth depth, void* buffer, int width, int height, int buffer_number,
                   const SpotDraws& draws, int angle_deg) {
  if (!buffer || width <= 0 || height <= 0) return;
  if (depth == DemoDepth::kBytes) {
    Fill(shape, static_cast<std::uint8_t*>(buffer), width, height, buffer_number, draws, angle_deg, 1, 255.0);
  } else {
    Fill(shape, static_cast<std::uint16_t*>(buffer), width, height, buffer_number, draws, angle_deg, 16, 4095.0);
  }
}

}  // namespace morvane::capture

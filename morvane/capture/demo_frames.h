// Synthetic frames for demo mode, written into a driver buffer as the board
// would fill it: rows of `width` values from the start of the buffer, bytes
// for the 8-bit board, 16-bit values (16 times the 8-bit ones) for the
// others.
//
//   const DemoShape shape = ParseDemoShape("GaussRotate");
//   const SpotDraws draws = DrawSpot(width, height, DemoDepth::kWords, random);
//   FillDemoFrame(shape, DemoDepth::kWords, buffer, width, height, buffer_number, draws, random(180) - 90);
//
// The rows written are the rows the pixel processor reads: the height rounded
// up to even (it pairs rows, so a turned-over frame of odd height reads one
// row below the last). The extra row continues the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace morvane::capture {

enum class DemoShape {
  kFrame,        // the buffer is left as it is
  kBlock,        // checkerboard of 2 x 2 cells
  kFlat,         // one value, by buffer number
  kGauss,        // a Gaussian spot at a random place
  kGaussRotate,  // the same, turned by a random angle
  kOther,        // an unknown text: the buffer is left as it is
};

// The registry text of a shape, compared exactly (case matters).
DemoShape ParseDemoShape(const char* text);

enum class DemoDepth { kBytes, kWords };

// The five random draws of a spot: its centre and 1/e half-widths in pixels
// and its peak in buffer values (200..259, or 3200..4159 for 16 bits).
struct SpotDraws {
  int xcenter = 0;
  int ycenter = 0;
  int xwidth = 0;
  int ywidth = 0;
  int peak = 0;
};

// Uniform integers 0..n-1 (0 when n is 0).
using DemoRandom = std::function<int(int n)>;

// Draws a spot for a frame of width x height, in the order centre x, centre
// y, width x, width y, peak.
SpotDraws DrawSpot(int width, int height, DemoDepth depth, const DemoRandom& random);

// Rows of the buffer a frame of `height` rows takes.
int DemoRows(int height);

// Writes the shape into `buffer` (DemoRows(height) rows of `width` values;
// the caller makes sure they fit). `buffer_number` (1..3) chooses the flat
// value, `draws` the spot and `angle_deg` its turn. A spot whose width is 0 is
// no spot: the frame is all 0.
void FillDemoFrame(DemoShape shape, DemoDepth depth, void* buffer, int width, int height, int buffer_number,
                   const SpotDraws& draws, int angle_deg);

}  // namespace morvane::capture

// The road of a capture's samples into a frame's pixels: the gamma table,
// the row order that undoes interlacing and flipping, and the per-pixel
// scaling, reference subtraction, table lookup and accumulation. Plain
// buffers only; TCapture feeds them from the driver and its frame store.
//
//   BuildGammaLUT(centre, 8, 2.0);                  // entries -(N-1) .. N-1
//   RowOrder order = RowIndices(480, true, 1);
//   PixelRoad road{width, height, 7, nullptr, centre, 8};
//   double sum = ProcessCapture(source, rows, road, order, Pass::Store, target, nullptr, {});
#pragma once

#include <cstdint>

namespace components::capture {

// Depth the gamma table is built for: 1..15 bits, so that its entries
// ±(2^b × 128 − 1) stay inside the 4,194,304-entry halves of its block.
int GammaDepth(int pixel_bits);
// N − 1 for depth b (after GammaDepth): the largest index built.
std::int32_t GammaLimit(int bits);
// Entries −(N−1) .. N−1 around centre; a gamma of 0 or below is the identity.
void BuildGammaLUT(std::int32_t* centre, int bits, double gamma);

// Source rows of frame rows 2j (first + j·step) and 2j + 1 (second + j·step).
struct RowOrder {
  int first = 0;
  int second = 0;
  int step = 0;
};
// height is the frame's; interlaced 0 progressive, 1 first field first,
// other values second field first.
RowOrder RowIndices(int height, bool lens, int interlaced);

struct PixelRoad {
  int width = 0;
  int height = 0;
  int shift = 7;                            // s × 2^shift
  const std::int32_t* reference = nullptr;  // width × height pixels, or none
  const std::int32_t* lut = nullptr;        // the gamma table's centre
  int bits = 8;                             // depth the table was built for
};

enum class Pass {
  Store,  // target = q
  First,  // accumulator = q
  Add,    // accumulator += q
  Last,   // target = finished (q + accumulator)
};

// How the last capture of an averaged or summed frame ends.
struct Finish {
  bool average = false;
  int frames = 1;  // A
  int clip = 0;    // summing only: (2^|PixelBits| − 1) × 128
};

// Processes one capture whose buffer holds source_rows rows of width
// samples; a row the order names outside them reads as zeros. Returns the
// sum of the looked-up values q.
double ProcessCapture(const std::uint8_t* source, int source_rows, const PixelRoad& road, RowOrder order, Pass pass,
                      std::int32_t* target, std::int32_t* accumulator, const Finish& finish);
double ProcessCapture(const std::int16_t* source, int source_rows, const PixelRoad& road, RowOrder order, Pass pass,
                      std::int32_t* target, std::int32_t* accumulator, const Finish& finish);

// Sample scaling exponent for a 16-bit source.
int SampleShift16(bool gen2, bool console, int frame_pixel_bits);

// Mean and deviation of an averaged frame from its capture means.
struct FrameStatistics {
  double mean = 0;
  double deviation = 0;
};
FrameStatistics AverageStatistics(const double* means, int frames);

}  // namespace components::capture

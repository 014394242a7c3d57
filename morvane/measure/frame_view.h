// A read-only view of the pixels of one frame, as the measurement kernels take
// it: the first pixel, the distance between rows and the part that holds data.
//
// Frames keep 16-bit signed fixed-point pixels (a camera value shifted left by
// the header's PixelBitsFraction) in an allocation of 2,048 x 2,048; the capture
// size says how much of it, from row 0 and column 0, holds the frame.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

// Frames are at most this large; the per-frame work tables are sized by it.
inline constexpr int kMaxFrameRows = 2048;
inline constexpr int kMaxFrameCols = 2048;

struct FrameView {
  const std::int16_t* pixels = nullptr;  // pixel (0, 0)
  std::ptrdiff_t stride = 0;             // pixels from one row to the next
  int n_rows = 0;                        // rows holding data (capture size y)
  int n_cols = 0;                        // columns holding data (capture size x)
  int pixel_bits_fraction = 0;           // fraction bits: a count is a pixel / 2^this

  const std::int16_t* Row(int y) const { return pixels + y * stride; }
  // The pixel at column x, row y; 0 outside the data (an empty capture).
  std::int16_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= n_cols || y >= n_rows) return 0;
    return Row(y)[x];
  }
};

}  // namespace morvane

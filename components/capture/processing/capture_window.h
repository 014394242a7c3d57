// The buffer a capture window is captured into, and what the window needs of
// it. A window is checked once, where it is set: the pixel road walks the
// window's rows rounded up to even, so a buffer must hold that many rows of
// the window's width; the camera console's frame holds its own size only.
// The road itself reads no more whole rows than the buffer holds.
//
//   const CaptureSource board{8388608, 2};
//   if (std::string refusal = WindowRefusal(4096, 2048, board); !refusal.empty()) throw ...;
//   const int rows = SourceRows(632, board);   // the rows the road may read
#pragma once

#include <cstddef>
#include <string>

namespace components::capture {

struct CaptureSource {
  std::size_t bytes = 0;  // what the buffer holds; 0: no buffer yet, nothing to check against
  int sample_bytes = 2;   // 1 (the first-generation 8-bit board) or 2
  // A source of one size only (the console's frame): its width and height; 0: any.
  int fixed_width = 0;
  int fixed_height = 0;
};

// The rows the road walks for a window of `height` rows.
long long WalkedRows(int height);

// The size message when the window cannot be captured from the source;
// empty when it can. A negative size is never a window.
std::string WindowRefusal(int width, int height, const CaptureSource& source);

// Whole rows of `width` samples in the source (0 for a width below 1).
int SourceRows(int width, const CaptureSource& source);

}  // namespace components::capture

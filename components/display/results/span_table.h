// The measurement region of a frame as a span table: for each frame row one
// inclusive pair of columns, start then end; a row whose start is greater
// than its end holds no pixel. Only the frame's first Height rows mean
// anything. The table has room for the tallest frame the component measures.
#pragma once

#include <cstdint>

namespace components::display {

inline constexpr int kSpanRows = 2048;
// Frames wider than this are refused too: the profiles and the products of a
// column and a pixel are sized for it.
inline constexpr int kMaxFrameColumns = 2048;

using SpanRow = int[2];  // start, end

// The whole frame: rows 0 .. height-1 from column 0 to width-1.
inline void WholeFrameSpans(int spans[][2], int width, int height) {
  for (int y = 0; y < height && y < kSpanRows; ++y) {
    spans[y][0] = 0;
    spans[y][1] = width - 1;
  }
}

// The pixels of a frame as the computations read them: row after row without
// gaps, Height rows of Width int32 values.
struct PixelFrame {
  const std::int32_t* pixels = nullptr;
  int width = 0;
  int height = 0;

  const std::int32_t* Row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * width; }
  // A frame the computations can measure: pixels there, and rows and columns
  // within the span table and the profiles.
  bool Measurable() const {
    return pixels != nullptr && width > 0 && height > 0 && width <= kMaxFrameColumns && height <= kSpanRows;
  }
};

}  // namespace components::display

#include "morvane/measure/percent_width.h"

#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

// Rounds a position to a pixel (truncation after adding 0.5); false when the
// result would lie outside 0 .. size - 1 (tested before converting, so a
// steep line cannot overflow).
bool PixelAt(double value, int size, int& pixel) {
  const double p = std::trunc(value + 0.5);
  if (!(p >= 0.0 && p < size)) return false;
  pixel = static_cast<int>(p);
  return true;
}

class Counter {
 public:
  Counter(const FrameView& frame, int shift, const Span* spans, int clip)
      : frame_(frame), shift_(shift), aperture_(spans), clip_(clip) {}

  const SpanView& aperture() const { return aperture_; }

  // 1 when pixel (x, y) lies in the aperture and reaches the clip level.
  int At(int x, int y) const {
    if (!aperture_.Contains(x, y) || x >= frame_.n_cols || y >= frame_.n_rows) return 0;
    return (frame_.Row(y)[x] >> shift_) >= clip_ ? 1 : 0;
  }

 private:
  const FrameView& frame_;
  int shift_;
  SpanView aperture_;
  int clip_;
};

}  // namespace

void PeakEnergy(const FrameView& frame, int shift, const Span* spans, int clip, bool beam_axes,
                ResultsStruct& results) {
  const Counter counter(frame, shift, spans, clip);
  const SpanView& aperture = counter.aperture();
  const double cx = results.Quant.Centroid.x, cy = results.Quant.Centroid.y;
  const int first_row = aperture.first_row(), last_row = aperture.last_row();
  int n1 = 0, n2 = 0;
  if (!beam_axes) {
    int y = 0, x = 0;
    if (!aperture.empty() && PixelAt(cy, kEndRow, y) && y >= first_row && y <= last_row) {
      const Span* span = aperture.RowSpan(y);
      for (int col = span->first; col <= span->last; ++col) n1 += counter.At(col, y);
    }
    if (!aperture.empty() && PixelAt(cx, kEndRow, x)) {
      for (int row = first_row; row <= last_row; ++row) n2 += counter.At(x, row);
    }
    results.Quant.BeamWidth = TDblPoint(n1, n2);
    results.Quant.Diameter = (n1 + n2) * 0.5;
    return;
  }

  // The lines run along (1, t) and (-t, 1). A shallow line is walked by
  // columns and a steep one by rows, so that every step moves one pixel and
  // counts 1 / |cos| or 1 / |sin| of length.
  const double theta = -TruncateToInt(results.Ellip.Rotation) * 3.1415926 / 180.0;
  const double t = std::tan(theta);
  double w1 = 0.0, w2 = 0.0;
  if (!aperture.empty()) {
    if (std::fabs(t) <= 1.0) {
      for (int x = 0; x < frame.n_cols; ++x) {
        int y = 0;
        if (PixelAt(t * (x - cx) + cy, kEndRow, y) && y >= first_row && y <= last_row) n1 += counter.At(x, y);
      }
      for (int y = first_row; y <= last_row; ++y) {
        int x = 0;
        if (PixelAt(-t * (y - cy) + cx, kEndRow, x)) n2 += counter.At(x, y);
      }
      w1 = n1 / std::fabs(std::cos(theta));
      w2 = n2 / std::fabs(std::cos(theta));
    } else {
      for (int y = first_row; y <= last_row; ++y) {
        int x = 0;
        if (PixelAt((y - cy) / t + cx, kEndRow, x)) n2 += counter.At(x, y);
      }
      for (int x = 0; x < frame.n_cols; ++x) {
        int y = 0;
        if (PixelAt(-(x - cx) / t + cy, kEndRow, y) && y >= first_row && y <= last_row) n1 += counter.At(x, y);
      }
      w2 = n2 / std::fabs(std::sin(theta));
      w1 = n1 / std::fabs(std::sin(theta));
    }
  }
  w1 = std::max(w1, 0.0);
  w2 = std::max(w2, 0.0);
  results.Quant.BeamWidth = TDblPoint(std::max(w1, w2), std::min(w1, w2));
  results.Quant.Diameter = (w1 + w2) * 0.5;
}

}  // namespace morvane

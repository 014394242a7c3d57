// TFrameBuffer: the calibration, gain and reference frames.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "morvane/config/config.h"
#include "morvane/frame_store/frame_memory.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/lib/int_math.h"
#include "platform/ui/message_box.h"

namespace {

// Exact per-row sums: a row of the widest frame cannot overflow 32 bits.
static_assert(std::int64_t{morvane::kFrameCols} * 32768 <= INT32_MAX);

// Copies rows x cols pixels of `from` into `to`.
template <class T>
void CopyPixels(const TFrame<T>& from, TFrame<T>& to, int rows, int cols) {
  if (&from == &to) return;
  for (int y = 0; y < rows; ++y) std::memcpy(to.p[y], from.p[y], static_cast<std::size_t>(cols) * sizeof(T));
}

}  // namespace

bool TFrameBuffer::SetCalibrationFrame(int frame) {
  if (!CalibrationFrame) return false;
  ZEVHeader& calibration = *CalibrationFrame->header;
  TFrame<short>* source = GetFramePtr(frame);
  if (!source) {
    POINT size = calibration.Capture.CaptureSize;
    size.x = -morvane::Magnitude(size.x);
    size.y = -morvane::Magnitude(size.y);
    calibration.Capture.CaptureSize = size;
    return false;
  }
  calibration = *source->header;
  const int rows = DataRows(*source);
  const int cols = DataCols(*source);
  // Summed in 64 bits: a bright dark level over a full frame passes 2^31.
  std::int64_t sum = 0;
  for (int y = 0; y < rows; ++y) {
    const short* from = source->p[y];
    short* to = CalibrationFrame->p[y];
    std::int32_t row_sum = 0;
    for (int x = 0; x < cols; ++x) {
      to[x] = from[x];
      row_sum += from[x];
    }
    sum += row_sum;
  }
  double level = 0;
  if (rows > 0 && cols > 0) {
    level = static_cast<double>(sum) / (double{1} * rows * cols) / std::ldexp(1.0, calibration.PixelBitsFraction);
  }
  const double rounded = std::trunc(level + 0.5);
  calibration.AC = rounded >= 1 ? morvane::Saturate(static_cast<std::int64_t>(std::min(rounded, 1e18))) : 1;
  return true;
}

// The gain of each pixel is worked out in double and tested against 0..2.0
// before it is narrowed to 16 bits, so that a dim pixel's huge ratio is an
// over-range error rather than a wrapped value that looks in range.
void TFrameBuffer::SetGainFrame(int frame) {
  TFrame<short>* source = GetFramePtr(frame);
  if (!source || !TemporaryFrame || !GainFrame) return;
  *TemporaryFrame->header = *source->header;
  const int rows = DataRows(*source);
  const int cols = DataCols(*source);
  const double total = Config->GetResults(true).Quant.FrameTotal;
  const int fraction = source->header->PixelBitsFraction;
  const double one = std::ldexp(1.0, fraction);
  const double average = rows > 0 && cols > 0 ? total / (double{1} * rows * cols) * one : 0.0;
  // Gain 2.0, and never more than a 16-bit pixel holds (2 x 2^fraction: the
  // fraction of an older file's header may be any number).
  const double max_gain = std::min(std::ldexp(2.0, fraction), 32767.0);

  const char* error = nullptr;
  for (int y = 0; y < rows && !error; ++y) {
    const short* from = source->p[y];
    short* to = TemporaryFrame->p[y];
    for (int x = 0; x < cols; ++x) {
      if (from[x] == 0) {
        Config->QuorveldMessageBox("Some value in the Gain frame is 0.  Generate Gain Aborted.", "Generate Gain",
                                   MB_ICONHAND);
        return;
      }
      const double gain = std::trunc(average / from[x] * one);
      if (!(gain <= max_gain)) {
        error = "Some value in the Gain frame is greater than maximum allowed value of 2.  Generate Gain Aborted.";
        break;
      }
      if (gain < 0) {
        error = "Some value in the Gain frame is less than 0.  Generate Gain aborted.";
        break;
      }
      to[x] = static_cast<short>(gain);
    }
  }
  if (error) {
    Config->QuorveldMessageBox(error, "Generate Gain", MB_ICONHAND);
    return;
  }
  *GainFrame->header = *source->header;
  CopyPixels(*TemporaryFrame, *GainFrame, rows, cols);
}

void TFrameBuffer::SetReference(int Source, int FrameNumber) {
  TFrame<short>* source = GetFramePtr(FrameNumber);
  if (!source || !ReferenceFrame) return;
  if (Source == morvane::reference_source::kCurrentFrame) {
    CopyPixels(*source, *ReferenceFrame, DataRows(*source), DataCols(*source));
    *ReferenceFrame->header = *source->header;
  } else if (Source == morvane::reference_source::kLastGauss || Source == morvane::reference_source::kAutoGauss) {
    *ReferenceFrame->header = *source->header;
    BuildGaussReference();
  }
}

// P exp(-2 r^2 / (W/2)^2) per axis, W the fitted 1/e^2 diameter, clipped to
// the largest camera value and shifted into the reference header's fixed
// point.
void TFrameBuffer::BuildGaussReference() {
  TFrame<short>& reference = *ReferenceFrame;
  const ZEVHeader& header = *reference.header;
  const int rows = DataRows(reference);
  const int cols = DataCols(reference);
  const ResultsStruct results = Config->GetResults(false);
  const ComputationsStruct computations = Config->GetComputations();
  const auto& fit = results.Gauss.Whole;
  const double x_center = fit.Centroid.x;
  const double y_center = fit.Centroid.y;
  const double x_width = fit.Width.x / (2 * std::sqrt(2.0));
  const double y_width = fit.Width.y / (2 * std::sqrt(2.0));
  double height = fit.Height;
  if (!computations.Gauss || computations.GaussMethod == morvane::gauss_method::kProfiles || !(height > 0)) height = 0;
  if (x_width == 0 || y_width == 0 || !std::isfinite(x_width) || !std::isfinite(y_width)) return;
  if (!std::isfinite(height) || !std::isfinite(x_center) || !std::isfinite(y_center)) return;

  const double root = std::sqrt(height);
  std::vector<double> x_expon(static_cast<std::size_t>(cols));
  std::vector<double> y_expon(static_cast<std::size_t>(rows));
  for (int x = 0; x < cols; ++x) {
    const double d = x - x_center;
    x_expon[static_cast<std::size_t>(x)] = root * std::exp(-d * d / (x_width * x_width));
  }
  for (int y = 0; y < rows; ++y) {
    const double d = y - y_center;
    y_expon[static_cast<std::size_t>(y)] = root * std::exp(-d * d / (y_width * y_width));
  }
  const int bits = morvane::Magnitude(header.Camera.PixelBits);
  const int shift = 15 - bits;
  const double max_value = Config->GetMaxPixel(&header) - 1;
  for (int y = 0; y < rows; ++y) {
    short* to = reference.p[y];
    const double row_factor = y_expon[static_cast<std::size_t>(y)];
    for (int x = 0; x < cols; ++x) {
      const double value = std::min(x_expon[static_cast<std::size_t>(x)] * row_factor + 0.5, max_value);
      const auto counts = static_cast<std::int32_t>(value);
      to[x] = static_cast<short>(morvane::ShiftLeft(counts, shift));
    }
  }
}

// Synthetic frames for the measurement tests and benchmarks: a pixel buffer
// with a row stride wider than the frame (so that kernels must honour the
// stride), Gaussian and flat-top beams of known geometry, photon noise, and the
// work tables of one measurement. Header only; users link morvane.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "morvane/lib/row_workers.h"
#include "morvane/measure/aperture_region.h"
#include "morvane/measure/ellipse.h"
#include "morvane/measure/frame_sums.h"
#include "morvane/measure/frame_view.h"
#include "morvane/measure/quant.h"
#include "morvane/records/results_records.h"
#include "morvane/measure/second_moments.h"
#include "morvane/records/settings_analysis.h"

namespace testing_kit {

// A Gaussian beam: 1/e^2 radii along its major axis (wa) and across it (wb),
// the major axis at `rotation` degrees counter-clockwise on the screen, peak in
// counts.
struct GaussianBeam {
  double cx, cy;
  double wa, wb;
  double rotation = 0.0;
  double height = 4000.0;
};

class TestFrame {
 public:
  // Pixels are counts << pixel_bits_fraction (a 12-bit camera by default).
  TestFrame(int cols, int rows, int pixel_bits_fraction = 3)
      : cols_(cols),
        rows_(rows),
        stride_(cols + 7),
        pbf_(pixel_bits_fraction),
        pixels_(static_cast<size_t>(stride_) * (rows + 1), 0) {}

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  int pixel_bits_fraction() const { return pbf_; }

  morvane::FrameView view() const { return morvane::FrameView{pixels_.data(), stride_, rows_, cols_, pbf_}; }
  std::int16_t raw(int x, int y) const { return pixels_[static_cast<size_t>(y) * stride_ + x]; }
  void SetRaw(int x, int y, int raw) { pixels_[static_cast<size_t>(y) * stride_ + x] = static_cast<std::int16_t>(raw); }
  // A value in counts, stored as counts << pixel_bits_fraction.
  void SetCounts(int x, int y, int counts) { SetRaw(x, y, counts * (1 << pbf_)); }
  double Counts(int x, int y) const { return std::ldexp(raw(x, y), -pbf_); }
  void Fill(int counts) {
    for (int y = 0; y < rows_; ++y)
      for (int x = 0; x < cols_; ++x) SetCounts(x, y, counts);
  }
  void FillRect(int x0, int y0, int w, int h, int counts) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) SetCounts(x, y, counts);
  }

  // The beam's value at (x, y) in counts, before rounding.
  static double BeamAt(const GaussianBeam& b, double x, double y) {
    const double theta = -b.rotation * M_PI / 180.0;
    const double X = x - b.cx, Y = y - b.cy;
    const double u = X * std::cos(theta) + Y * std::sin(theta);
    const double v = -X * std::sin(theta) + Y * std::cos(theta);
    return b.height * std::exp(-2.0 * (u * u / (b.wa * b.wa) + v * v / (b.wb * b.wb)));
  }
  // Adds the beam, rounded to whole counts, plus Gaussian noise of `noise`
  // counts (clipped at 0 and at the 15-bit top).
  void AddGaussian(const GaussianBeam& b, double noise = 0.0, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> n(0.0, noise > 0.0 ? noise : 1.0);
    const int top = 32767 >> pbf_;
    for (int y = 0; y < rows_; ++y) {
      for (int x = 0; x < cols_; ++x) {
        double v = Counts(x, y) + BeamAt(b, x, y) + (noise > 0.0 ? n(rng) : 0.0);
        long c = std::lround(v);
        if (c < 0) c = 0;
        if (c > top) c = top;
        SetCounts(x, y, static_cast<int>(c));
      }
    }
  }
  // Photon (shot) noise: each pixel of v counts gets Gaussian noise of sqrt(v)
  // counts, so a dark background stays dark.
  void AddShotNoise(unsigned seed = 1) {
    std::mt19937 rng(seed);
    const int top = 32767 >> pbf_;
    for (int y = 0; y < rows_; ++y) {
      for (int x = 0; x < cols_; ++x) {
        const double v = Counts(x, y);
        if (v <= 0) continue;
        std::normal_distribution<double> n(v, std::sqrt(v));
        const long c = std::clamp<long>(std::lround(n(rng)), 0, top);
        SetCounts(x, y, static_cast<int>(c));
      }
    }
  }

 private:
  int cols_, rows_;
  std::ptrdiff_t stride_;
  int pbf_;
  std::vector<std::int16_t> pixels_;
};

// The work tables of one measurement, as the computations own them, and
// optionally worker threads for the passes over large frames.
struct Work {
  Work() { sums->yxx = yxx.data(); }
  Work(const Work&) = delete;
  Work& operator=(const Work&) = delete;

  std::unique_ptr<morvane::FrameSums> sums = morvane::FrameSums::Allocate();
  morvane::SpanTable yxx{};
  morvane::SpanTable region{};
  std::unique_ptr<morvane::RowWorkers> workers;

  morvane::FrameSums& frame_sums() { return *sums; }
  // The passes share the rows of frames of a megapixel and more among
  // `threads` threads.
  void SetThreads(int threads) {
    workers = threads > 1 ? std::make_unique<morvane::RowWorkers>(threads) : nullptr;
    sums->workers = workers.get();
  }
  // Sets the spans to the whole frame, or to the shape clipped to the frame
  // (the whole frame when the shape holds no pixel).
  void SetAperture(const morvane::FrameView& f, const ApertureStruct* shape = nullptr) {
    if (shape != nullptr) {
      morvane::GetRegion(*shape, region);
      if (region[0].row != morvane::kEndRow) {
        morvane::ClipSpansToFrame(region.data(), f.n_rows, f.n_cols, yxx.data());
        return;
      }
    }
    morvane::WholeFrameSpans(f.n_rows, f.n_cols, yxx.data());
  }
};

inline ApertureStruct Shape(int draw_shape, double cx, double cy, double major, double minor, int rotation = 0) {
  ApertureStruct a{};
  a.DrawShape = draw_shape;
  a.CenterXLoc = cx;
  a.CenterYLoc = cy;
  a.Major = major;
  a.Minor = minor;
  a.Rotation = rotation;
  a.AutoApertureMult = 2.0;
  return a;
}

// The first stages of a frame's measurement with no level shift: spans, frame
// sums, quantitative results, the angle when comp.Ellip is on, and the
// second-moment widths.
struct Measured {
  ResultsStruct results{};
  morvane::LevelMarks marks;
  POINT peak{}, valley{};
};
inline Measured MeasureBasics(const TestFrame& f, const ComputationsStruct& comp, Work& w,
                              const ApertureStruct* shape = nullptr) {
  Measured m;
  const morvane::FrameView view = f.view();
  w.sums->WakeWorkers(view);  // as Compute does
  w.SetAperture(view, shape);
  morvane::FrameSumsRequest request;
  request.level_sample = !morvane::ClipFromPeak(comp);
  request.row_moments = comp.Ellip;
  m.results.Quant.FrameTotal = morvane::Histograms(view, *w.sums, 0, m.peak, m.valley, request);
  morvane::Quant(view, 0, m.peak, m.valley, *w.sums, comp, shape ? shape->DrawShape : 0, 0, m.results, m.marks);
  if (comp.Ellip) morvane::Ellip(view, 0, *w.sums, m.marks.Clip, m.results);
  if (m.results.Quant.ApertureTotal > 0) morvane::D4sigma(view, 0, *w.sums, comp.Ellip, m.results);
  return m;
}

}  // namespace testing_kit

#include "morvane/measure/gauss_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>

#include "morvane/lib/row_workers.h"
#include "morvane/measure/gauss_fit_rows.h"
#include "morvane/measure/normal_equations.h"
#include "morvane/records/settings_analysis.h"

namespace morvane {

namespace {

// Heights above e^12 are rejected.
constexpr double kMaxLogHeight = 12.0;

int Counts(const FrameView& frame, int x, int y) { return frame.Row(y)[x] >> frame.pixel_bits_fraction; }

// A Gaussian from the quadratic a0 + a1 d + a2 d^2 of its logarithm.
struct Profile {
  double w = 0.0;      // 1/e^2 radius
  double m = 0.0;      // centre offset
  double log_h = 0.0;  // log of the height
};
bool IsPeak(double a2) { return a2 < 0.0; }  // false for NaN too
Profile FromQuadratic(double a0, double a1, double a2) {
  Profile p;
  p.w = std::sqrt(-2.0 / a2);
  p.m = a1 * p.w * p.w / 4.0;
  p.log_h = 2.0 * p.m * p.m / (p.w * p.w) + a0;
  return p;
}
bool HeightAllowed(double log_h) { return log_h <= kMaxLogHeight; }  // false for NaN too

// Running goodness figures of a fit.
class Goodness {
 public:
  void Add(double fitted, int v) {
    const double r = fitted - v;
    sum_r2_ += r * r;
    sum_abs_ += std::fabs(r);
    sum_v_ += v;
    ++k_;
  }
  // The sums of one row of pixels at once.
  void AddRow(double r2, double abs_r, std::int64_t sum_v, std::int64_t k) {
    sum_r2_ += r2;
    sum_abs_ += abs_r;
    sum_v_ += sum_v;
    k_ += k;
  }
  // Writes each figure only when it is defined (the records are packed: no
  // references to their fields).
  template <typename Record>
  void Write(Record& fit) const {
    if (k_ > 2) fit.Deviation = std::sqrt(sum_r2_ / static_cast<double>(k_ - 2));
    if (sum_v_ > 0) fit.Correlation = 1.0 - sum_abs_ / static_cast<double>(sum_v_);
  }

 private:
  double sum_r2_ = 0.0, sum_abs_ = 0.0;
  std::int64_t sum_v_ = 0;
  std::int64_t k_ = 0;
};

struct Point {
  int x, y;
};
using PointList = std::array<Point, std::max(kMaxFrameRows, kMaxFrameCols)>;

// One profile: its points, the coordinate that d measures (x or y) and the
// centre that d is taken from.
struct ProfileLine {
  const Point* points;
  int count;
  bool along_x;
};

enum class FitOutcome { kWritten, kNotAPeak, kEndStage };

// Fits one profile and writes it into `out` (height, one centre and one width
// coordinate, deviation, correlation).
template <typename Record>
FitOutcome FitProfile(const FrameView& frame, const SpanView& aperture, const ProfileLine& line, double centre,
                      double scale, Record& out) {
  double a[6][6] = {}, b[6][2] = {};
  double n = 0, sd = 0, sd2 = 0, sd3 = 0, sd4 = 0, sl = 0, sdl = 0, sd2l = 0;
  const double* log_of = FitLogTable();
  for (int i = 0; i < line.count; ++i) {
    const Point p = line.points[i];
    if (!aperture.Contains(p.x, p.y)) continue;
    const int v = Counts(frame, p.x, p.y);
    if (v <= kFitFloor) continue;
    const double d = ((line.along_x ? p.x : p.y) - centre) / scale;
    const double l = log_of[v];
    n += 1;
    sd += d;
    sd2 += d * d;
    sd3 += d * d * d;
    sd4 += d * d * d * d;
    sl += l;
    sdl += d * l;
    sd2l += d * d * l;
  }
  a[1][1] = n, a[1][2] = sd, a[1][3] = sd2;
  a[2][1] = sd, a[2][2] = sd2, a[2][3] = sd3;
  a[3][1] = sd2, a[3][2] = sd3, a[3][3] = sd4;
  b[1][1] = sl, b[2][1] = sdl, b[3][1] = sd2l;
  if (gaussj(a, 3, b, 1) == kGaussJordanSingular) return FitOutcome::kEndStage;
  if (!IsPeak(b[3][1])) return FitOutcome::kNotAPeak;
  const Profile fit = FromQuadratic(b[1][1], b[2][1], b[3][1]);
  if (!HeightAllowed(fit.log_h)) return FitOutcome::kEndStage;

  out.Height = std::exp(fit.log_h);
  const double fitted_centre = centre + fit.m;
  if (line.along_x) {
    out.Centroid.x = fitted_centre;
    out.Width.x = 2.0 * fit.w;
  } else {
    out.Centroid.y = fitted_centre;
    out.Width.y = 2.0 * fit.w;
  }
  Goodness goodness;
  for (int i = 0; i < line.count; ++i) {
    const Point p = line.points[i];
    if (!aperture.Contains(p.x, p.y)) continue;
    const double d = ((line.along_x ? p.x : p.y) - fitted_centre) / scale;
    goodness.Add(out.Height * std::exp(-2.0 * d * d / (fit.w * fit.w)), Counts(frame, p.x, p.y));
  }
  goodness.Write(out);
  return FitOutcome::kWritten;
}

void ProfileFits(const FrameView& frame, const SpanView& aperture, ResultsStruct& results) {
  const double cx = results.Quant.Centroid.x, cy = results.Quant.Centroid.y;
  const int degrees = ((-TruncateToInt(results.Ellip.Rotation)) % 90 + 90) % 90;
  const double theta = degrees * 3.1415926 / 180.0;
  const double t = std::tan(theta);
  const double scale = degrees == 0 ? 1.0 : (t > 1.0 ? std::sin(theta) : std::cos(theta));

  // List 1 follows the beam axis nearer to the image x axis, list 2 the other.
  PointList list1, list2;
  int n1 = 0, n2 = 0;
  for (int x = 0; x < frame.n_cols; ++x) {
    const double y = t <= 1.0 ? (x - cx) * t + cy : -(x - cx) / t + cy;
    if (y >= 0.0 && y < frame.n_rows) list1[n1++] = Point{x, static_cast<int>(y)};
  }
  for (int y = 0; y < frame.n_rows; ++y) {
    const double x = t <= 1.0 ? -(y - cy) * t + cx : (y - cy) / t + cx;
    if (x >= 0.0 && x < frame.n_cols) list2[n2++] = Point{static_cast<int>(x), y};
  }

  auto& gauss = results.Gauss;
  const FitOutcome first = FitProfile(frame, aperture, ProfileLine{list1.data(), n1, true}, cx, scale, gauss.Major);
  if (first == FitOutcome::kEndStage) return;
  FitProfile(frame, aperture, ProfileLine{list2.data(), n2, false}, cy, scale, gauss.Minor);
}

// Large frames share the fit's passes among the row workers in chunks of
// this many rows (whole bands).
constexpr int kSharedChunkRows = 4 * kFitBandRows;
// The surface's column factors in chunks of this many columns.
constexpr int kFactorColumns = 256;

// Calls band(y, rows) for the bands of rows begin .. end - 1 (each at most
// kFitBandRows, of `width` columns), on the workers when the frame is large.
// Each row's sums are its own and are added up in row order afterwards, so
// they never depend on the number of threads.
template <class Band>
void InRowBands(RowWorkers* workers, const FrameView& frame, int begin, int end, int width, Band&& band) {
  const auto bands = [&](int from, int to) {
    for (int y = from; y < to; y += kFitBandRows) band(y, std::min(kFitBandRows, to - y));
  };
  workers = SharedWorkers(workers, frame.n_rows, frame.n_cols);
  if (workers == nullptr || end - begin < 2 * kSharedChunkRows || width <= 0) {
    bands(begin, end);
    return;
  }
  workers->RunChunks(end - begin, kSharedChunkRows, [&](int, int b, int e) { bands(begin + b, begin + e); });
}

void WholeFit(const FrameView& frame, const SpanView& aperture, RowWorkers* workers, ResultsStruct& results) {
  const double cx = results.Quant.Centroid.x, cy = results.Quant.Centroid.y;
  const TDblPoint w = results.Quant.BeamWidth;
  const int x0 = std::max(0, TruncateToInt(cx - w.x / 2)), y0 = std::max(0, TruncateToInt(cy - w.y / 2));
  const int x1 = std::min(frame.n_cols, TruncateToInt(cx + w.x / 2));
  const int y1 = std::min(frame.n_rows, TruncateToInt(cy + w.y / 2));
  if (x1 <= x0 || y1 <= y0) return;  // no window: nothing to fit

  // The full grid's matrix, less the pixels at or below the floor; those are
  // gathered per row and removed once per row.
  double a[6][6] = {}, b[6][2] = {};
  init_a(a, x1 - x0, y1 - y0);
  const auto window = std::make_unique<WindowRow[]>(static_cast<std::size_t>(y1 - y0));
  InRowBands(workers, frame, y0, y1, x1 - x0,
             [&](int y, int rows) { SumWindowBand(frame, y, rows, x0, x1, &window[y - y0]); });
  for (int y = y0; y < y1; ++y) {
    const WindowRow& row = window[y - y0];
    const double Y = y - y0;
    if (row.dim.n > 0) DeleteRowPixels(a, row.dim, y - y0);
    b[1][1] += row.l0;
    b[2][1] += row.l1;
    b[3][1] += row.l2;
    b[4][1] += Y * row.l0;
    b[5][1] += Y * Y * row.l0;
  }
  if (gaussj(a, 5, b, 1) == kGaussJordanSingular) return;
  const double a0 = b[1][1], a1 = b[2][1], a2 = b[3][1], a3 = b[4][1], a4 = b[5][1];
  if (!IsPeak(a2) || !IsPeak(a4) || a3 == 0.0) return;
  const double wx = std::sqrt(-2.0 / a2), wy = std::sqrt(-2.0 / a4);
  const double mx = a1 * wx * wx / 4.0, my = -a3 / (2.0 * a4);
  const double log_h = 2.0 * (mx * mx / (wx * wx) + my * my / (wy * wy)) + a0;
  if (!HeightAllowed(log_h)) return;

  auto& whole = results.Gauss.Whole;
  whole.Deviation = 0.0;
  whole.Correlation = 1.0;
  whole.Height = std::exp(log_h);
  whole.Centroid = TDblPoint(x0 + mx, y0 + my);
  whole.Width = TDblPoint(2.0 * wx, 2.0 * wy);

  // exp(-2 (dx^2 / wx^2 + dy^2 / wy^2)) is the product of a column factor and
  // a row factor: one exp per column and per row instead of per pixel.
  if (aperture.empty()) return;
  const int n_cols = std::min(frame.n_cols, kMaxFrameCols);
  std::array<double, kMaxFrameCols> column_factor;
  const TDblPoint centroid = whole.Centroid;
  const double height = whole.Height;
  const auto factors = [&](int, int from, int to) {
    for (int x = from; x < to; ++x) {
      const double dx = x - centroid.x;
      column_factor[x] = height * std::exp(-2.0 * dx * dx / (wx * wx));
    }
  };
  // A large frame's thousands of exps are shared too: on one thread they
  // held up the pass after them.
  if (RowWorkers* shared = SharedWorkers(workers, frame.n_rows, frame.n_cols)) {
    shared->RunChunks(n_cols, kFactorColumns, factors);
  } else {
    factors(0, 0, n_cols);
  }
  const SurfaceColumns columns(column_factor.data(), n_cols);
  const int first_row = std::max(0, aperture.first_row());
  const int last_row = std::min(aperture.last_row(), frame.n_rows - 1);
  if (last_row < first_row) {
    Goodness().Write(whole);
    return;
  }
  const auto residuals = std::make_unique<ResidualRow[]>(static_cast<std::size_t>(last_row + 1 - first_row));
  InRowBands(workers, frame, first_row, last_row + 1, n_cols, [&](int y, int rows) {
    double row_factor[kFitBandRows];
    for (int k = 0; k < rows; ++k) {
      const double dy = y + k - centroid.y;
      row_factor[k] = std::exp(-2.0 * dy * dy / (wy * wy));
    }
    SumResidualBand(frame, aperture, y, rows, columns, row_factor, &residuals[y - first_row]);
  });
  Goodness goodness;
  for (int y = first_row; y <= last_row; ++y) {
    const ResidualRow& row = residuals[y - first_row];
    if (row.n > 0) goodness.AddRow(row.r2, row.abs_r, row.sum_v, row.n);
  }
  goodness.Write(whole);
}

}  // namespace

void GaussFit(const FrameView& frame, const Span* spans, int gauss_method, ResultsStruct& results,
              RowWorkers* workers) {
  const SpanView aperture(spans);
  if (gauss_method == morvane::gauss_method::kProfiles) {
    ProfileFits(frame, aperture, results);
  } else {
    WholeFit(frame, aperture, workers, results);
  }
}

}  // namespace morvane

#include "morvane/measure/gauss_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "morvane/lib/vector_dispatch.h"
#include "morvane/measure/normal_equations.h"
#include "morvane/records/settings_analysis.h"

namespace morvane {

namespace {

// Only pixels above this many counts enter a fit.
constexpr int kFitFloor = 10;
// Heights above e^12 are rejected.
constexpr double kMaxLogHeight = 12.0;

int Counts(const FrameView& frame, int x, int y) { return frame.Row(y)[x] >> frame.pixel_bits_fraction; }

// ln v of every count a fit takes (11 .. 32767), made once.
double LogOf(int v) {
  static const std::array<double, 32768> table = [] {
    std::array<double, 32768> t{};
    for (int i = 1; i < 32768; ++i) t[i] = std::log(static_cast<double>(i));
    return t;
  }();
  return table[v];
}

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
  for (int i = 0; i < line.count; ++i) {
    const Point p = line.points[i];
    if (!aperture.Contains(p.x, p.y)) continue;
    const int v = Counts(frame, p.x, p.y);
    if (v <= kFitFloor) continue;
    const double d = ((line.along_x ? p.x : p.y) - centre) / scale;
    const double l = LogOf(v);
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

// The fit's row sums are sums of doubles in column order; rows are
// independent, so a few rows are summed side by side (each in its own order,
// the same as alone) and folded in row order: the same bits, without waiting
// on one addition at a time.
constexpr int kInterleave = 4;
// The residuals take eight rows, in the widest vector build.
constexpr int kResidualRows = 8;

// One row of the fit window: the sums of ln v, X ln v and X^2 ln v over its
// pixels above the floor, and the points at or below it.
struct WindowRow {
  double l0 = 0.0, l1 = 0.0, l2 = 0.0;
  RowPoints dim;
};

template <int K>
void SumWindowRows(const FrameView& frame, int y, int x0, int x1, WindowRow* out) {
  const std::int16_t* rows[K];
  for (int k = 0; k < K; ++k) rows[k] = frame.Row(y + k);
  double l0[K] = {}, l1[K] = {}, l2[K] = {};
  for (int x = x0; x < x1; ++x) {
    const int X = x - x0;
#pragma GCC unroll 4
    for (int k = 0; k < K; ++k) {
      const int v = rows[k][x] >> frame.pixel_bits_fraction;
      if (v <= kFitFloor) {
        out[k].dim.Add(X);
        continue;
      }
      const double l = LogOf(v);
      l0[k] += l;
      l1[k] += X * l;
      l2[k] += static_cast<double>(X) * X * l;
    }
  }
  for (int k = 0; k < K; ++k) {
    out[k].l0 = l0[k];
    out[k].l1 = l1[k];
    out[k].l2 = l2[k];
  }
}

struct ColumnSpan {
  int first, last;
  bool operator==(const ColumnSpan&) const = default;
};

// The columns of row y's span inside the frame (first > last when none).
ColumnSpan SpanColumns(const SpanView& aperture, int y, int n_cols) {
  const Span* span = aperture.RowSpan(y);
  if (span == nullptr) return {0, -1};
  return {std::max<int>(0, span->first), std::min<int>(span->last, n_cols - 1)};
}

// One aperture row against the fitted surface: the sums of r^2 and |r| of
// the residuals r = fitted - v, and of v.
struct ResidualRow {
  double r2 = 0.0, abs_r = 0.0;
  std::int32_t sum_v = 0;  // at most 2^11 counts of 2^15 a row
};

template <int K>
void SumResidualRows(const FrameView& frame, int y, ColumnSpan span, const double* column_factor, double centre_y,
                     double wy, ResidualRow* out) {
  const std::int16_t* rows[K];
  double row_factor[K];
  for (int k = 0; k < K; ++k) {
    rows[k] = frame.Row(y + k);
    const double dy = y + k - centre_y;
    row_factor[k] = std::exp(-2.0 * dy * dy / (wy * wy));
  }
  double r2[K] = {}, abs_r[K] = {};
  std::int32_t sum_v[K] = {};
  for (int x = span.first; x <= span.last; ++x) {
#pragma GCC unroll 8
    for (int k = 0; k < K; ++k) {
      const int v = rows[k][x] >> frame.pixel_bits_fraction;
      const double r = column_factor[x] * row_factor[k] - v;
      r2[k] += r * r;
      abs_r[k] += std::fabs(r);
      sum_v[k] += v;
    }
  }
  for (int k = 0; k < K; ++k) out[k] = ResidualRow{r2[k], abs_r[k], sum_v[k]};
}

void WholeFit(const FrameView& frame, const SpanView& aperture, ResultsStruct& results) {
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
  for (int y = y0; y < y1;) {
    const int rows = std::min(kInterleave, y1 - y);
    WindowRow sums[kInterleave];
    if (rows == kInterleave) {
      SumWindowRows<kInterleave>(frame, y, x0, x1, sums);
    } else {
      for (int k = 0; k < rows; ++k) SumWindowRows<1>(frame, y + k, x0, x1, sums + k);
    }
    for (int k = 0; k < rows; ++k, ++y) {
      const WindowRow& row = sums[k];
      const double Y = y - y0;
      if (row.dim.n > 0) DeleteRowPixels(a, row.dim, y - y0);
      b[1][1] += row.l0;
      b[2][1] += row.l1;
      b[3][1] += row.l2;
      b[4][1] += Y * row.l0;
      b[5][1] += Y * Y * row.l0;
    }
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
  for (int x = 0; x < n_cols; ++x) {
    const double dx = x - whole.Centroid.x;
    column_factor[x] = whole.Height * std::exp(-2.0 * dx * dx / (wx * wx));
  }
  Goodness goodness;
  const int last_row = std::min(aperture.last_row(), frame.n_rows - 1);
  for (int y = std::max(0, aperture.first_row()); y <= last_row;) {
    // Rows of the same span are summed side by side.
    const ColumnSpan span = SpanColumns(aperture, y, n_cols);
    int rows = 1;
    while (rows < kResidualRows && y + rows <= last_row && SpanColumns(aperture, y + rows, n_cols) == span) ++rows;
    ResidualRow sums[kResidualRows];
    if (rows == kResidualRows) {
      DispatchVector(
          [&] { SumResidualRows<kResidualRows>(frame, y, span, column_factor.data(), whole.Centroid.y, wy, sums); });
    } else {
      for (int k = 0; k < rows; ++k) {
        SumResidualRows<1>(frame, y + k, span, column_factor.data(), whole.Centroid.y, wy, sums + k);
      }
    }
    y += rows;
    if (span.first > span.last) continue;
    for (int k = 0; k < rows; ++k)
      goodness.AddRow(sums[k].r2, sums[k].abs_r, sums[k].sum_v, span.last - span.first + 1);
  }
  goodness.Write(whole);
}

}  // namespace

void GaussFit(const FrameView& frame, const Span* spans, int gauss_method, ResultsStruct& results) {
  const SpanView aperture(spans);
  if (gauss_method == morvane::gauss_method::kProfiles) {
    ProfileFits(frame, aperture, results);
  } else {
    WholeFit(frame, aperture, results);
  }
}

}  // namespace morvane

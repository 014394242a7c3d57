#include "morvane/measure/aperture_region.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace morvane {

namespace {

constexpr double kPi = 3.141592653589793;

// Collects the spans of consecutive rows into a list. Rows before the first
// span are left out; a row without pixel centres after it becomes an empty
// span so that the entries stay one per row; trailing empty rows are dropped.
class SpanWriter {
 public:
  explicit SpanWriter(std::span<Span> out)
      : out_(out), max_row_(std::min<int>(static_cast<int>(out.size()) - 2, kEndRow - 1)) {}

  // The last row that fits (the end marker needs the last entry).
  int max_row() const { return max_row_; }

  // Row y holds the pixel centres lower .. upper, if any.
  void AddRow(int y, double lower, double upper) {
    const double left = std::ceil(lower);
    // Also false for NaN. A row entirely left of column 0 holds no frame pixel.
    if (!(left <= upper) || upper < 0.0 || left > 32767.0) return;
    const auto first = static_cast<std::int16_t>(std::max(0.0, left));
    const auto last = static_cast<std::int16_t>(std::min(upper, 32767.0));
    if (count_ > 0) {
      for (int r = next_row_; r < y; ++r) out_[count_++] = Span{static_cast<std::int16_t>(r), 0, -1};
    }
    out_[count_++] = Span{static_cast<std::int16_t>(y), first, last};
    next_row_ = y + 1;
  }

  void Finish() {
    if (!out_.empty()) out_[count_] = kEndSpan;
  }

 private:
  std::span<Span> out_;
  int max_row_;
  int count_ = 0;
  int next_row_ = 0;
};

// Row range [first, last] of the rows 0 .. max_row between the two limits.
bool RowRange(double top, double bottom, int max_row, int& first, int& last) {
  const double lo = std::max(0.0, top);
  const double hi = std::min(bottom, static_cast<double>(max_row));
  if (!(lo <= hi)) return false;  // also NaN
  first = static_cast<int>(lo);
  last = static_cast<int>(hi);
  return true;
}

// Circle and ellipse: (X c + Y s)^2 / a^2 + (-X s + Y c)^2 / b^2 <= 1 with
// X = x - cx, Y = y - cy, solved for X on each row.
void EllipseRows(double cx, double cy, double a, double b, double c, double s, SpanWriter& writer) {
  const double A = a * a * s * s + b * b * c * c;
  if (!(A > 0.0) || !std::isfinite(A)) return;
  // The rows run over the true vertical half-extent sqrt(A), which exceeds a
  // when the shape is taller than wide.
  const double half_height = std::sqrt(A);
  int first = 0, last = 0;
  if (!RowRange(std::floor(cy - half_height), std::trunc(cy + half_height + 1.0), writer.max_row(), first, last)) {
    return;
  }
  for (int y = first; y <= last; ++y) {
    const double d = y - cy;
    const double B = 2.0 * (b * b - a * a) * d * c * s / A;
    const double C = ((b * b * s * s + a * a * c * c) * d * d - a * a * b * b) / A;
    const double D = B * B - 4.0 * C;
    if (D < 0.0) continue;
    const double x1 = (-B + std::sqrt(D)) / 2.0 + cx;
    const double x2 = (-B - std::sqrt(D)) / 2.0 + cx;
    writer.AddRow(y, std::min(x1, x2), std::max(x1, x2));
  }
}

// Square and rectangle: the crossings of each row with the four edge lines.
void RectangleRows(double cx, double cy, double a, double b, double c, double s, SpanWriter& writer) {
  const double ux = c, uy = s, vx = -s, vy = c;
  const double px[4] = {cx - a * ux + b * vx, cx - a * ux - b * vx, cx + a * ux - b * vx, cx + a * ux + b * vx};
  const double py[4] = {cy - a * uy + b * vy, cy - a * uy - b * vy, cy + a * uy - b * vy, cy + a * uy + b * vy};
  double top = std::ceil(py[0]), bottom = py[0];
  for (int i = 1; i < 4; ++i) {
    top = std::min(top, std::ceil(py[i]));
    bottom = std::max(bottom, py[i]);
  }
  if (!std::isfinite(top) || !std::isfinite(bottom)) return;
  int first = 0, last = 0;
  // floor, not truncation: a shape ending between rows -1 and 0 must not reach row 0.
  if (!RowRange(top, std::floor(bottom), writer.max_row(), first, last)) return;
  for (int y = first; y <= last; ++y) {
    double xs[4];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) % 4;
      double x = 0.0;
      if (PointOnLine(x, y, px[i], py[i], px[j], py[j])) xs[n++] = x;
    }
    // At most four crossings: an insertion sort.
    for (int i = 1; i < n; ++i) {
      for (int j = i; j > 0 && xs[j] < xs[j - 1]; --j) std::swap(xs[j], xs[j - 1]);
    }
    double left = 0.0, right = 0.0;
    if (n == 2) {
      left = xs[0];
      right = xs[1];
    } else if (n == 4) {
      left = xs[1];
      right = xs[2];
    } else if (n == 3) {
      const bool first_narrower = xs[1] - xs[0] <= xs[2] - xs[1];
      left = first_narrower ? xs[0] : xs[1];
      right = first_narrower ? xs[1] : xs[2];
    } else {
      continue;
    }
    writer.AddRow(y, left, right);
  }
}

}  // namespace

SpanView::SpanView(const Span* spans) : spans_(spans) {
  if (spans[0].row == kEndRow) return;
  first_ = spans[0].row;
  // Four rows to a step: their tests need not wait for one another's, and
  // none is read past the end marker.
  const Span* s = spans + 1;
  while (s[0].row != kEndRow && s[1].row != kEndRow && s[2].row != kEndRow && s[3].row != kEndRow) s += 4;
  while (s->row != kEndRow) ++s;
  count_ = static_cast<int>(s - spans);
}

SpanView::SpanView(const Span* spans, int room) : spans_(spans) {
  if (spans[0].row == kEndRow) return;
  first_ = spans[0].row;
  // Blocks of spans whose words are compared with the end marker's row all
  // at once, in vectors; a column at that value as well passes, and the walk
  // below then goes on past it.
  constexpr int kBlockSpans = 32;
  int i = 1;
  for (; i + kBlockSpans <= room; i += kBlockSpans) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(spans + i);
    std::int16_t end = 0;
    for (int w = 0; w < 3 * kBlockSpans; ++w) {
      std::int16_t word;
      std::memcpy(&word, bytes + 2 * w, sizeof(word));
      end |= word == kEndRow ? -1 : 0;
    }
    if (end != 0) break;
  }
  while (spans[i].row != kEndRow) ++i;
  count_ = i;
}

int PointOnLine(double& x, double y, double x1, double y1, double x2, double y2) {
  if (x1 == x2) {
    x = x1;
    return 1;
  }
  if (y1 == y2) return 0;
  x = (x1 - x2) * (y - y1) / (y1 - y2) + x1;
  return 1;
}

void GetRegion(const ApertureStruct& aperture, std::span<Span> out) {
  SpanWriter writer(out);
  const int shape = aperture.DrawShape;
  if (shape >= 1 && shape <= 4 && std::isfinite(aperture.CenterXLoc) && std::isfinite(aperture.CenterYLoc)) {
    const double a = aperture.Major / 2.0;
    const bool symmetric = shape == 1 || shape == 2;
    const double b = symmetric ? a : aperture.Minor / 2.0;
    const double theta = symmetric ? 0.0 : -aperture.Rotation * kPi / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    if (shape == 1 || shape == 3) {
      EllipseRows(aperture.CenterXLoc, aperture.CenterYLoc, a, b, c, s, writer);
    } else {
      RectangleRows(aperture.CenterXLoc, aperture.CenterYLoc, a, b, c, s, writer);
    }
  }
  writer.Finish();
}

void ClipSpansToFrame(const Span* region, int n_rows, int n_cols, Span* yxx) {
  int n = 0;
  for (const Span* s = region; s->row != kEndRow && n < kMaxSpans - 1; ++s) {
    if (s->row < 0) continue;
    if (s->row > n_rows - 1) break;
    Span span = *s;
    if (span.first < 0) span.first = 0;
    if (span.last > n_cols - 1) span.last = static_cast<std::int16_t>(n_cols - 1);
    yxx[n++] = span;
  }
  yxx[n] = kEndSpan;
}

void WholeFrameSpans(int n_rows, int n_cols, Span* yxx) {
  const int rows = std::min(n_rows, kMaxSpans - 1);
  int n = 0;
  for (int y = 0; y < rows; ++y) {
    yxx[n++] = Span{static_cast<std::int16_t>(y), 0, static_cast<std::int16_t>(n_cols - 1)};
  }
  yxx[n] = kEndSpan;
}

}  // namespace morvane

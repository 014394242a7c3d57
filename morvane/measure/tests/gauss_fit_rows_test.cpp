// The whole-beam fit's row passes against one-row-at-a-time references, bit
// for bit, at every vector level.
#include "morvane/measure/gauss_fit_rows.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "testing/morvane/beam_frames.h"
#include "testing/morvane/vector_levels.h"

namespace {

using morvane::kFitBandRows;
using morvane::kFitFloor;
using testing_kit::GaussianBeam;
using testing_kit::TestFrame;

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

int RowCounts(const morvane::FrameView& f, int x, int y) { return f.Row(y)[x] >> f.pixel_bits_fraction; }

morvane::WindowRow NaiveWindowRow(const morvane::FrameView& f, int y, int x0, int x1) {
  morvane::WindowRow row;
  for (int x = x0; x < x1; ++x) {
    const int X = x - x0, v = RowCounts(f, x, y);
    if (v <= kFitFloor) {
      row.dim.Add(X);
      continue;
    }
    const double l = std::log(static_cast<double>(v));
    row.l0 += l;
    row.l1 += X * l;
    row.l2 += static_cast<double>(X) * X * l;
  }
  return row;
}

morvane::ResidualRow NaiveResidualRow(const morvane::FrameView& f, int y, int first, int last,
                                      const double* column_factor, double row_factor) {
  morvane::ResidualRow row;
  for (int x = first; x <= last; ++x) {
    const int v = RowCounts(f, x, y);
    const double r = column_factor[x] * row_factor - v;
    row.r2 += r * r;
    row.abs_r += std::fabs(r);
    row.sum_v += v;
    ++row.n;
  }
  return row;
}

// A beam with photon noise on a background that runs across the floor on the
// left and stays below it on the right, a wide band of pixels well above the
// floor, and a sprinkle of arbitrary raw values (negative ones too).
TestFrame MixedFrame(int cols, int rows, int fraction, unsigned seed) {
  TestFrame f(cols, rows, fraction);
  std::mt19937 rng(seed);
  const int top = 32767 >> fraction;
  std::uniform_int_distribution<int> dark_left(0, kFitFloor + 3), dark_right(0, kFitFloor - 2);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) f.SetCounts(x, y, x < cols / 2 ? dark_left(rng) : dark_right(rng));
  f.AddGaussian(GaussianBeam{cols * 0.45, rows * 0.55, cols * 0.25, rows * 0.2, 20, top * 0.8});
  f.AddShotNoise(seed);
  std::uniform_int_distribution<int> bright(kFitFloor + 1, top);
  for (int y = rows / 3; y < rows / 3 + 9 && y < rows; ++y)
    for (int x = 0; x < cols; ++x) f.SetCounts(x, y, bright(rng));
  std::uniform_int_distribution<int> raw(-32768, 32767), pick(0, 19);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x)
      if (pick(rng) == 0) f.SetRaw(x, y, raw(rng));
  return f;
}

struct FrameCase {
  int cols, rows, fraction;
};
// 300 columns: blocks of 32 columns, then one of 8, then single columns.
constexpr FrameCase kFrames[] = {{1, 1, 0},    {7, 9, 3},    {37, 23, 3}, {131, 70, 4},
                                 {256, 41, 0}, {300, 26, 1}, {641, 17, 2}};

TEST(GaussFitRows, WindowBandsMatchRowByRow) {
  for (const FrameCase& c : kFrames) {
    const TestFrame f = MixedFrame(c.cols, c.rows, c.fraction, 5 + c.cols);
    const morvane::FrameView view = f.view();
    std::mt19937 rng(c.rows);
    for (int trial = 0; trial < 6; ++trial) {
      // The first trial takes the whole frame; the others a random window.
      int x0 = 0, x1 = c.cols, y0 = 0, y1 = c.rows;
      if (trial > 0) {
        x0 = std::uniform_int_distribution<int>(0, c.cols - 1)(rng);
        x1 = std::uniform_int_distribution<int>(x0 + 1, c.cols)(rng);
        y0 = std::uniform_int_distribution<int>(0, c.rows - 1)(rng);
        y1 = std::uniform_int_distribution<int>(y0 + 1, c.rows)(rng);
      }
      for (const morvane::VectorLevel level : testing_kit::TestedVectorLevels()) {
        SCOPED_TRACE(testing::Message() << c.cols << " x " << c.rows << " fraction " << c.fraction << ", window " << x0
                                        << ".." << x1 << " x " << y0 << ".." << y1 << ", "
                                        << morvane::VectorLevelName(level));
        const testing_kit::ScopedVectorLevel scoped(level);
        for (int y = y0; y < y1; y += kFitBandRows) {
          const int rows = std::min(kFitBandRows, y1 - y);
          morvane::WindowRow got[kFitBandRows];
          morvane::SumWindowBand(view, y, rows, x0, x1, got);
          for (int k = 0; k < rows; ++k) {
            const morvane::WindowRow want = NaiveWindowRow(view, y + k, x0, x1);
            ASSERT_EQ(Bits(got[k].l0), Bits(want.l0)) << "row " << y + k;
            ASSERT_EQ(Bits(got[k].l1), Bits(want.l1)) << "row " << y + k;
            ASSERT_EQ(Bits(got[k].l2), Bits(want.l2)) << "row " << y + k;
            const auto& gd = got[k].dim;
            const auto& wd = want.dim;
            ASSERT_EQ(std::vector<std::int64_t>({gd.n, gd.x1, gd.x2, gd.x3, gd.x4}),
                      std::vector<std::int64_t>({wd.n, wd.x1, wd.x2, wd.x3, wd.x4}))
                << "row " << y + k;
          }
        }
      }
    }
  }
}

// Spans of every kind: the whole row, ragged edges that differ from row to
// row (wider than the frame too), empty rows, rows missing from the aperture.
std::vector<morvane::Span> RandomSpans(int cols, int rows, unsigned seed, int kind) {
  std::mt19937 rng(seed);
  std::vector<morvane::Span> spans;
  const int first_row = kind == 0 ? 0 : std::uniform_int_distribution<int>(0, rows - 1)(rng);
  const int last_row = kind == 0 ? rows - 1 : std::uniform_int_distribution<int>(first_row, rows - 1)(rng);
  std::uniform_int_distribution<int> column(-3, cols + 2), empty(0, 9);
  for (int y = first_row; y <= last_row; ++y) {
    int first = 0, last = cols - 1;
    if (kind == 1) {
      first = column(rng), last = column(rng);
      if (first > last) std::swap(first, last);
      if (empty(rng) == 0) std::swap(first, last), ++first;
    } else if (kind == 2) {  // an ellipse-like outline: edges that move by a few columns a row
      const double t = (y - first_row + 0.5) / (last_row - first_row + 1) * 2.0 - 1.0;
      const double half = 0.5 * cols * std::sqrt(1.0 - t * t);
      first = static_cast<int>(std::lround(cols / 2.0 - half)), last = static_cast<int>(std::lround(cols / 2.0 + half));
    }
    spans.push_back(
        morvane::Span{static_cast<std::int16_t>(y), static_cast<std::int16_t>(first), static_cast<std::int16_t>(last)});
  }
  spans.push_back(morvane::kEndSpan);
  return spans;
}

// Every band of `aperture` through the passes against the row-by-row sums,
// bit for bit.
void ExpectBandsMatchRowByRow(const morvane::FrameView& view, const morvane::SpanView& aperture, int cols,
                              const std::vector<double>& column_factor, const std::vector<double>& row_factor) {
  const morvane::SurfaceColumns columns(column_factor.data(), cols);
  for (int y = aperture.first_row(); y <= aperture.last_row(); y += kFitBandRows) {
    const int rows = std::min(kFitBandRows, aperture.last_row() + 1 - y);
    morvane::ResidualRow got[kFitBandRows];
    morvane::SumResidualBand(view, aperture, y, rows, columns, &row_factor[y], got);
    for (int k = 0; k < rows; ++k) {
      const morvane::Span& s = *aperture.RowSpan(y + k);
      const morvane::ResidualRow want =
          NaiveResidualRow(view, y + k, std::max<int>(0, s.first), std::min<int>(s.last, cols - 1),
                           column_factor.data(), row_factor[y + k]);
      ASSERT_EQ(Bits(got[k].r2), Bits(want.r2)) << "row " << y + k;
      ASSERT_EQ(Bits(got[k].abs_r), Bits(want.abs_r)) << "row " << y + k;
      ASSERT_EQ(got[k].sum_v, want.sum_v) << "row " << y + k;
      ASSERT_EQ(got[k].n, want.n) << "row " << y + k;
    }
  }
}

TEST(GaussFitRows, ResidualBandsMatchRowByRow) {
  for (const FrameCase& c : kFrames) {
    const TestFrame f = MixedFrame(c.cols, c.rows, c.fraction, 9 + c.rows);
    const morvane::FrameView view = f.view();
    std::mt19937 rng(c.cols);
    // Factors of a fitted surface: tiny far out, up to the top count.
    std::uniform_real_distribution<double> exponent(-40.0, 0.0);
    std::vector<double> column_factor(c.cols), row_factor(c.rows);
    for (double& v : column_factor) v = 4000.0 * std::exp(exponent(rng));
    for (double& v : row_factor) v = std::exp(exponent(rng));
    for (int kind = 0; kind < 3; ++kind) {
      const std::vector<morvane::Span> spans = RandomSpans(c.cols, c.rows, c.cols + kind, kind);
      const morvane::SpanView aperture(spans.data());
      for (const morvane::VectorLevel level : testing_kit::TestedVectorLevels()) {
        SCOPED_TRACE(testing::Message() << c.cols << " x " << c.rows << " fraction " << c.fraction << ", spans " << kind
                                        << ", " << morvane::VectorLevelName(level));
        const testing_kit::ScopedVectorLevel scoped(level);
        ExpectBandsMatchRowByRow(view, aperture, c.cols, column_factor, row_factor);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Surfaces that fall to subnormal numbers and to 0 in their wings, over
// frames of mostly zero counts: rows all 0, rows whose only other count comes
// last or first, sparse rows, noisy rows. Where the surface vanishes the
// passes may drop it, but not where a row's sum of |r| is still that small.
TestFrame SparseFrame(int cols, int rows, int fraction, unsigned seed) {
  TestFrame f(cols, rows, fraction);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pick(0, 29), small(-3, 5), noise(0, kFitFloor + 3);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      int v = 0;
      if (y % 5 == 1 && x == cols - 1) v = 2;
      if (y % 5 == 2 && x == 0) v = -1;
      if (y % 5 == 3 && pick(rng) == 0) v = small(rng);
      if (y % 5 == 4) v = noise(rng);
      f.SetCounts(x, y, v);
    }
  }
  return f;
}

TEST(GaussFitRows, ResidualBandsMatchRowByRowWhereTheSurfaceVanishes) {
  // 64 rows: the first band's surface vanishes in every column.
  constexpr FrameCase kCases[] = {{64, 11, 0}, {300, 64, 3}, {641, 19, 1}};
  for (const FrameCase& c : kCases) {
    const TestFrame f = SparseFrame(c.cols, c.rows, c.fraction, 3 + c.cols);
    const morvane::FrameView view = f.view();
    // exp(-1000) at the edges: 0, with every subnormal size on the way.
    std::vector<double> column_factor(c.cols), row_factor(c.rows);
    for (int x = 0; x < c.cols; ++x) {
      const double d = (x - 0.4 * c.cols) / c.cols;
      column_factor[x] = 4000.0 * std::exp(-3000.0 * d * d);
    }
    for (int y = 0; y < c.rows; ++y) {
      const double d = (y - 0.5 * c.rows) / c.rows;
      row_factor[y] = std::exp(-3000.0 * d * d);
    }
    for (int kind = 0; kind < 3; ++kind) {
      const std::vector<morvane::Span> spans = RandomSpans(c.cols, c.rows, c.rows + kind, kind);
      const morvane::SpanView aperture(spans.data());
      for (const morvane::VectorLevel level : testing_kit::TestedVectorLevels()) {
        SCOPED_TRACE(testing::Message() << c.cols << " x " << c.rows << ", spans " << kind << ", "
                                        << morvane::VectorLevelName(level));
        const testing_kit::ScopedVectorLevel scoped(level);
        ExpectBandsMatchRowByRow(view, aperture, c.cols, column_factor, row_factor);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Wings where the surface vanishes over the largest counts of either sign,
// at every fraction: the counts' sums in their narrowest lanes must not
// overflow.
TEST(GaussFitRows, ResidualBandsMatchRowByRowOverExtremeCountsWhereTheSurfaceVanishes) {
  constexpr int kCols = 330, kRows = 2 * kFitBandRows;  // with a stretch's last columns apart
  std::mt19937 rng(29);
  std::uniform_int_distribution<int> coin(0, 1);
  for (const int fraction : {0, 1, 3, 4}) {
    TestFrame f(kCols, kRows, fraction);
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kCols; ++x) {
        const bool low = y % 3 == 0 || (y % 3 == 2 && coin(rng) == 0);
        f.SetRaw(x, y, low ? -32768 : 32767);
      }
    }
    const std::vector<double> column_factor(kCols, 1e-30), row_factor(kRows, 1.0);
    const std::vector<morvane::Span> spans = RandomSpans(kCols, kRows, 1, 0);
    const morvane::SpanView aperture(spans.data());
    for (const morvane::VectorLevel level : testing_kit::TestedVectorLevels()) {
      SCOPED_TRACE(testing::Message() << "fraction " << fraction << ", " << morvane::VectorLevelName(level));
      const testing_kit::ScopedVectorLevel scoped(level);
      ExpectBandsMatchRowByRow(f.view(), aperture, kCols, column_factor, row_factor);
      if (HasFatalFailure()) return;
    }
  }
}

// Rows whose sums come to just below 2^26 over a bright stretch (from row 12
// on, just above it), then meet a far wing of 5e-13 over counts 0 .. 9 that
// carries them across 2^26 (or not): in whole steps only where that crossing
// is exact, and not beside a count of 7000 (P above half its ulp: r^2 strays
// by an ulp of s) or a negative count.
TEST(GaussFitRows, ResidualBandsMatchRowByRowWhereWholeStepsMeetTheirLimits) {
  constexpr int kCols = 640, kRows = 3 * kFitBandRows, kBright = 64;
  TestFrame f(kCols, kRows, 0);
  std::mt19937 rng(23);
  std::uniform_int_distribution<int> dark(0, 9);
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) f.SetCounts(x, y, x < kBright ? 0 : dark(rng));
  f.SetCounts(100, 1, 7000), f.SetCounts(200, 13, 7000), f.SetCounts(300, 19, -5);
  std::vector<double> column_factor(kCols, 5e-13), row_factor(kRows);
  for (int x = 0; x < kBright; ++x) column_factor[x] = 1000.0;
  for (int y = 0; y < kRows; ++y) {
    const double sum = y < 12 ? 0x1p26 - 14000.0 + 300.0 * y : 0x1.1p26 + 300.0 * y;
    row_factor[y] = std::sqrt(sum / kBright) / 1000.0;
  }
  const std::vector<morvane::Span> spans = RandomSpans(kCols, kRows, 1, 0);
  const morvane::SpanView aperture(spans.data());
  for (const morvane::VectorLevel level : testing_kit::TestedVectorLevels()) {
    SCOPED_TRACE(morvane::VectorLevelName(level));
    const testing_kit::ScopedVectorLevel scoped(level);
    ExpectBandsMatchRowByRow(f.view(), aperture, kCols, column_factor, row_factor);
    if (HasFatalFailure()) return;
  }
}

// Three bands of 641 columns against surfaces at the sizes where the passes
// begin to take it as 0, and surfaces with a small bump between such wings
// (the sums a row carries into the far wing then count). Every row of the
// first band has a count other than 0 somewhere, the second has rows of 0,
// in the third one row of 0 goes beside rows whose sums are 1 and more, in
// the fourth every row starts alike and one meets a count in the far wing.
TEST(GaussFitRows, ResidualBandsMatchRowByRowAtTheEdgeOfVanishing) {
  constexpr int kCols = 641, kRows = 4 * kFitBandRows;
  struct Count {
    int x = -1, v = 0;
  };
  const Count counts[kRows][2] = {{{600, 1}},
                                  {{0, 1}},
                                  {{320, -1}},
                                  {{200, 1}, {630, 1}},
                                  {{5, 1}},
                                  {{290, -1}, {9, 2}},
                                  {{639, 1}, {640, 1}},
                                  {{100, 1}, {101, 1}},
                                  {},
                                  {{600, 1}},
                                  {},
                                  {{0, 1}},
                                  {{330, 1}},
                                  {},
                                  {{7, 1}},
                                  {},
                                  {},
                                  {{3, 1}},
                                  {{3, -1}},
                                  {{3, 2}},
                                  {{3, 1}},
                                  {{3, 1}},
                                  {{3, 1}},
                                  {{3, 1}},
                                  {{3, 2}},
                                  {{3, 2}},
                                  {{3, 2}},
                                  {{3, 2}, {635, -1}},
                                  {{3, 2}},
                                  {{3, 2}},
                                  {{3, 2}},
                                  {{3, 2}}};
  TestFrame f(kCols, kRows, 0);
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kCols; ++x) f.SetCounts(x, y, 0);
    for (const Count& c : counts[y])
      if (c.x >= 0) f.SetCounts(c.x, y, c.v);
  }
  struct Surface {
    double wings, bump;  // bump: columns 300 .. 307, 0 for none
  };
  const Surface kSurfaces[] = {{0x1p-50, 0},         {0x1p-58, 0},         {0x1p-61, 0},     {0x1.6p-67, 0},
                               {0x1p-68, 0},         {0x1p-80, 0},         {0x1p-600, 0},    {0x1p-1070, 0},
                               {0x1.8p-68, 0x1p-19}, {0x1.8p-68, 0x1p-47}, {0x1p-90, 0x1p-5}};
  const std::vector<morvane::Span> spans = RandomSpans(kCols, kRows, 1, 0);
  const morvane::SpanView aperture(spans.data());
  std::vector<double> row_factor(kRows, 1.0);
  row_factor[6] = row_factor[14] = 0.75;
  for (const Surface& surface : kSurfaces) {
    std::vector<double> column_factor(kCols, surface.wings);
    if (surface.bump > 0)
      for (int x = 300; x < 308; ++x) column_factor[x] = surface.bump;
    const morvane::SurfaceColumns columns(column_factor.data(), kCols);
    for (const morvane::VectorLevel level : testing_kit::TestedVectorLevels()) {
      SCOPED_TRACE(testing::Message() << "wings " << surface.wings << ", bump " << surface.bump << ", "
                                      << morvane::VectorLevelName(level));
      const testing_kit::ScopedVectorLevel scoped(level);
      for (int y = 0; y < kRows; y += kFitBandRows) {
        morvane::ResidualRow got[kFitBandRows];
        morvane::SumResidualBand(f.view(), aperture, y, kFitBandRows, columns, &row_factor[y], got);
        for (int k = 0; k < kFitBandRows; ++k) {
          const morvane::ResidualRow want =
              NaiveResidualRow(f.view(), y + k, 0, kCols - 1, column_factor.data(), row_factor[y + k]);
          EXPECT_EQ(Bits(got[k].r2), Bits(want.r2)) << "row " << y + k;
          EXPECT_EQ(Bits(got[k].abs_r), Bits(want.abs_r)) << "row " << y + k;
        }
      }
    }
  }
}

}  // namespace

// Knife-edge widths in image and beam axes.
#include "morvane/measure/knife_edge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "testing/morvane/beam_frames.h"
#include "testing/morvane/vector_levels.h"

namespace {

using testing_kit::GaussianBeam;
using testing_kit::MeasureBasics;
using testing_kit::TestFrame;
using testing_kit::Work;

ComputationsStruct KnifeComp(double low, double high, double multiplier, bool ellip = false) {
  ComputationsStruct c = morvane::DefaultComputationsStruct();
  c.BeamWidthMethod = 1;
  c.ClipLow = low;
  c.ClipHigh = high;
  c.Multiplier = multiplier;
  c.Ellip = ellip;
  return c;
}

// Runs the knife edge after the first stages (with the given rotation in beam
// axes) and returns the results.
ResultsStruct KnifeAfterBasics(const TestFrame& f, const ComputationsStruct& comp, Work& w, double rotation = 0.0) {
  ComputationsStruct basics = comp;
  basics.Ellip = false;
  auto m = MeasureBasics(f, basics, w);
  m.results.Ellip.Rotation = rotation;
  morvane::KnifeEdge(f.view(), 0, w.frame_sums(), comp, m.results);
  return m.results;
}

// The sweep of a line of pixels, step by step, as a knife at the beam's angle
// would make it: the reference for the single pass over the aperture.
TDblPoint SweptWidths(const TestFrame& f, const morvane::Span* spans, double low, double high, double multiplier,
                      double rotation) {
  const int n_rows = f.rows(), n_cols = f.cols();
  int theta = -static_cast<int>(rotation);
  while (theta < 0) theta += 360;
  while (theta >= 90) theta -= 90;
  double t = std::tan(theta * 3.1415926 / 180.0);
  std::vector<int> column_offset(n_cols), row_offset(n_rows);
  if (t <= 1.0) {
    for (int x = 0; x < n_cols; ++x) column_offset[x] = -static_cast<int>((n_cols - x - 1) * t + 0.5);
    for (int y = 0; y < n_rows; ++y) row_offset[y] = -static_cast<int>(y * t + 0.5);
  } else {
    t = 1.0 / t;
    for (int x = 0; x < n_cols; ++x) column_offset[x] = -static_cast<int>(x * t + 0.5);
    for (int y = 0; y < n_rows; ++y) row_offset[y] = -static_cast<int>((n_rows - y - 1) * t + 0.5);
  }
  const morvane::SpanView aperture(spans);
  auto sweep = [&](auto slice_of) {
    double s = 0.0, slice = 0.0;
    int k = 0;
    while (s < low && k < 2 * n_cols) s += slice = slice_of(k++);
    const double p1 = slice != 0 ? (k - 1) + (low - (s - slice)) / slice : k - 1;
    while (s < high && k < 2 * n_cols) s += slice = slice_of(k++);
    const double p2 = slice != 0 ? (k - 1) + (high - (s - slice)) / slice : k - 1;
    return (p2 - p1) * multiplier / std::sqrt(t * t + 1.0);
  };
  const double w1 = sweep([&](int k) {
    double slice = 0;
    for (int y = aperture.first_row(); y <= aperture.last_row(); ++y) {
      if (aperture.Contains(row_offset[y] + k, y)) slice += f.raw(row_offset[y] + k, y);
    }
    return slice;
  });
  const double w2 = sweep([&](int k) {
    double slice = 0;
    for (int x = 0; x < n_cols; ++x) {
      if (aperture.Contains(x, column_offset[x] + k)) slice += f.raw(x, column_offset[x] + k);
    }
    return slice;
  });
  return TDblPoint(std::max(w1, w2), std::min(w1, w2));
}

TEST(KnifeCrossings, InterpolatesInsideTheSliceThatReachesEachLevel) {
  const std::int32_t slices[] = {0, 10, 20, 40, 20, 10, 0};  // total 100
  const struct {
    double low, high;
    bool reached;
    double p1, p2;
  } kCases[] = {
      {10, 90, true, 2.0, 5.0},     // exactly at the end of slices 1 and 4
      {20, 80, true, 2.5, 4.5},     // inside slices
      {35, 40, true, 3.125, 3.25},  // both in one slice
      {150, 160, false, 0, 0},      // low never reached
      {10, 150, false, 0, 0},       // high never reached
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.low << "/" << c.high);
    double p1 = -1, p2 = -1;
    ASSERT_EQ(morvane::KnifeCrossings(slices, 7, c.low, c.high, p1, p2), c.reached);
    if (!c.reached) continue;
    EXPECT_DOUBLE_EQ(p1, c.p1);
    EXPECT_DOUBLE_EQ(p2, c.p2);
  }
}

TEST(KnifeEdge, UniformSquareOfSideForty) {
  TestFrame f(120, 100);
  f.FillRect(30, 20, 40, 40, 50);
  Work w;
  const ResultsStruct r = KnifeAfterBasics(f, KnifeComp(10, 90, 1.561), w);
  // x1 = 30 + 4, x2 = 30 + 36: 32 * 1.561.
  EXPECT_NEAR(+r.Quant.BeamWidth.x, 49.952, 1e-9);
  EXPECT_NEAR(+r.Quant.BeamWidth.y, 49.952, 1e-9);
  EXPECT_NEAR(+r.Quant.Diameter, 49.952, 1e-9);
}

TEST(KnifeEdge, NothingToMeasureGivesZero) {
  const struct {
    const char* what;
    double low, high;
    int counts;
  } kCases[] = {
      {"aperture total 0", 10, 90, 0},
      // Clip percentages above 100 are never reached: no read past the last
      // column of a full-width frame.
      {"low clip above 100", 150, 190, 50},
      {"high clip above 100", 10, 150, 50},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TestFrame f(2048, 40);
    f.FillRect(2000, 10, 40, 20, c.counts);
    for (bool ellip : {false, true}) {
      Work w;
      const ResultsStruct r = KnifeAfterBasics(f, KnifeComp(c.low, c.high, 1.561, ellip), w);
      EXPECT_EQ(+r.Quant.BeamWidth.x, 0.0);
      EXPECT_EQ(+r.Quant.BeamWidth.y, 0.0);
      EXPECT_EQ(+r.Quant.Diameter, 0.0);
    }
  }
}

TEST(KnifeEdge, BeamAxesAtRotationZeroAreImageAxesReordered) {
  TestFrame f(200, 160);
  f.AddGaussian(GaussianBeam{90.3, 80.6, 12, 30, 0});  // wider across x than along it: tall
  Work w;
  const ResultsStruct image = KnifeAfterBasics(f, KnifeComp(10, 90, 1.561, false), w);
  const ResultsStruct beam = KnifeAfterBasics(f, KnifeComp(10, 90, 1.561, true), w, 0.0);
  ASSERT_LT(+image.Quant.BeamWidth.x, +image.Quant.BeamWidth.y);
  EXPECT_DOUBLE_EQ(+beam.Quant.BeamWidth.x, +image.Quant.BeamWidth.y);
  EXPECT_DOUBLE_EQ(+beam.Quant.BeamWidth.y, +image.Quant.BeamWidth.x);
  EXPECT_DOUBLE_EQ(+beam.Quant.Diameter, +image.Quant.Diameter);
}

TEST(KnifeEdge, BeamAxesMatchTheSweepOfALineOfPixels) {
  const struct {
    double rotation;
    int shape;  // aperture: 0 the whole frame, else an ellipse around the beam
  } kCases[] = {{0, 0}, {17, 0}, {-17, 3}, {44, 3}, {46, 0}, {-60, 3}, {89, 0}, {90, 3}, {-135, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.rotation << " degrees, shape " << c.shape);
    TestFrame f(150, 110, 0);  // more columns than rows, and the other way below
    TestFrame g(90, 140, 0);
    for (TestFrame* frame : {&f, &g}) {
      frame->AddGaussian(GaussianBeam{frame->cols() / 2 + 0.3, frame->rows() / 2 - 0.4, 18, 9, c.rotation, 900});
      Work w;
      const ApertureStruct ellipse =
          testing_kit::Shape(3, frame->cols() / 2, frame->rows() / 2, 70, 50, static_cast<int>(c.rotation));
      const ComputationsStruct comp = KnifeComp(10, 90, 1.561, true);
      ComputationsStruct basics = comp;
      basics.Ellip = false;
      auto m = MeasureBasics(*frame, basics, w, c.shape != 0 ? &ellipse : nullptr);
      m.results.Ellip.Rotation = c.rotation;
      morvane::KnifeEdge(frame->view(), 0, w.frame_sums(), comp, m.results);
      const double total = m.results.Quant.ApertureTotal;
      const TDblPoint swept =
          SweptWidths(*frame, w.yxx.data(), total * 10 * 0.01, total * 90 * 0.01, 1.561, c.rotation);
      ASSERT_GT(swept.y, 10.0);
      EXPECT_NEAR(+m.results.Quant.BeamWidth.x, swept.x, 1e-9);
      EXPECT_NEAR(+m.results.Quant.BeamWidth.y, swept.y, 1e-9);
    }
  }
}

// The steps of both sweeps summed pixel by pixel, as one pass would without
// runs of columns: widths bit-identical to the kernel's at every angle (runs
// that share a step, runs that move a step a column, single pixels), on
// random frames of odd sizes, every depth and level shift, at every vector
// level; with levels all at or above 0 (the sweep by coarse steps) and with
// some below (the sweep step by step).
TDblPoint PixelByPixelWidths(const TestFrame& f, const morvane::Span* spans, int shift, double low, double high,
                             double multiplier, double rotation) {
  const int n_rows = f.rows(), n_cols = f.cols();
  const int theta = ((-static_cast<int>(rotation)) % 90 + 90) % 90;
  const double t = std::tan(theta * 3.1415926 / 180.0);
  const double tt = t <= 1.0 ? t : 1.0 / t;
  std::vector<std::int32_t> first(4 * 2048), second(4 * 2048);
  const morvane::SpanView aperture(spans);
  for (int y = std::max(0, aperture.first_row()); y <= std::min(aperture.last_row(), n_rows - 1); ++y) {
    const int row_step = static_cast<int>((t <= 1.0 ? y : n_rows - y - 1) * tt + 0.5);
    for (int x = 0; x < n_cols; ++x) {
      if (!aperture.Contains(x, y)) continue;
      const int column_step = static_cast<int>((t <= 1.0 ? n_cols - x - 1 : x) * tt + 0.5);
      first[x + row_step] += f.raw(x, y) >> shift;
      second[y + column_step] += f.raw(x, y) >> shift;
    }
  }
  const double length = std::sqrt(tt * tt + 1.0);
  double p1 = 0, p2 = 0;
  const double w1 =
      morvane::KnifeCrossings(first.data(), 2 * n_cols, low, high, p1, p2) ? (p2 - p1) * multiplier / length : 0.0;
  const double w2 =
      morvane::KnifeCrossings(second.data(), 2 * n_cols, low, high, p1, p2) ? (p2 - p1) * multiplier / length : 0.0;
  return TDblPoint(std::max(w1, w2), std::min(w1, w2));
}

TEST(KnifeEdge, BeamAxesOnRandomFramesAreThePixelByPixelSums) {
  const double kRotations[] = {0, 1, -2, 3.7, 20, -25, 44, 45, -45.5, 46, 60, 87, 89, 90, -179};
  std::mt19937 random(23);
  int measured = 0, cases = 0;  // a tall frame's steps can end past the last one taken: a width of 0
  for (const morvane::VectorLevel level : testing_kit::TestedVectorLevels()) {
    SCOPED_TRACE(morvane::VectorLevelName(level));
    const testing_kit::ScopedVectorLevel scoped(level);
    for (const auto& [cols, rows, depth, shift, lowest] :
         {std::array{203, 151, 0, 0, -40}, std::array{97, 333, 3, 0, -40}, std::array{640, 17, 4, 2, -40},
          std::array{33, 65, 15, 1, -40}, std::array{203, 151, 0, 0, 0}, std::array{97, 333, 3, 0, 0},
          std::array{640, 17, 4, 2, 0}, std::array{33, 65, 15, 1, 0}, std::array{300, 260, 3, 0, 0}}) {
      SCOPED_TRACE(testing::Message() << cols << " x " << rows << ", depth " << depth << ", shift " << shift
                                      << ", levels from " << lowest);
      TestFrame f(cols, rows, depth);
      std::uniform_int_distribution<int> value(lowest, 32767);
      for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) f.SetRaw(x, y, value(random));
      }
      for (const bool ellipse : {false, true}) {
        Work w;
        const ApertureStruct shape = testing_kit::Shape(3, cols * 0.45, rows * 0.55, cols * 0.8, rows * 0.6, 20);
        w.SetAperture(f.view(), ellipse ? &shape : nullptr);
        // The aperture's total in counts, as the frame-sums pass would give it.
        const morvane::SpanView aperture(w.yxx.data());
        double total = 0.0;
        for (int y = 0; y < rows; ++y) {
          for (int x = 0; x < cols; ++x) total += aperture.Contains(x, y) ? (f.raw(x, y) >> shift) : 0;
        }
        total = std::ldexp(total, shift - depth);
        for (const double rotation : kRotations) {
          SCOPED_TRACE(testing::Message() << rotation << " degrees, ellipse " << ellipse);
          ResultsStruct r{};
          r.Quant.ApertureTotal = total;
          r.Ellip.Rotation = rotation;
          morvane::KnifeEdge(f.view(), shift, w.frame_sums(), KnifeComp(10, 90, 1.561, true), r);
          const double scale = std::ldexp(1.0, depth - shift);
          const TDblPoint expected = PixelByPixelWidths(f, w.yxx.data(), shift, total * 10 * 0.01 * scale,
                                                        total * 90 * 0.01 * scale, 1.561, rotation);
          measured += expected.x > 0.0;
          ++cases;
          EXPECT_EQ(+r.Quant.BeamWidth.x, expected.x);
          EXPECT_EQ(+r.Quant.BeamWidth.y, expected.y);
        }
      }
    }
  }
  EXPECT_GT(measured, cases * 3 / 4);
}

// The kernel keeps its step tables and scratch between frames only as
// memory: a frame measured after a larger one, and after a frame at the store's
// row pitch, gives the widths it gives alone, at every vector level and angle
// (runs of columns and bands both ways).
TEST(KnifeEdge, BeamAxesDoNotDependOnTheFrameMeasuredBefore) {
  std::mt19937 random(5);
  auto random_frame = [&](int cols, int rows) {
    auto f = std::make_unique<TestFrame>(cols, rows, 0);
    std::uniform_int_distribution<int> value(0, 32767);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < cols; ++x) f->SetRaw(x, y, value(random));
    }
    return f;
  };
  const auto tall = random_frame(150, 180), large = random_frame(700, 520);
  // The large frame again, its rows 2048 pixels apart as the frame store
  // keeps them.
  std::vector<std::int16_t> store(static_cast<size_t>(morvane::kMaxFrameCols) * large->rows());
  for (int y = 0; y < large->rows(); ++y) {
    for (int x = 0; x < large->cols(); ++x)
      store[static_cast<size_t>(y) * morvane::kMaxFrameCols + x] = large->raw(x, y);
  }
  const morvane::FrameView stored{store.data(), morvane::kMaxFrameCols, large->rows(), large->cols(), 0};
  // Level shift 1; the aperture is the whole frame.
  auto measure = [](const morvane::FrameView& view, Work& w, double rotation) {
    double total = 0.0;
    for (int y = 0; y < view.n_rows; ++y) {
      for (int x = 0; x < view.n_cols; ++x) total += view.Row(y)[x] >> 1;
    }
    ResultsStruct r{};
    r.Quant.ApertureTotal = total * 2;
    r.Ellip.Rotation = rotation;
    morvane::KnifeEdge(view, 1, w.frame_sums(), KnifeComp(10, 90, 1.561, true), r);
    return r.Quant.BeamWidth;
  };
  Work tall_work, large_work;
  tall_work.SetAperture(tall->view());
  large_work.SetAperture(large->view());
  for (const morvane::VectorLevel level : testing_kit::TestedVectorLevels()) {
    SCOPED_TRACE(morvane::VectorLevelName(level));
    const testing_kit::ScopedVectorLevel scoped(level);
    for (const double rotation : {0.0, 2.0, 25.0, 44.0, 65.0, 88.0}) {
      SCOPED_TRACE(testing::Message() << rotation << " degrees");
      const TDblPoint alone = measure(tall->view(), tall_work, rotation);
      ASSERT_GT(alone.y, 0.0);
      const TDblPoint compact = measure(large->view(), large_work, rotation);
      EXPECT_EQ(+measure(tall->view(), tall_work, rotation).x, alone.x);
      EXPECT_EQ(+measure(tall->view(), tall_work, rotation).y, alone.y);
      const TDblPoint paged = measure(stored, large_work, rotation);
      EXPECT_EQ(+paged.x, compact.x);
      EXPECT_EQ(+paged.y, compact.y);
      EXPECT_EQ(+measure(tall->view(), tall_work, rotation).x, alone.x);
    }
  }
}

// Property: for a Gaussian the 10/90 knife-edge width times 1.561 agrees with
// the 4-sigma width within 2 %, along the image axes and along the beam's own
// axes at its angle.
TEST(KnifeEdge, NinetyTenWidthOfAGaussianIsItsFourSigmaWidth) {
  const GaussianBeam kBeams[] = {
      {320.0, 240.0, 20, 20, 0},  {301.3, 250.8, 40, 15, 0},   {280.7, 230.1, 12, 35, 0},
      {300.4, 240.2, 45, 18, 30}, {330.6, 250.3, 40, 14, -55}, {310.2, 220.9, 35, 20, 80},
  };
  for (const auto& b : kBeams) {
    const bool beam_axes = b.rotation != 0.0;
    SCOPED_TRACE(testing::Message() << "radii " << b.wa << " x " << b.wb << " at " << b.rotation);
    TestFrame f(640, 480);
    f.AddGaussian(b);
    Work w;
    ComputationsStruct sigma = morvane::DefaultComputationsStruct();
    sigma.Ellip = beam_axes;
    auto four_sigma = MeasureBasics(f, sigma, w);
    four_sigma.results.Ellip.Rotation = b.rotation;  // the true angle, whole degrees
    morvane::D4sigma(f.view(), 0, w.frame_sums(), beam_axes, four_sigma.results);
    const TDblPoint d4 = four_sigma.results.Quant.BeamWidth;
    const ResultsStruct knife = KnifeAfterBasics(f, KnifeComp(10, 90, 1.561, beam_axes), w, b.rotation);
    // Beam axes come larger first; D4sigma keeps the major axis first.
    const double kx = beam_axes ? std::max(d4.x, d4.y) : d4.x;
    const double ky = beam_axes ? std::min(d4.x, d4.y) : d4.y;
    EXPECT_NEAR(+knife.Quant.BeamWidth.x, kx, 0.02 * kx);
    EXPECT_NEAR(+knife.Quant.BeamWidth.y, ky, 0.02 * ky);
  }
}

}  // namespace

// Top-hat statistics, effective diameter and flatness factor.
#include "morvane/measure/tophat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "testing/morvane/beam_frames.h"
#include "testing/morvane/vector_levels.h"

namespace {

using testing_kit::GaussianBeam;
using testing_kit::MeasureBasics;
using testing_kit::Shape;
using testing_kit::TestFrame;
using testing_kit::Work;

ComputationsStruct TophatOn() {
  ComputationsStruct c = morvane::DefaultComputationsStruct();
  c.Tophat = true;
  return c;
}

ResultsStruct RunTophat(const TestFrame& f, int method, Work& w, const ApertureStruct& shape) {
  auto m = MeasureBasics(f, TophatOn(), w, &shape);
  morvane::Tophat(f.view(), 0, w.frame_sums(), m.marks.Clip, method, shape, m.results);
  return m.results;
}

// A flat top of 10 x 10 pixels at 200 counts, in a circle of diameter 40.
TestFrame FlatTop() {
  TestFrame f(80, 60);
  f.FillRect(35, 25, 10, 10, 200);
  return f;
}

TEST(Tophat, FlatTopAboveTheClipLevel) {
  Work w;
  const ResultsStruct r = RunTophat(FlatTop(), 0, w, Shape(1, 40, 30, 40, 0));
  const auto& t = r.Tophat.Whole;
  EXPECT_EQ(+t.Mean, 200.0);
  EXPECT_EQ(+t.StdDev, 0.0);
  EXPECT_EQ(+t.SDMean, 0.0);
  EXPECT_EQ(+t.Min, 200.0);
  EXPECT_EQ(+t.Max, 200.0);
  EXPECT_EQ(+t.EffectiveArea, 100.0);
  EXPECT_NEAR(+t.EffectiveDiameter, 11.284, 0.0005);
  EXPECT_EQ(+t.Factor, 1.0);
}

TEST(Tophat, WholeApertureCountsTheZerosToo) {
  Work w;
  const ResultsStruct r = RunTophat(FlatTop(), 1, w, Shape(1, 40, 30, 40, 0));
  const auto& t = r.Tophat.Whole;
  const double n = 1257;  // pixel centres of a circle of radius 20 centred on a pixel
  EXPECT_EQ(morvane::SpanView(w.yxx.data()).count(), 41);
  EXPECT_NEAR(+t.Mean, 20000.0 / n, 1e-9);
  EXPECT_EQ(+t.Min, 0.0);
  EXPECT_EQ(+t.Max, 200.0);
  EXPECT_NEAR(+t.StdDev, std::sqrt((100 * 200.0 * 200 - n * t.Mean * t.Mean) / (n - 1)), 1e-9);
  EXPECT_NEAR(+t.SDMean, t.StdDev / t.Mean, 1e-12);
}

TEST(Tophat, SetsOfOneAndNone) {
  const struct {
    double clip_counts;
    double mean, min, max;
  } kCases[] = {
      {200, 200, 200, 200},     // the single top pixel
      {201, 0, 32767, -32768},  // nothing selected: the starting values
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.clip_counts);
    TestFrame f(40, 30);
    f.SetCounts(20, 15, 200);
    f.SetCounts(21, 15, 100);
    Work w;
    auto m = MeasureBasics(f, TophatOn(), w);
    morvane::Tophat(f.view(), 0, w.frame_sums(), static_cast<int>(c.clip_counts) << 3, 0, ApertureStruct{}, m.results);
    const auto& t = m.results.Tophat.Whole;
    EXPECT_EQ(+t.Mean, c.mean);
    EXPECT_EQ(+t.StdDev, 0.0);
    EXPECT_EQ(+t.Min, c.min);
    EXPECT_EQ(+t.Max, c.max);
  }
}

// Both ways of gathering the pixels (the level table with no level shift, a
// pass over the pixels otherwise) agree with a naive reference.
TEST(Tophat, StatisticsMatchANaiveReference) {
  TestFrame f(160, 120);
  f.AddGaussian(GaussianBeam{80.3, 60.7, 20, 12, 30, 2000});
  f.AddShotNoise(5);
  const ApertureStruct ellipse = Shape(3, 79.6, 61.2, 90, 60, 15);
  for (int shift : {0, 2}) {
    for (int method : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "shift " << shift << " method " << method);
      Work w;
      w.SetAperture(f.view(), &ellipse);
      ResultsStruct r{};
      POINT peak, valley;
      r.Quant.FrameTotal = morvane::Histograms(f.view(), w.frame_sums(), shift, peak, valley);
      morvane::LevelMarks marks;
      morvane::Quant(f.view(), shift, peak, valley, w.frame_sums(), TophatOn(), 3, 0, r, marks);
      morvane::Tophat(f.view(), shift, w.frame_sums(), marks.Clip, method, ellipse, r);

      const int k = f.pixel_bits_fraction() - shift;
      const double floor_counts = method == 0 ? (marks.Clip >> k) : -1e9;
      const morvane::SpanView view(w.yxx.data());
      double n = 0, sum = 0, squares = 0, low = 32767, high = -32768;
      for (int y = 0; y < f.rows(); ++y) {
        for (int x = 0; x < f.cols(); ++x) {
          const double v = f.Counts(x, y);
          if (!view.Contains(x, y) || v < floor_counts) continue;
          n += 1, sum += v, squares += v * v;
          low = std::min(low, v), high = std::max(high, v);
        }
      }
      ASSERT_GT(n, 1);
      const double mean = sum / n, sd = std::sqrt((squares - n * mean * mean) / (n - 1));
      const auto& t = r.Tophat.Whole;
      EXPECT_NEAR(+t.Mean, mean, 1e-9 * mean);
      EXPECT_NEAR(+t.StdDev, sd, 1e-9 * sd);
      EXPECT_EQ(+t.Min, low);
      EXPECT_EQ(+t.Max, high);
    }
  }
}

// The walk over the level table gives the statistics of exact integer sums
// over the selected pixels, bit for bit, on random frames (negative levels
// too) of odd sizes and every depth, at every vector level.
TEST(Tophat, LevelTableStatisticsAreExactOnRandomFrames) {
  std::mt19937 random(5);
  for (const morvane::VectorLevel level : testing_kit::TestedVectorLevels()) {
    SCOPED_TRACE(morvane::VectorLevelName(level));
    const testing_kit::ScopedVectorLevel scoped(level);
    for (const auto& [cols, rows, depth] : {std::array{131, 77, 0}, std::array{64, 181, 3}, std::array{29, 31, 15}}) {
      TestFrame f(cols, rows, depth);
      std::uniform_int_distribution<int> value(-300, 32767);
      for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) f.SetRaw(x, y, value(random));
      }
      const ApertureStruct ellipse = Shape(3, cols * 0.5, rows * 0.5, cols * 0.9, rows * 0.7, 10);
      for (int method : {0, 1}) {
        SCOPED_TRACE(testing::Message() << cols << " x " << rows << ", depth " << depth << ", method " << method);
        Work w;
        auto m = MeasureBasics(f, TophatOn(), w, &ellipse);
        morvane::Tophat(f.view(), 0, w.frame_sums(), m.marks.Clip, method, ellipse, m.results);
        const std::int64_t min_raw = method == 0 ? std::int64_t{m.marks.Clip >> depth} << depth : INT64_MIN;
        const morvane::SpanView aperture(w.yxx.data());
        std::int64_t n = 0, sum = 0, squares = 0;
        int low = 32767, high = -32768;
        for (int y = 0; y < rows; ++y) {
          for (int x = 0; x < cols; ++x) {
            const int v = f.raw(x, y);
            if (!aperture.Contains(x, y) || v < min_raw) continue;
            ++n, sum += v, squares += std::int64_t{v} * v;
            low = std::min(low, v), high = std::max(high, v);
          }
        }
        ASSERT_GT(n, 1);
        const double scale = std::ldexp(1.0, -depth);
        const morvane::ValueStatistics expected =
            morvane::TophatStatistics(n, static_cast<double>(sum) * scale, static_cast<double>(squares) * scale * scale,
                                      low * scale, high * scale);
        const auto& t = m.results.Tophat.Whole;
        EXPECT_EQ(+t.Mean, expected.Mean);
        EXPECT_EQ(+t.StdDev, expected.StdDev);
        EXPECT_EQ(+t.SDMean, expected.SDMean);
        EXPECT_EQ(+t.Min, expected.Min);
        EXPECT_EQ(+t.Max, expected.Max);
      }
    }
  }
}

TEST(Tophat, FlatnessFactor) {
  Work w;
  // Every aperture pixel at one value: V = P.
  TestFrame flat(40, 30);
  flat.Fill(50);
  EXPECT_EQ(+RunTophat(flat, 0, w, Shape(2, 20, 15, 10, 0)).Tophat.Whole.Factor, 1.0);
  // No energy.
  TestFrame dark(40, 30);
  EXPECT_EQ(+RunTophat(dark, 0, w, Shape(2, 20, 15, 10, 0)).Tophat.Whole.Factor, 1.0);
  // A Gaussian: the energy above a level falls linearly with the level.
  TestFrame gauss(200, 200);
  gauss.AddGaussian(GaussianBeam{100, 100, 30, 30, 0, 3000});
  EXPECT_NEAR(+RunTophat(gauss, 0, w, Shape(1, 100, 100, 190, 0)).Tophat.Whole.Factor, 0.5, 0.01);
}

// The flatness factor is the sum, level by level in order, of the fraction of
// the energy at or above each level: bit for bit, on frames with many levels
// and with negative levels, at every vector level.
TEST(Tophat, FlatnessFactorIsTheSumLevelByLevel) {
  std::mt19937 random(11);
  for (const morvane::VectorLevel level : testing_kit::TestedVectorLevels()) {
    SCOPED_TRACE(morvane::VectorLevelName(level));
    const testing_kit::ScopedVectorLevel scoped(level);
    for (const auto& [cols, rows, depth, dark] :
         {std::array{301, 203, 3, 4}, std::array{640, 480, 0, 40}, std::array{97, 61, 3, -2}, std::array{33, 17, 12, 0},
          std::array{160, 120, 6, 2}}) {
      SCOPED_TRACE(testing::Message() << cols << " x " << rows << ", depth " << depth << ", dark " << dark);
      TestFrame f(cols, rows, depth);
      f.Fill(0);
      f.AddGaussian(
          GaussianBeam{cols * 0.45, rows * 0.55, cols * 0.2, rows * 0.15, 20, static_cast<double>(32767 >> depth)});
      std::normal_distribution<double> noise(dark, 3.0);
      for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
          f.SetRaw(x, y, std::clamp(f.raw(x, y) + static_cast<int>(noise(random) * (1 << depth)), -32768, 32767));
        }
      }
      Work w;
      const ApertureStruct whole = Shape(0, 0, 0, 0, 0);
      const ResultsStruct r = RunTophat(f, 1, w, whole);
      // The reference: the levels counted from the pixels, summed one by one.
      const double scale = std::ldexp(1.0, depth);
      const double E = r.Quant.ApertureTotal * scale;
      const int P = static_cast<int>(r.Quant.Peak * scale);
      ASSERT_GT(P, 0);
      std::vector<std::int64_t> counts(P + 1);
      for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
          if (f.raw(x, y) >= 0 && f.raw(x, y) <= P) ++counts[f.raw(x, y)];
        }
      }
      std::int64_t ef = static_cast<std::int64_t>(std::trunc(E));
      double F = 0.0;
      for (int i = 0; i < P; ++i) {
        const std::int64_t next = ef - i * counts[i];
        F += static_cast<double>(ef + next) / E * 0.5;
        ef = next;
      }
      EXPECT_EQ(+r.Tophat.Whole.Factor, std::min(F / P, 1.0));
    }
  }
}

TEST(Tophat, FactorOfALargeBrightFrameKeepsItsEnergy) {
  // 2048 x 2048 pixels at 30000 levels: the energy (1.26e11 levels) is far
  // beyond 32 bits. One dark pixel keeps the valley below the peak.
  TestFrame f(2048, 2048, 0);
  f.Fill(30000);
  f.SetCounts(0, 0, 0);
  Work w;
  const ResultsStruct r = RunTophat(f, 1, w, Shape(0, 0, 0, 0, 0));
  EXPECT_EQ(+r.Tophat.Whole.Factor, 1.0);
}

TEST(Tophat, LinesAlongAndAcrossTheDrawnAperture) {
  TestFrame f(60, 50, 0);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 60; ++x) f.SetCounts(x, y, 100 * y + x);  // value tells the pixel
  const ApertureStruct square = Shape(4, 30, 25, 10, 6);          // columns 25..35, rows 22..28
  for (int rotation : {0, 90, -90}) {
    SCOPED_TRACE(rotation);
    ApertureStruct drawn = square;
    drawn.Rotation = rotation;
    Work w;
    w.SetAperture(f.view(), &drawn);
    auto m = MeasureBasics(f, TophatOn(), w, &drawn);
    morvane::Tophat(f.view(), 0, w.frame_sums(), m.marks.Clip, 2, drawn, m.results);
    const auto& along = m.results.Tophat.Major;
    const auto& across = m.results.Tophat.Minor;
    if (rotation == 0) {
      // Along: the centre row 25 over columns 25..35; across: column 30, rows 22..28.
      EXPECT_EQ(+along.Min, 2525.0);
      EXPECT_EQ(+along.Max, 2535.0);
      EXPECT_EQ(+along.Mean, 2530.0);
      EXPECT_EQ(+across.Min, 2230.0);
      EXPECT_EQ(+across.Max, 2830.0);
    } else {
      // Upright: along is the centre column 30 over rows 20..30, across is row 25.
      EXPECT_EQ(+along.Min, 2030.0);
      EXPECT_EQ(+along.Max, 3030.0);
      EXPECT_EQ(+across.Min, 2527.0);
      EXPECT_EQ(+across.Max, 2533.0);
    }
  }
}

TEST(Tophat, EmptyApertureWritesNothing) {
  TestFrame f = FlatTop();
  Work w;
  w.yxx[0] = morvane::kEndSpan;
  ResultsStruct r{};
  r.Tophat.Whole.Mean = 7;
  morvane::Tophat(f.view(), 0, w.frame_sums(), 0, 1, ApertureStruct{}, r);
  EXPECT_EQ(+r.Tophat.Whole.Mean, 7.0);
  EXPECT_EQ(+r.Tophat.Whole.Factor, 0.0);
}

}  // namespace

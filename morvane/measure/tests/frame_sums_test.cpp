// The frame-sums pass against a naive reference.
#include "morvane/measure/frame_sums.h"

#include <gtest/gtest.h>

#include <random>

#include "testing/morvane/beam_frames.h"

namespace {

using testing_kit::Shape;
using testing_kit::TestFrame;
using testing_kit::Work;

struct Reference {
  double total = 0;
  std::vector<std::uint64_t> count = std::vector<std::uint64_t>(morvane::kLevels);
  std::vector<std::uint64_t> sx = std::vector<std::uint64_t>(morvane::kLevels);
  std::vector<std::uint64_t> sy = std::vector<std::uint64_t>(morvane::kLevels);
  std::vector<long long> columns = std::vector<long long>(morvane::kMaxFrameCols);
  std::vector<long long> rows = std::vector<long long>(morvane::kMaxFrameRows);
  int peak = -99999, valley = 99999;
  POINT peak_at{0, 0}, valley_at{0, 0};
};

Reference Naive(const TestFrame& f, const morvane::Span* spans, int shift) {
  Reference r;
  const morvane::SpanView view(spans);
  for (int y = 0; y < f.rows(); ++y) {
    for (int x = 0; x < f.cols(); ++x) {
      const int v = f.raw(x, y) >> shift;
      r.total += v;
      if (!view.Contains(x, y)) continue;
      r.count[v + 32768] += 1;
      r.sx[v + 32768] += x;
      r.sy[v + 32768] += y;
      r.columns[x] += v;
      r.rows[y] += v;
      if (v > r.peak) r.peak = v, r.peak_at = POINT{x, y};
      if (v < r.valley) r.valley = v, r.valley_at = POINT{x, y};
    }
  }
  return r;
}

// Only the levels of the shift are cleared and filled.
void ExpectSame(const Reference& r, Work& w, int shift, double total, POINT peak, POINT valley) {
  EXPECT_EQ(total, r.total);
  EXPECT_EQ(peak.x, r.peak_at.x);
  EXPECT_EQ(peak.y, r.peak_at.y);
  EXPECT_EQ(valley.x, r.valley_at.x);
  EXPECT_EQ(valley.y, r.valley_at.y);
  const int n = morvane::kLevels >> shift;
  for (int i = 32768 - n / 2; i < 32768 + n / 2; ++i) {
    ASSERT_EQ(w.sums[i].Count, r.count[i]) << "level " << i - 32768;
    ASSERT_EQ(w.sums[i].X, r.sx[i]) << "level " << i - 32768;
    ASSERT_EQ(w.sums[i].Y, r.sy[i]) << "level " << i - 32768;
  }
  for (int x = 0; x < morvane::kMaxFrameCols; ++x) ASSERT_EQ(w.columns[x], r.columns[x]) << "column " << x;
  for (int y = 0; y < morvane::kMaxFrameRows; ++y) ASSERT_EQ(w.rows[y], r.rows[y]) << "row " << y;
}

TEST(Histograms, MatchesNaiveSumsForShapesAndShifts) {
  TestFrame f(97, 61, 0);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> value(-32768, 32767);
  for (int y = 0; y < f.rows(); ++y)
    for (int x = 0; x < f.cols(); ++x) f.SetRaw(x, y, value(rng));
  const struct {
    const char* what;
    int shape;
    int shift;
  } kCases[] = {{"whole frame", 0, 0},
                {"ellipse", 3, 0},
                {"rectangle", 4, 0},
                {"whole frame shifted", 0, 3},
                {"whole frame again", 0, 0}};
  // One set of work tables for every case: what a pass leaves behind must not
  // leak into the next.
  Work w;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Stale entries from an earlier frame must be cleared.
    for (auto& e : w.sums) e = morvane::tagSumStruct{5, 0, 5, 5};
    const ApertureStruct shape = Shape(c.shape, 50.3, 30.2, 70, 30, 25);
    w.SetAperture(f.view(), &shape);
    POINT peak, valley;
    const double total = morvane::Histograms(f.view(), w.sums.data(), *w.lanes, c.shift, w.columns.data(),
                                             w.rows.data(), peak, valley, w.yxx.data());
    ExpectSame(Naive(f, w.yxx.data(), c.shift), w, c.shift, total, peak, valley);
  }
}

TEST(Histograms, EmptyApertureSumsNothing) {
  TestFrame f(20, 10);
  f.Fill(7);
  Work w;
  w.yxx[0] = morvane::kEndSpan;
  POINT peak{5, 5}, valley{5, 5};
  EXPECT_EQ(morvane::Histograms(f.view(), w.sums.data(), *w.lanes, 0, w.columns.data(), w.rows.data(), peak, valley,
                                w.yxx.data()),
            0.0);
  EXPECT_EQ(peak.x, 0);
  EXPECT_EQ(valley.y, 0);
  EXPECT_EQ(w.sums[(7 << 3) + 32768].Count, 0u);
}

TEST(Histograms, FirstPixelInRowOrderWinsTies) {
  TestFrame f(20, 10);
  f.SetCounts(15, 2, 100);
  f.SetCounts(3, 6, 100);
  f.SetCounts(4, 2, 100);
  Work w;
  w.SetAperture(f.view());
  POINT peak, valley;
  morvane::Histograms(f.view(), w.sums.data(), *w.lanes, 0, w.columns.data(), w.rows.data(), peak, valley,
                      w.yxx.data());
  EXPECT_EQ(peak.x, 4);
  EXPECT_EQ(peak.y, 2);
  EXPECT_EQ(valley.x, 0);
  EXPECT_EQ(valley.y, 0);
}

TEST(Histograms, CoordinateSumsOfALargeFlatFrameDoNotWrap) {
  // 2048 x 2048 pixels at one level: the column-index sum is 2^32 * 1023.5.
  TestFrame f(2048, 2048, 0);
  f.Fill(100);
  Work w;
  w.SetAperture(f.view());
  POINT peak, valley;
  const double total = morvane::Histograms(f.view(), w.sums.data(), *w.lanes, 0, w.columns.data(), w.rows.data(), peak,
                                           valley, w.yxx.data());
  EXPECT_EQ(total, 100.0 * 2048 * 2048);
  const morvane::tagSumStruct& e = w.sums[100 + 32768];
  EXPECT_EQ(e.Count, 2048u * 2048u);
  EXPECT_EQ(e.X, 2048ull * (2047ull * 2048 / 2));
  EXPECT_EQ(e.Y, e.X);
}

}  // namespace

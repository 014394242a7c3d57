// The frame-sums pass, the level table and the clipped sums against a naive
// reference, in every vector build and with the rows shared among threads.
#include "morvane/measure/frame_sums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "testing/morvane/beam_frames.h"
#include "testing/morvane/vector_levels.h"

namespace {

using testing_kit::Shape;
using testing_kit::TestFrame;
using testing_kit::Work;

struct Reference {
  std::int64_t total = 0, aperture = 0;
  std::vector<std::uint32_t> count = std::vector<std::uint32_t>(morvane::kLevels);
  std::vector<std::int64_t> columns = std::vector<std::int64_t>(morvane::kMaxFrameCols);
  std::vector<std::int64_t> rows = std::vector<std::int64_t>(morvane::kMaxFrameRows);
  std::vector<std::int64_t> row_first = std::vector<std::int64_t>(morvane::kMaxFrameRows);
  std::vector<int> row_high = std::vector<int>(morvane::kMaxFrameRows, morvane::kNoLevel);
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
      r.aperture += v;
      r.count[v + morvane::kLevelOffset] += 1;
      r.columns[x] += v;
      r.rows[y] += v;
      r.row_first[y] += std::int64_t{x} * v;
      r.row_high[y] = std::max(r.row_high[y], v);
      if (v > r.peak) r.peak = v, r.peak_at = POINT{x, y};
      if (v < r.valley) r.valley = v, r.valley_at = POINT{x, y};
    }
  }
  return r;
}

// The sums of the aperture pixels at or above `level`, and per row their
// count, sum of x and sum of x squared.
struct NaiveClip {
  morvane::ClipSums sums;
  std::vector<std::int64_t> n, x, xx;
};
NaiveClip NaiveFrom(const TestFrame& f, const morvane::Span* spans, int shift, int level) {
  NaiveClip c{{},
              std::vector<std::int64_t>(f.rows()),
              std::vector<std::int64_t>(f.rows()),
              std::vector<std::int64_t>(f.rows())};
  const morvane::SpanView view(spans);
  for (int y = 0; y < f.rows(); ++y) {
    for (int x = 0; x < f.cols(); ++x) {
      const int v = f.raw(x, y) >> shift;
      if (!view.Contains(x, y) || v < level) continue;
      c.sums.n += 1;
      c.sums.e += v;
      c.sums.sx += std::int64_t{v} * x;
      c.sums.sy += std::int64_t{v} * y;
      c.n[y] += 1;
      c.x[y] += x;
      c.xx[y] += std::int64_t{x} * x;
    }
  }
  return c;
}

// The clip level as a plain walk over the whole level table finds it.
int NaiveClipForEnergy(const Reference& r, double target) {
  int clip = r.peak + 1;
  double taken = 0.0;
  for (int v = r.peak; v >= r.valley && taken < target; --v) {
    taken += static_cast<double>(std::int64_t{v} * r.count[v + morvane::kLevelOffset]);
    clip = v;
  }
  return clip;
}

void ExpectPassAsNaive(const Reference& r, const TestFrame& f, morvane::FrameSums& s, double total, POINT peak,
                       POINT valley, bool row_moments) {
  EXPECT_EQ(total, static_cast<double>(r.total));
  EXPECT_EQ(s.aperture_total(), r.aperture);
  EXPECT_EQ(s.peak_level(), r.peak);
  EXPECT_EQ(s.valley_level(), r.valley);
  EXPECT_EQ(peak.x, r.peak_at.x);
  EXPECT_EQ(peak.y, r.peak_at.y);
  EXPECT_EQ(valley.x, r.valley_at.x);
  EXPECT_EQ(valley.y, r.valley_at.y);
  for (int x = 0; x < morvane::kMaxFrameCols; ++x) ASSERT_EQ(s.Columns[x], r.columns[x]) << "column " << x;
  for (int y = 0; y < morvane::kMaxFrameRows; ++y) {
    ASSERT_EQ(s.Rows[y], r.rows[y]) << "row " << y;
    ASSERT_EQ(s.RowHigh[y], r.row_high[y]) << "row " << y;
    if (row_moments) {
      ASSERT_EQ(s.RowFirst[y], r.row_first[y]) << "row " << y;
    }
  }
  // The level table, counted whole.
  s.CountLevelsFrom(f.view(), -32768);
  for (int v = -32768; v <= 32767; ++v) ASSERT_EQ(s.LevelCount(v), r.count[v + morvane::kLevelOffset]) << "level " << v;
}

void ExpectClipAsNaive(const TestFrame& f, morvane::FrameSums& s, const Work& w, int shift, int level) {
  SCOPED_TRACE(testing::Message() << "from level " << level);
  const NaiveClip c = NaiveFrom(f, w.yxx.data(), shift, level);
  // Without the per-row moments the sums take another road.
  const morvane::ClipSums plain = s.SumFrom(f.view(), level, /*moments=*/false);
  EXPECT_EQ(plain.n, c.sums.n);
  EXPECT_EQ(plain.e, c.sums.e);
  EXPECT_EQ(plain.sx, c.sums.sx);
  EXPECT_EQ(plain.sy, c.sums.sy);
  const morvane::ClipSums got = s.SumFrom(f.view(), level, /*moments=*/true);
  EXPECT_EQ(got.n, c.sums.n);
  EXPECT_EQ(got.e, c.sums.e);
  EXPECT_EQ(got.sx, c.sums.sx);
  EXPECT_EQ(got.sy, c.sums.sy);
  const morvane::RowCountMoments* rows = s.count_moments(level);
  ASSERT_NE(rows, nullptr);
  const morvane::SpanView view(w.yxx.data());
  for (int y = std::max(0, view.first_row()); y <= std::min(view.last_row(), f.rows() - 1); ++y) {
    ASSERT_EQ(rows->n[y], c.n[y]) << "row " << y;
    ASSERT_EQ(rows->x[y], c.x[y]) << "row " << y;
    ASSERT_EQ(rows->xx[y], c.xx[y]) << "row " << y;
  }
}

// The sampled pass at level shift 0 and the clip level of `target`, which
// must be the naive one, with every level counted on the way; returns it.
int ExpectSampledClipAsNaive(const TestFrame& f, Work& w, const Reference& r, double target) {
  morvane::FrameSumsRequest request;
  request.level_sample = true;
  POINT peak, valley;
  morvane::Histograms(f.view(), *w.sums, 0, peak, valley, request);
  const int clip = w.sums->ClipForEnergy(f.view(), r.peak, r.valley, target);
  EXPECT_EQ(clip, NaiveClipForEnergy(r, target));
  for (int v = w.sums->counted_from(); v < w.sums->counted_to(); ++v) {
    if (w.sums->LevelCount(v) == r.count[v + morvane::kLevelOffset]) continue;
    ADD_FAILURE() << "level " << v << " counted " << w.sums->LevelCount(v);
    break;
  }
  return clip;
}

TEST(Histograms, MatchesNaiveSumsForShapesShiftsAndBuilds) {
  TestFrame f(97, 61, 0);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> value(-32768, 32767);
  for (int y = 0; y < f.rows(); ++y)
    for (int x = 0; x < f.cols(); ++x) f.SetRaw(x, y, value(rng));
  const struct {
    const char* what;
    int shape;
    int shift;
    bool row_moments;
    bool known_total;  // the frame total handed to the pass
  } kCases[] = {
      {"whole frame", 0, 0, true, false},         {"ellipse", 3, 0, true, false},
      {"rectangle", 4, 0, false, false},          {"rectangle, total known", 4, 0, true, true},
      {"whole frame shifted", 0, 3, true, false}, {"ellipse shifted, total known", 3, 5, false, true},
      {"whole frame again", 0, 0, false, false},
  };
  for (const morvane::VectorLevel level : testing_kit::TestedVectorLevels()) {
    SCOPED_TRACE(morvane::VectorLevelName(level));
    testing_kit::ScopedVectorLevel scoped(level);
    // One set of work tables for every case: what a pass leaves behind must
    // not leak into the next.
    Work w;
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.what);
      const ApertureStruct shape = Shape(c.shape, 50.3, 30.2, 70, 30, 25);
      w.SetAperture(f.view(), &shape);
      const Reference r = Naive(f, w.yxx.data(), c.shift);
      morvane::FrameSumsRequest request;
      request.row_moments = c.row_moments;
      request.level_sample = true;
      if (c.known_total) request.frame_total = r.total;
      POINT peak, valley;
      const double total = morvane::Histograms(f.view(), *w.sums, c.shift, peak, valley, request);
      ExpectPassAsNaive(r, f, *w.sums, total, peak, valley, c.row_moments);
      for (const int from : {-32768, r.valley, -1, 0, 1, 977, r.peak, r.peak + 1, 32767}) {
        ExpectClipAsNaive(f, *w.sums, w, c.shift, from);
      }
    }
  }
}

// The vector builds add a span's sums in 32-bit lanes, in blocks of columns:
// rows as wide as a frame can be, every pixel at either extreme or anywhere,
// give the exact sums.
TEST(Histograms, ClipSumsExactOverTheWidestRowsAtEitherExtreme) {
  TestFrame f(morvane::kMaxFrameCols, 4, 0);
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> value(-32768, 32767);
  for (int x = 0; x < f.cols(); ++x) {
    f.SetRaw(x, 0, -32768);
    f.SetRaw(x, 1, 32767);
    f.SetRaw(x, 2, value(rng));
    f.SetRaw(x, 3, x % 3 == 0 ? 32767 : -32768);
  }
  for (const morvane::VectorLevel level : testing_kit::TestedVectorLevels()) {
    SCOPED_TRACE(morvane::VectorLevelName(level));
    testing_kit::ScopedVectorLevel scoped(level);
    Work w;
    w.SetAperture(f.view());
    POINT peak, valley;
    morvane::Histograms(f.view(), *w.sums, 0, peak, valley);
    for (const int from : {-32768, -32767, 0, 32767}) ExpectClipAsNaive(f, *w.sums, w, 0, from);
  }
}

// The 256-bit build keeps a row's and a run of rows' column sums in 16-bit
// lanes: the widest rows, and runs of rows longer than it takes at once, all
// at either extreme, at both, or anywhere, give the exact sums.
TEST(Histograms, FrameSumsExactOverTheWidestRowsAtEitherExtreme) {
  TestFrame f(morvane::kMaxFrameCols, 150, 0);
  std::mt19937 rng(13);
  std::uniform_int_distribution<int> value(-32768, 32767);
  for (int y = 0; y < f.rows(); ++y) {
    for (int x = 0; x < f.cols(); ++x) {
      const int kind = y / 40;  // 40 rows of each: longer than a run
      const int v = kind == 0   ? 32767
                    : kind == 1 ? -32768
                    : kind == 2 ? ((x + y) % 2 == 0 ? 32767 : -32768)
                                : value(rng);
      f.SetRaw(x, y, v);
    }
  }
  for (const morvane::VectorLevel level : testing_kit::TestedVectorLevels()) {
    SCOPED_TRACE(morvane::VectorLevelName(level));
    testing_kit::ScopedVectorLevel scoped(level);
    Work w;
    for (const int shape : {0, 3}) {
      SCOPED_TRACE(shape == 0 ? "whole frame" : "ellipse");
      const ApertureStruct drawn = Shape(shape, 1023.5, 74.5, 2040, 140, 0);
      w.SetAperture(f.view(), &drawn);
      const Reference r = Naive(f, w.yxx.data(), 0);
      POINT peak, valley;
      const double total = morvane::Histograms(f.view(), *w.sums, 0, peak, valley);
      ExpectPassAsNaive(r, f, *w.sums, total, peak, valley, false);
    }
  }
}

// Rows of few levels are summed in lanes that wrap at 2^16, which hold the
// sum of k levels exactly while k times their spread stays below 2^16: rows
// and runs of rows right at that bound (a lane or a column whose every pixel
// is at the top, so that their sum is 2^16 past k times the lowest), a beam's
// rows after dark ones in the same run, and dark ones after the beam's.
TEST(Histograms, FrameSumsExactAtTheBoundOfWrappedLanes) {
  const struct {
    const char* what;
    int cols, rows;
    int low, spread;         // every 16th column at low + spread, the others at low
    int beam_from, beam_to;  // rows that spread over the whole range
  } kCases[] = {
      // 256 columns: 16 pixels a lane, and 16 rows, span 2^16 / 16 levels.
      {"256 columns at the bound", 256, 64, 100, 4096, 64, 64},
      {"256 columns below the bound", 256, 64, 100, 4095, 64, 64},
      {"256 columns from far below 0", 256, 48, -30000, 4096, 48, 48},
      {"widest rows at the bound", morvane::kMaxFrameCols, 40, 28000, 512, 40, 40},
      {"odd rows, a beam after the dark", 256, 37, 20, 16, 21, 37},
      {"odd rows, the last alone a beam's", 256, 37, 20, 16, 36, 37},
      {"dark rows after a beam", 256, 61, 20, 16, 21, 30},
      {"dark rows after a beam, a pair apart", 256, 61, 20, 16, 21, 23},
      // The pair after the beam and the 16 rows after it.
      {"dark rows after a beam at the bound", 256, 64, 100, 4096, 10, 46},
      {"dark rows after a beam below the bound", 256, 64, 100, 4095, 10, 46},
      {"a beam's rows only", 256, 40, 20, 16, 0, 40},
  };
  for (const morvane::VectorLevel level : testing_kit::TestedVectorLevels()) {
    SCOPED_TRACE(morvane::VectorLevelName(level));
    testing_kit::ScopedVectorLevel scoped(level);
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.what);
      TestFrame f(c.cols, c.rows, 0);
      for (int y = 0; y < c.rows; ++y) {
        for (int x = 0; x < c.cols; ++x) {
          const int v = y >= c.beam_from && y < c.beam_to ? ((x * 7919 + y * 104729) % 65536) - 32768
                                                          : c.low + (x % 16 == 0 ? c.spread : 0);
          f.SetRaw(x, y, v);
        }
      }
      Work w;
      w.SetAperture(f.view());
      const Reference r = Naive(f, w.yxx.data(), 0);
      POINT peak, valley;
      const double total = morvane::Histograms(f.view(), *w.sums, 0, peak, valley);
      ExpectPassAsNaive(r, f, *w.sums, total, peak, valley, false);
    }
  }
}

// The clip level of an energy fraction is found from the counts it takes from
// the peak down: it must be the level a walk over the whole table finds, when
// the level sample guesses right, too high, too low or is not there.
TEST(Histograms, ClipForEnergyIsTheWalkOverTheWholeTable) {
  TestFrame beam(300, 200, 3);
  beam.Fill(4);
  beam.AddGaussian(testing_kit::GaussianBeam{140.2, 101.7, 40, 25, 20, 3000}, 2.0);
  TestFrame dark_ring(120, 90, 0);  // most energy far below the peak, some levels below zero
  for (int y = 0; y < dark_ring.rows(); ++y)
    for (int x = 0; x < dark_ring.cols(); ++x) dark_ring.SetRaw(x, y, (x * 37 + y * 11) % 300 - 20);
  dark_ring.SetRaw(60, 45, 30000);
  // Bright pixels on just the sampled pixels: the sample puts the clip level
  // far above where it lies, and the count must go on below its band.
  TestFrame misled(120, 90, 0);
  for (int y = 0; y < misled.rows(); ++y)
    for (int x = 0; x < misled.cols(); ++x)
      misled.SetRaw(x, y, y % 16 == 0 && x % 4 == 0 ? 20000 + x : (x * 37 + y * 11) % 300 + 1);
  // Bright pixels on rows the sample never takes: it puts the clip level far
  // below where it lies, and the count must go on above its band.
  TestFrame hidden(120, 90, 0);
  for (int y = 0; y < hidden.rows(); ++y)
    for (int x = 0; x < hidden.cols(); ++x)
      hidden.SetRaw(x, y, y % 16 == 8 && x % 4 == 0 ? 20000 + 7 * x : (x * 37 + y * 11) % 300 + 1);
  TestFrame negative(40, 30, 0);  // nothing above zero
  negative.Fill(-5);
  negative.SetRaw(3, 3, -1);
  const struct {
    const char* what;
    const TestFrame* frame;
    int shift;
  } kFrames[] = {{"beam", &beam, 0},
                 {"beam shifted", &beam, 2},
                 {"dark ring", &dark_ring, 0},
                 {"sample misled", &misled, 0},
                 {"sample misled low", &hidden, 0},
                 {"all below zero", &negative, 0}};
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  for (const auto& c : kFrames) {
    SCOPED_TRACE(c.what);
    Work w;
    w.SetAperture(c.frame->view());
    const Reference r = Naive(*c.frame, w.yxx.data(), c.shift);
    const double energy = static_cast<double>(r.aperture);
    for (const bool sample : {true, false}) {
      for (const double fraction : {0.0, 1e-9, 0.01, 0.3, 0.5, 0.865, 0.99, 1.0, 1.5, -0.2, kNaN}) {
        SCOPED_TRACE(testing::Message() << "fraction " << fraction << (sample ? ", sampled" : ""));
        morvane::FrameSumsRequest request;
        request.level_sample = sample;
        POINT peak, valley;
        morvane::Histograms(c.frame->view(), *w.sums, c.shift, peak, valley, request);
        const double target = energy * fraction;
        EXPECT_EQ(w.sums->ClipForEnergy(c.frame->view(), r.peak, r.valley, target), NaiveClipForEnergy(r, target));
        // What was counted on the way is right, and so is the rest up to the
        // peak once asked for.
        for (int v = w.sums->counted_from(); v < w.sums->counted_to(); ++v) {
          ASSERT_EQ(w.sums->LevelCount(v), r.count[v + morvane::kLevelOffset]) << "level " << v;
        }
        const int from = w.sums->counted_from();
        w.sums->CountLevelsFrom(c.frame->view(), from);
        EXPECT_EQ(w.sums->counted_to(), r.peak + 1);
        for (int v = from; v <= r.peak; ++v) {
          ASSERT_EQ(w.sums->LevelCount(v), r.count[v + morvane::kLevelOffset]) << "level " << v;
        }
      }
    }
  }
}

// A clip level away from the band the sample chose is counted for from the
// band towards it only, and above the band only as far as it needs when the
// clip lies well below the peak: a bright beam's core is summed, not counted.
TEST(Histograms, ClipAwayFromTheSampledBandCountsOnlyTowardsIt) {
  // Bright pixels on rows the sample never takes, over levels on both sides
  // of a quarter of the way to the peak, and one at the peak: the sample
  // puts the clip level below where it lies.
  TestFrame hidden(120, 90, 0);
  for (int y = 0; y < hidden.rows(); ++y)
    for (int x = 0; x < hidden.cols(); ++x)
      hidden.SetRaw(x, y, y % 16 == 8 && x % 4 == 0 ? 3000 + 23 * x : (x * 37 + y * 11) % 300 + 1);
  hidden.SetRaw(2, 40, 16000);
  // Bright pixels on just the sampled pixels: it puts the clip level above.
  TestFrame misled(120, 90, 0);
  for (int y = 0; y < misled.rows(); ++y)
    for (int x = 0; x < misled.cols(); ++x)
      misled.SetRaw(x, y, y % 16 == 0 && x % 4 == 0 ? 20000 + x : (x * 37 + y * 11) % 300 + 1);
  // Below `bound` the clip needs no count of the levels at the peak (a
  // quarter of the way up from the sample's band lies above 4000 in the
  // first frame; the band lies near 20000 in the second).
  const struct {
    const char* what;
    const TestFrame* frame;
    int bound;
  } kCases[] = {{"sample low", &hidden, 3500}, {"sample high", &misled, 1000}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Work w;
    w.SetAperture(c.frame->view());
    const Reference r = Naive(*c.frame, w.yxx.data(), 0);
    const double energy = static_cast<double>(r.aperture);
    int below = 0;
    for (double fraction = 0.01; fraction < 0.99; fraction += 0.004) {
      SCOPED_TRACE(testing::Message() << "fraction " << fraction);
      const int clip = ExpectSampledClipAsNaive(*c.frame, w, r, energy * fraction);
      if (clip >= c.bound) continue;
      ++below;
      EXPECT_LE(w.sums->counted_to(), r.peak);
    }
    EXPECT_GT(below, 0);
  }
}

// The whole count takes the pixels of a camera's dark background (the lowest
// level and the next ones a count apart) by comparing many at once: every
// level must come out as counted one by one, whether the background sits on
// those levels, partly, or not at all.
TEST(Histograms, WholeLevelCountMatchesNaiveOverDarkBackgrounds) {
  TestFrame camera(203, 57, 3);  // rows end off the vector blocks
  camera.Fill(4);
  camera.AddGaussian(testing_kit::GaussianBeam{90.3, 30.1, 40, 20, 15, 3000}, 2.0);
  // Every dark level and the first one past them, in runs that straddle the
  // blocks, beside bright pixels.
  TestFrame edges(150, 9, 3);
  for (int y = 0; y < edges.rows(); ++y)
    for (int x = 0; x < edges.cols(); ++x) edges.SetCounts(x, y, (x / 3 + y) % 14);
  edges.SetCounts(149, 8, 4000);
  TestFrame raw_noise(131, 40, 3);  // dark levels not a count apart
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> noise(20, 90);
  for (int y = 0; y < raw_noise.rows(); ++y)
    for (int x = 0; x < raw_noise.cols(); ++x) raw_noise.SetRaw(x, y, noise(rng));
  raw_noise.SetRaw(7, 7, 30000);
  TestFrame low_pixel = camera;  // one pixel far below the background
  low_pixel.SetRaw(100, 20, -20000);
  // A dark field high up, its levels 256 apart, and a pixel almost a whole
  // 16-bit turn below it.
  TestFrame high_start(150, 60, 8);
  for (int y = 0; y < high_start.rows(); ++y)
    for (int x = 0; x < high_start.cols(); ++x) high_start.SetRaw(x, y, 31000 + (x * 7 + y) % 5 * 256);
  high_start.SetRaw(10, 30, 31000 - 65536 + 7 * 256);
  TestFrame negative(99, 33, 0);  // levels a step of 1 apart, below zero
  for (int y = 0; y < negative.rows(); ++y)
    for (int x = 0; x < negative.cols(); ++x) negative.SetRaw(x, y, (x * 7 + y * 3) % 13 - 30);
  negative.SetRaw(50, 10, 500);
  TestFrame narrow(64, 64, 3);  // fewer levels than the dark ones
  for (int y = 0; y < narrow.rows(); ++y)
    for (int x = 0; x < narrow.cols(); ++x) narrow.SetCounts(x, y, (x + y) % 5);
  // Rows as wide as a frame, where each vector lane meets the same dark level
  // in every block: the tallies fill up along a row.
  TestFrame wide(morvane::kMaxFrameCols, 5, 3);
  for (int y = 0; y < wide.rows(); ++y)
    for (int x = 0; x < wide.cols(); ++x) wide.SetCounts(x, y, x % 32 % 12);
  wide.SetCounts(1000, 2, 4000);
  // Most pixels on the lowest four levels and a few on each of the others,
  // too few for the sample to have the count tally them.
  TestFrame rare(morvane::kMaxFrameCols, 40, 3);
  std::discrete_distribution<int> lowest({50, 30, 15, 5});
  for (int y = 0; y < rare.rows(); ++y)
    for (int x = 0; x < rare.cols(); ++x) rare.SetCounts(x, y, (x * 31 + y) % 997 == 0 ? (x + y) % 14 : lowest(rng));
  const ApertureStruct ellipse = Shape(3, 90, 28, 150, 40, 10);
  const struct {
    const char* what;
    const TestFrame* frame;
    const ApertureStruct* shape;
  } kCases[] = {{"camera", &camera, nullptr},          {"camera in an ellipse", &camera, &ellipse},
                {"every dark level", &edges, nullptr}, {"raw noise", &raw_noise, nullptr},
                {"a low pixel", &low_pixel, nullptr},  {"below zero", &negative, nullptr},
                {"narrow range", &narrow, nullptr},    {"wide rows", &wide, nullptr},
                {"rare dark levels", &rare, nullptr},  {"high dark field", &high_start, nullptr}};
  for (const morvane::VectorLevel level : testing_kit::TestedVectorLevels()) {
    SCOPED_TRACE(morvane::VectorLevelName(level));
    testing_kit::ScopedVectorLevel scoped(level);
    Work w;  // shared: what one count leaves must not leak into the next
    // With the level sample the count tallies only the dark levels it says
    // most pixels take; counted in the pass, its dark levels start from the
    // first row's lowest level.
    enum Way { kAfter, kSampled, kInPass };
    for (const Way way : {kAfter, kSampled, kInPass}) {
      SCOPED_TRACE(way == kAfter ? "counted after" : way == kSampled ? "sampled" : "counted in the pass");
      for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        w.SetAperture(c.frame->view(), c.shape);
        const Reference r = Naive(*c.frame, w.yxx.data(), 0);
        morvane::FrameSumsRequest request;
        request.level_sample = way == kSampled;
        request.level_table = way == kInPass;
        POINT peak, valley;
        morvane::Histograms(c.frame->view(), *w.sums, 0, peak, valley, request);
        w.sums->CountLevelsFrom(c.frame->view(), r.valley);
        for (int v = r.valley - 1; v <= r.peak + 1; ++v) {
          ASSERT_EQ(w.sums->LevelCount(v), r.count[v + morvane::kLevelOffset]) << "level " << v;
        }
      }
    }
  }
}

// Bands of levels that hold some of the dark levels take the dark pixels by
// comparing many at once too: the counts of a band, and the clip level whose
// walk needs the energy above a band, must be those counted one by one, at
// every vector level. A camera's dark field a few counts deep, as the bench
// gives it: most pixels on the lowest four levels, a small beam.
TEST(Histograms, BandCountsMatchNaiveOverDarkField) {
  TestFrame field(611, 70, 3);
  std::mt19937 rng(5);
  std::discrete_distribution<int> dark({50, 30, 15, 5});
  for (int y = 0; y < field.rows(); ++y)
    for (int x = 0; x < field.cols(); ++x) field.SetCounts(x, y, dark(rng));
  field.AddGaussian(testing_kit::GaussianBeam{300.5, 35.2, 12, 9, 10, 3000});
  TestFrame wide(morvane::kMaxFrameCols, 6, 3);  // whole frame rows
  for (int y = 0; y < wide.rows(); ++y)
    for (int x = 0; x < wide.cols(); ++x) wide.SetCounts(x, y, dark(rng));
  wide.AddGaussian(testing_kit::GaussianBeam{1500, 3, 20, 3, 0, 4000});
  // A beam far brighter than the camera takes: many pixels at the peak level,
  // which a band up to it tallies apart from the others.
  TestFrame saturated(611, 70, 3);
  for (int y = 0; y < saturated.rows(); ++y)
    for (int x = 0; x < saturated.cols(); ++x) saturated.SetCounts(x, y, dark(rng));
  saturated.AddGaussian(testing_kit::GaussianBeam{290.3, 33.6, 60, 40, 15, 40000});
  const struct {
    const char* what;
    const TestFrame* frame;
  } kCases[] = {{"dark field", &field}, {"wide rows", &wide}, {"saturated", &saturated}};
  for (const morvane::VectorLevel level : testing_kit::TestedVectorLevels()) {
    SCOPED_TRACE(morvane::VectorLevelName(level));
    testing_kit::ScopedVectorLevel scoped(level);
    Work w;
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.what);
      w.SetAperture(c.frame->view());
      const Reference r = Naive(*c.frame, w.yxx.data(), 0);
      const double energy = static_cast<double>(r.aperture);
      for (const double fraction : {0.1, 0.5, 0.7, 0.9, 0.97, 0.999}) {
        SCOPED_TRACE(testing::Message() << "fraction " << fraction);
        const int clip = ExpectSampledClipAsNaive(*c.frame, w, r, energy * fraction);
        // The clipped sums after a count from the valley, where those from a
        // level with only zeros below it come from the pass's sums.
        for (const int from : {clip, r.valley + 1, r.valley + 8, r.valley + 9}) {
          ExpectClipAsNaive(*c.frame, *w.sums, w, 0, from);
        }
      }
      // Down from the peak in bands that end inside the dark levels; the
      // clipped sums from those levels over whole rows.
      POINT peak, valley;
      morvane::Histograms(c.frame->view(), *w.sums, 0, peak, valley);
      for (const int from : {r.valley, r.valley + 8, r.valley + 9, r.valley + 24, r.peak - 100}) {
        ExpectClipAsNaive(*c.frame, *w.sums, w, 0, from);
      }
      for (const int from : {r.peak - 300, r.valley + 40, r.valley + 17, r.valley + 8, r.valley + 1, r.valley}) {
        w.sums->CountLevelsFrom(c.frame->view(), from);
        for (int v = from; v <= r.peak + 1; ++v) {
          ASSERT_EQ(w.sums->LevelCount(v), r.count[v + morvane::kLevelOffset]) << "from " << from << " level " << v;
        }
      }
    }
  }
}

TEST(Histograms, EmptyApertureSumsNothing) {
  TestFrame f(20, 10);
  f.Fill(7);
  Work w;
  w.yxx[0] = morvane::kEndSpan;
  POINT peak{5, 5}, valley{5, 5};
  EXPECT_EQ(morvane::Histograms(f.view(), *w.sums, 0, peak, valley), 0.0);
  EXPECT_EQ(peak.x, 0);
  EXPECT_EQ(valley.y, 0);
  EXPECT_EQ(w.sums->aperture_total(), 0);
  w.sums->CountLevelsFrom(f.view(), -32768);
  EXPECT_EQ(w.sums->LevelCount(7 << 3), 0u);
  const morvane::ClipSums clip = w.sums->SumFrom(f.view(), 0, true);
  EXPECT_EQ(clip.n, 0);
  EXPECT_EQ(clip.e, 0);
}

TEST(Histograms, FirstPixelInRowOrderWinsTies) {
  TestFrame f(20, 10);
  f.SetCounts(15, 2, 100);
  f.SetCounts(3, 6, 100);
  f.SetCounts(4, 2, 100);
  Work w;
  w.SetAperture(f.view());
  POINT peak, valley;
  morvane::Histograms(f.view(), *w.sums, 0, peak, valley);
  EXPECT_EQ(peak.x, 4);
  EXPECT_EQ(peak.y, 2);
  EXPECT_EQ(valley.x, 0);
  EXPECT_EQ(valley.y, 0);
}

// Frames of a megapixel and more share their rows among threads: every sum is
// the same as on one thread, and the sums of a large flat frame, whose
// coordinate sums pass 32 bits, do not wrap.
TEST(Histograms, LargeFramesGiveTheSameSumsOnThreads) {
  TestFrame flat(2048, 2048, 0);
  flat.Fill(100);
  TestFrame beam(1031, 1027, 3);
  beam.Fill(4);
  beam.AddGaussian(testing_kit::GaussianBeam{500.2, 520.9, 90, 60, 25, 3000}, 2.0);
  const ApertureStruct ellipse = Shape(3, 515, 513, 900, 700, 30);
  const struct {
    const char* what;
    const TestFrame* frame;
    const ApertureStruct* shape;
  } kCases[] = {{"flat, whole frame", &flat, nullptr}, {"beam in an ellipse", &beam, &ellipse}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Work one, three;
    three.SetThreads(3);
    one.SetAperture(c.frame->view(), c.shape);
    three.SetAperture(c.frame->view(), c.shape);
    const Reference r = Naive(*c.frame, one.yxx.data(), 0);
    morvane::FrameSumsRequest request;
    request.row_moments = true;
    request.level_sample = true;
    POINT peak, valley;
    // The level table counted after the pass and in it, by every thread.
    request.level_table = true;
    double total = morvane::Histograms(c.frame->view(), *three.sums, 0, peak, valley, request);
    ExpectPassAsNaive(r, *c.frame, *three.sums, total, peak, valley, true);
    request.level_table = false;
    total = morvane::Histograms(c.frame->view(), *three.sums, 0, peak, valley, request);
    ExpectPassAsNaive(r, *c.frame, *three.sums, total, peak, valley, true);
    morvane::Histograms(c.frame->view(), *one.sums, 0, peak, valley, request);
    const double target = 0.865 * static_cast<double>(r.aperture);
    EXPECT_EQ(three.sums->ClipForEnergy(c.frame->view(), r.peak, r.valley, target), NaiveClipForEnergy(r, target));
    for (const int from : {r.valley, r.peak / 2, r.peak}) {
      const morvane::ClipSums a = one.sums->SumFrom(c.frame->view(), from, true);
      const morvane::ClipSums b = three.sums->SumFrom(c.frame->view(), from, true);
      EXPECT_EQ(a.n, b.n);
      EXPECT_EQ(a.e, b.e);
      EXPECT_EQ(a.sx, b.sx);
      EXPECT_EQ(a.sy, b.sy);
    }
  }
  // Every pixel at 100: sum of level times x over 2048 rows.
  Work w;
  w.SetThreads(3);
  w.SetAperture(flat.view());
  POINT peak, valley;
  morvane::Histograms(flat.view(), *w.sums, 0, peak, valley);
  const morvane::ClipSums all = w.sums->SumFrom(flat.view(), 0, false);
  EXPECT_EQ(all.n, 2048 * 2048);
  EXPECT_EQ(all.sx, 100ll * 2048 * (2047ll * 2048 / 2));
  EXPECT_EQ(all.sy, all.sx);
}

}  // namespace

// The vector builds of the band count against the count one pixel at a time:
// the table of the pixels in the band (packed, or tallied at the top) and the
// sum of those above it, over spans about the vectors' widths and rows whose
// levels lie on the band's edges.
#include "morvane/measure/internal/band_span.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "morvane/lib/vector_level.h"
#include "morvane/measure/frame_view.h"
#include "morvane/measure/tests/level_rows.h"
#include "testing/morvane/vector_levels.h"

namespace {

using measure_test::UniformLevels;

using morvane::internal::PackedLevels;

// A table for every 16-bit level.
constexpr int kLevelOffset = 32768;
using Table = std::vector<std::uint32_t>;

using Kernel = std::int64_t (*)(const std::int16_t*, int, int, std::int16_t, std::int16_t, PackedLevels&, bool);

struct Build {
  const char* name;
  Kernel count;
};

std::vector<Build> AvailableBuilds() {
  std::vector<Build> builds;
  const auto levels = testing_kit::TestedVectorLevels();
  const auto has = [&](morvane::VectorLevel level) {
    return std::find(levels.begin(), levels.end(), level) != levels.end();
  };
  if (has(morvane::VectorLevel::kAvx2)) builds.push_back({"avx2", morvane::internal::CountBandSpanAvx2});
  return builds;
}

std::int64_t CountOneByOne(const std::vector<std::int16_t>& row, int first, int last, int low, int top, Table& table) {
  std::int64_t above = 0;
  for (int x = first; x <= last; ++x) {
    const int v = row[x];
    if (v >= low && v <= top) ++table[v + kLevelOffset];
    if (v > top) above += v;
  }
  return above;
}

// Levels drawn from a few, each picked at random.
std::vector<std::int16_t> Among(int cols, std::vector<int> levels, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::int16_t> row(cols);
  for (auto& v : row) v = static_cast<std::int16_t>(levels[rng() % levels.size()]);
  return row;
}

struct Case {
  const char* what;
  std::vector<std::int16_t> row;
  int low, top;
};

TEST(BandSpan, VectorBuildsMatchTheCountOneByOne) {
  const std::vector<Build> builds = AvailableBuilds();
  if (builds.empty()) GTEST_SKIP() << "no AVX2 here";
  const std::vector<Case> cases = {
      {"levels on and about the band's edges", Among(300, {98, 99, 100, 101, 199, 200, 201, 202}, 1), 100, 200},
      {"a band of one level", Among(300, {-1, 0, 1, 2}, 2), 0, 0},
      {"negative levels", UniformLevels(300, -400, 300, 3), -250, -20},
      {"a band from the lowest level", UniformLevels(300, -32768, 32767, 4), -32768, -1000},
      {"a band up to the highest level", UniformLevels(300, -32768, 32767, 5), 1000, 32767},
      {"every pixel in the band", UniformLevels(300, 500, 600, 6), 400, 700},
      {"every pixel above the band", UniformLevels(300, 30000, 32767, 7), -5, 5},
      {"a beam's ring: a few scattered in the band", UniformLevels(300, 0, 4000, 8), 1500, 1600},
  };
  // Spans about 8, 16, 32 and 64 pixels, from a row's start, inside it and
  // up to its end.
  std::vector<std::pair<int, int>> spans;
  for (const int n : {1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 95, 96, 97, 150, 300}) {
    spans.push_back({0, n - 1});
    spans.push_back({300 - n, 299});
    if (n <= 290) spans.push_back({5, n + 4});
  }
  for (const Build& build : builds) {
    SCOPED_TRACE(build.name);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      for (const bool tally_top : {false, true}) {
        for (const auto& [first, last] : spans) {
          SCOPED_TRACE(testing::Message() << "columns " << first << ".." << last << " tally_top " << tally_top);
          Table want(65536), got(65536);
          const std::int64_t want_above = CountOneByOne(c.row, first, last, c.low, c.top, want);
          PackedLevels packed(got.data() + kLevelOffset);
          const std::int64_t above = build.count(c.row.data(), first, last, static_cast<std::int16_t>(c.low),
                                                 static_cast<std::int16_t>(c.top), packed, tally_top);
          packed.Count();
          EXPECT_EQ(above, want_above);
          ASSERT_EQ(got, want);
        }
      }
    }
  }
}

// Rows of the widest frame with most pixels in the band fill the buffer many
// times over, within a span and between spans; the sums above stay exact
// over a row of the highest levels.
TEST(BandSpan, FullBuffersAndWidestRowsCountEveryPixel) {
  const std::vector<Build> builds = AvailableBuilds();
  if (builds.empty()) GTEST_SKIP() << "no AVX2 here";
  constexpr int kCols = morvane::kMaxFrameCols;
  const std::vector<std::vector<std::int16_t>> rows = {
      UniformLevels(kCols, 100, 900, 11), UniformLevels(kCols, -50, 1200, 12), UniformLevels(kCols, 32000, 32767, 13),
      UniformLevels(kCols, 100, 900, 14)};
  const int low = 0, top = 1000;
  for (const Build& build : builds) {
    SCOPED_TRACE(build.name);
    for (const bool tally_top : {false, true}) {
      SCOPED_TRACE(testing::Message() << "tally_top " << tally_top);
      Table want(65536), got(65536);
      PackedLevels packed(got.data() + kLevelOffset);
      for (const auto& row : rows) {
        for (const auto& [first, last] : {std::pair{0, kCols - 1}, std::pair{3, kCols - 40}, std::pair{7, 50}}) {
          const std::int64_t want_above = CountOneByOne(row, first, last, low, top, want);
          EXPECT_EQ(build.count(row.data(), first, last, low, top, packed, tally_top), want_above);
        }
      }
      packed.Count();
      ASSERT_EQ(got, want);
    }
  }
}

}  // namespace

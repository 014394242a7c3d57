// The vector builds of the level sample against the sample's definition: the
// sum of the levels of every fourth pixel (from a column that is a multiple
// of four) per bin.
#include "morvane/measure/internal/sample_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "morvane/lib/vector_level.h"
#include "morvane/measure/tests/level_rows.h"
#include "testing/morvane/vector_levels.h"

namespace {

using measure_test::UniformLevels;

using morvane::kSampleBins;
using morvane::kSampleTables;

using SampleRowFn = std::int64_t (*)(const std::int16_t*, int, int, int, int, std::int64_t (*)[kSampleBins]);
struct Build {
  morvane::VectorLevel level;
  SampleRowFn sample;
};

// The builds this processor runs.
std::vector<Build> Builds() {
  std::vector<Build> builds;
  for (const morvane::VectorLevel level : testing_kit::TestedVectorLevels()) {
    if (level == morvane::VectorLevel::kAvx2) builds.push_back({level, morvane::internal::SampleRowAvx2});
  }
  return builds;
}

// The build's sample of row[first..last] (levels within the span's lowest
// and highest) against the definition, tables added up.
void ExpectSample(const Build& build, const std::vector<std::int16_t>& row, int first, int last) {
  const auto span = row.begin() + first, end = row.begin() + last + 1;
  const int low = *std::min_element(span, end), high = *std::max_element(span, end);
  std::vector<std::int64_t> want(kSampleBins);
  std::int64_t want_total = 0;
  for (int x = (first + 3) & ~3; x <= last; x += 4) {
    want[morvane::SampleBin(row[x])] += row[x];
    want_total += row[x];
  }
  std::int64_t tables[kSampleTables][kSampleBins] = {};
  EXPECT_EQ(build.sample(row.data(), first, last, low, high, tables), want_total);
  for (int bin = 0; bin < kSampleBins; ++bin) {
    std::int64_t got = 0;
    for (const auto& table : tables) got += table[bin];
    ASSERT_EQ(got, want[bin]) << "bin " << bin;
  }
}

// A dark field of whole counts (three fraction bits) with a beam's levels in
// columns from..to-1, or none.
std::vector<std::int16_t> DarkWithBeam(int cols, int dark_counts, int from, int to, int peak, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::int16_t> row(cols);
  for (int x = 0; x < cols; ++x) {
    int counts = static_cast<int>(rng() % (dark_counts + 1));
    if (x >= from && x < to) counts += static_cast<int>(rng() % (peak + 1));
    row[x] = static_cast<std::int16_t>(8 * std::min(counts, 4095));
  }
  return row;
}

TEST(SampleRow, MatchesTheSampleOfEverySpan) {
  struct Row {
    const char* what;
    std::vector<std::int16_t> pixels;
  };
  const std::vector<Row> rows = {
      {"dark field of few counts", DarkWithBeam(640, 3, 0, 0, 0, 1)},
      {"dark field of a dozen counts", DarkWithBeam(640, 12, 0, 0, 0, 2)},
      {"dark field of more counts than are counted", DarkWithBeam(640, 40, 0, 0, 0, 10)},
      {"beam across a dark field", DarkWithBeam(640, 12, 200, 440, 2900, 3)},
      {"saturated beam", DarkWithBeam(640, 3, 300, 340, 5000, 4)},
      {"widest row with a beam", DarkWithBeam(morvane::kMaxFrameCols, 12, 500, 1500, 3000, 5)},
      {"one level", std::vector<std::int16_t>(640, 96)},
      {"every level, negative too", UniformLevels(640, -32768, 32767, 6)},
      {"fewer than 64 levels a level apart", UniformLevels(640, -20, 40, 7)},
      {"fewer than 64 levels about the first octave", UniformLevels(640, 30, 92, 11)},
      {"few levels about the lowest", UniformLevels(640, -32768, -32700, 8)},
      {"few levels about the highest", UniformLevels(640, 32700, 32767, 9)},
  };
  for (const Build& build : Builds()) {
    SCOPED_TRACE(morvane::VectorLevelName(build.level));
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      const int cols = static_cast<int>(row.pixels.size());
      for (const auto& [first, last] : {std::pair{0, cols - 1}, std::pair{1, cols - 2}, std::pair{3, cols - 4},
                                        std::pair{5, 70}, std::pair{2, 5}, std::pair{1, 2}, std::pair{60, 123}}) {
        SCOPED_TRACE(testing::Message() << "columns " << first << ".." << last);
        ExpectSample(build, row.pixels, first, last);
      }
    }
  }
}

// Spans whose samples end about a vector of them (16, 32 or 64) or a pair,
// where the last vectors are partly the span's end and partly padding.
TEST(SampleRow, SpansEndingAboutTheVectors) {
  const std::vector<std::int16_t> dark = DarkWithBeam(morvane::kMaxFrameCols, 12, 0, 0, 0, 12);
  const std::vector<std::int16_t> beam = DarkWithBeam(morvane::kMaxFrameCols, 12, 0, morvane::kMaxFrameCols, 200, 13);
  for (const Build& build : Builds()) {
    SCOPED_TRACE(morvane::VectorLevelName(build.level));
    for (const int samples : {1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 95, 96, 97, 127, 128, 129, 192, 511, 512}) {
      for (const int first : {0, 4, 6}) {
        const int last = std::min(first + 4 * samples - 1, morvane::kMaxFrameCols - 1);
        SCOPED_TRACE(testing::Message() << "columns " << first << ".." << last);
        ExpectSample(build, dark, first, last);
        ExpectSample(build, beam, first, last);
      }
    }
  }
}

// Rows of 512 levels one apart in their sampled columns, the others at the
// row's lowest and highest level: every level from -32768 up is taken, most
// of them one by one.
TEST(SampleRow, EveryLevelLandsInItsBin) {
  for (const Build& build : Builds()) {
    SCOPED_TRACE(morvane::VectorLevelName(build.level));
    for (int from = -32768; from <= 32767; from += 512) {
      SCOPED_TRACE(testing::Message() << "levels from " << from);
      std::vector<std::int16_t> row(morvane::kMaxFrameCols);
      for (int x = 0; x < morvane::kMaxFrameCols; ++x) {
        row[x] = static_cast<std::int16_t>(x % 4 == 0 ? from + x / 4 : x % 2 == 0 ? from : from + 511);
      }
      ExpectSample(build, row, 0, morvane::kMaxFrameCols - 1);
    }
  }
}

}  // namespace

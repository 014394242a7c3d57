// The 256-bit build of the level sample against the sample's definition: the
// sum of the levels of every fourth pixel (from a column that is a multiple
// of four) per bin.
#include "morvane/measure/internal/sample_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "morvane/lib/vector_level.h"

namespace {

using morvane::kSampleBins;
using morvane::kSampleTables;

struct Row {
  const char* what;
  std::vector<std::int16_t> pixels;
};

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

std::vector<std::int16_t> Uniform(int cols, int low, int high, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> value(low, high);
  std::vector<std::int16_t> row(cols);
  for (auto& v : row) v = static_cast<std::int16_t>(value(rng));
  return row;
}

TEST(SampleRow, Avx2MatchesTheSampleOfEverySpan) {
  const auto levels = morvane::AvailableVectorLevels();
  if (std::find(levels.begin(), levels.end(), morvane::VectorLevel::kAvx2) == levels.end()) {
    GTEST_SKIP() << "no AVX2 here";
  }
  std::vector<Row> rows = {
      {"dark field of few counts", DarkWithBeam(640, 3, 0, 0, 0, 1)},
      {"dark field of a dozen counts", DarkWithBeam(640, 12, 0, 0, 0, 2)},
      {"beam across a dark field", DarkWithBeam(640, 12, 200, 440, 2900, 3)},
      {"saturated beam", DarkWithBeam(640, 3, 300, 340, 5000, 4)},
      {"widest row with a beam", DarkWithBeam(morvane::kMaxFrameCols, 12, 500, 1500, 3000, 5)},
      {"one level", std::vector<std::int16_t>(640, 96)},
      {"every level, negative too", Uniform(640, -32768, 32767, 6)},
      {"fewer than 64 levels a level apart", Uniform(640, -20, 40, 7)},
      {"few levels about the lowest", Uniform(640, -32768, -32700, 8)},
      {"few levels about the highest", Uniform(640, 32700, 32767, 9)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int cols = static_cast<int>(row.pixels.size());
    for (const auto& [first, last] : {std::pair{0, cols - 1}, std::pair{1, cols - 2}, std::pair{3, cols - 4},
                                      std::pair{5, 70}, std::pair{2, 5}, std::pair{1, 2}, std::pair{60, 123}}) {
      SCOPED_TRACE(testing::Message() << "columns " << first << ".." << last);
      const auto span = row.pixels.begin() + first;
      const int low = *std::min_element(span, row.pixels.begin() + last + 1);
      const int high = *std::max_element(span, row.pixels.begin() + last + 1);
      std::vector<std::int64_t> want(kSampleBins);
      std::int64_t want_total = 0;
      for (int x = (first + 3) & ~3; x <= last; x += 4) {
        want[morvane::SampleBin(row.pixels[x])] += row.pixels[x];
        want_total += row.pixels[x];
      }
      std::int64_t tables[kSampleTables][kSampleBins] = {};
      const std::int64_t total = morvane::internal::SampleRowAvx2(row.pixels.data(), first, last, low, high, tables);
      EXPECT_EQ(total, want_total);
      for (int bin = 0; bin < kSampleBins; ++bin) {
        std::int64_t got = 0;
        for (const auto& table : tables) got += table[bin];
        ASSERT_EQ(got, want[bin]) << "bin " << bin;
      }
    }
  }
}

}  // namespace

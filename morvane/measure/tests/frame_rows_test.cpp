// The vector builds of the frame-sums rows against the sums they stand for:
// each row's sum, highest and lowest level, and each column's sum and
// highest level added into the tables.
#include "morvane/measure/internal/frame_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "morvane/lib/vector_level.h"
#include "morvane/measure/frame_view.h"
#include "morvane/measure/tests/level_rows.h"
#include "testing/morvane/vector_levels.h"

namespace {

using measure_test::UniformLevels;
using morvane::internal::RowLevels;

// A row of `cols` levels: a dark field of whole counts (three fraction bits)
// with a beam's levels in columns from..to-1.
std::vector<std::int16_t> DarkRow(int cols, int from, int to, std::mt19937& rng) {
  std::vector<std::int16_t> row(cols);
  for (int x = 0; x < cols; ++x) {
    int counts = static_cast<int>(rng() % 13);
    if (x >= from && x < to) counts += static_cast<int>(rng() % 4000);
    row[x] = static_cast<std::int16_t>(8 * std::min(counts, 4095));
  }
  return row;
}

// Enough rows for the 256-bit build's groups of four dark rows to meet a
// beam's rows and go back to the dark more than once in one run.
constexpr int kTestRows = 13;

using SumRows =
    std::function<void(const std::int16_t* const*, int, int, int, std::int32_t*, std::int16_t*, RowLevels*)>;

struct RowsBuild {
  const char* name;
  int most_rows;
  SumRows sum;
};

// Runs `sum` over rows[0..n-1][first..last] into column tables that hold
// the sums of rows before, and checks every row's and column's result
// against plain sums.
void ExpectPlainSums(const std::int16_t* const* rows, int n, int first, int last, int cols, const SumRows& sum) {
  std::vector<std::int32_t> columns(cols, 11), want_columns = columns;
  std::vector<std::int16_t> column_high(cols, -32768), want_high = column_high;
  column_high[first] = want_high[first] = 5;
  std::vector<RowLevels> want(n, RowLevels{0, -32768, 32767}), got(n);
  for (int i = 0; i < n; ++i) {
    for (int x = first; x <= last; ++x) {
      const std::int16_t v = rows[i][x];
      want[i].sum += v;
      want[i].high = std::max(want[i].high, v);
      want[i].low = std::min(want[i].low, v);
      want_columns[x] += v;
      want_high[x] = std::max(want_high[x], v);
    }
  }
  sum(rows, n, first, last, columns.data(), column_high.data(), got.data());
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(got[i].sum, want[i].sum) << "row " << i;
    EXPECT_EQ(got[i].high, want[i].high) << "row " << i;
    EXPECT_EQ(got[i].low, want[i].low) << "row " << i;
  }
  EXPECT_EQ(columns, want_columns);
  EXPECT_EQ(column_high, want_high);
}

std::vector<RowsBuild> RowsBuilds() {
  std::vector<RowsBuild> builds;
#if defined(__x86_64__)
  for (const morvane::VectorLevel level : testing_kit::TestedVectorLevels()) {
    if (level == morvane::VectorLevel::kAvx2) builds.push_back({"AVX2", kTestRows, morvane::internal::SumRowsAvx2});
  }
#endif
  return builds;
}

TEST(FrameRows, VectorBuildsMatchTheSumsOfEverySpan) {
  const std::vector<RowsBuild> builds = RowsBuilds();
  if (builds.empty()) GTEST_SKIP() << "no vector build runs here";
  constexpr int kCols = 700;
  std::mt19937 rng(7);
  struct Kind {
    const char* what;
    std::function<std::vector<std::int16_t>(int)> row;  // row i of the run
  };
  const Kind kinds[] = {
      {"dark field", [&](int) { return DarkRow(kCols, 0, 0, rng); }},
      {"beam across a dark field", [&](int) { return DarkRow(kCols, 150, 560, rng); }},
      {"every level, negative too", [&](int) { return UniformLevels(kCols, -32768, 32767, rng); }},
      {"the highest levels", [&](int) { return UniformLevels(kCols, 32700, 32767, rng); }},
      {"the lowest levels", [&](int) { return UniformLevels(kCols, -32768, -32700, rng); }},
      // Beam rows among dark ones: a group of dark rows that meets one, and
      // pairs of beam rows that come back to the dark.
      {"beam rows now and then",
       [&](int i) { return i % 5 == 3 ? DarkRow(kCols, 40, 90, rng) : DarkRow(kCols, 0, 0, rng); }},
      {"one bright pixel now and then",
       [&](int i) {
         std::vector<std::int16_t> row = DarkRow(kCols, 0, 0, rng);
         if (i % 4 == 1) row[rng() % kCols] = 127;
         return row;
       }},
      // Dark fields away from 0: the lowest level of the run's first row and
      // the 126 levels above it take the dark rows' bytes; one level more, or
      // one less, does not.
      {"dark field of an offset", [&](int) { return UniformLevels(kCols, 900, 1026, rng); }},
      {"an offset's dark field one level wider",
       [&](int i) { return i == 0 ? UniformLevels(kCols, 900, 1026, rng) : UniformLevels(kCols, 900, 1027, rng); }},
      {"levels below the first row's", [&](int i) { return UniformLevels(kCols, i == 0 ? 900 : 899, 1000, rng); }},
      {"dark field below 0", [&](int) { return UniformLevels(kCols, -60, 60, rng); }},
      {"offset near the lowest level",
       [&](int i) { return UniformLevels(kCols, -32768, i % 3 == 0 ? -32642 : 32767, rng); }},
      {"offset near the highest level",
       [&](int i) { return UniformLevels(kCols, i % 3 == 0 ? -32768 : 32641, 32767, rng); }},
      // Dark fields too wide for the bytes (the 256-bit build's wrapped
      // groups of three), and wider than those take.
      {"dark field over 127 levels", [&](int) { return UniformLevels(kCols, 900, 1027, rng); }},
      {"dark field of a background", [&](int) { return UniformLevels(kCols, 160, 560, rng); }},
      {"dark field over 4097 levels", [&](int) { return UniformLevels(kCols, 900, 4997, rng); }},
      // Groups of each kind after each other: narrow, wide and beam rows.
      {"narrow, wide and beam rows in turn",
       [&](int i) {
         switch (i % 6) {
           case 0:
           case 1:
             return UniformLevels(kCols, 0, 100, rng);
           case 2:
           case 3:
             return UniformLevels(kCols, 0, 2000, rng);
           default:
             return DarkRow(kCols, 40, 90, rng);
         }
       }},
      {"a narrow first row, then wide ones",
       [&](int i) { return i == 0 ? UniformLevels(kCols, 0, 10, rng) : UniformLevels(kCols, 0, 300, rng); }},
      // The 256-bit build's first group stores into its column tables: one
      // that has to be redone, and dark rows' bytes first met further on.
      {"a first group far wider than its first row",
       [&](int i) { return i == 0 ? UniformLevels(kCols, 0, 300, rng) : UniformLevels(kCols, -16000, 16000, rng); }},
      {"beam rows, then dark ones",
       [&](int i) {
         std::vector<std::int16_t> row = UniformLevels(kCols, 0, i < 3 ? 20000 : 120, rng);
         row[i % 16] = 0;
         return row;
       }},
      {"wide rows, then dark ones",
       [&](int i) {
         std::vector<std::int16_t> row = UniformLevels(kCols, 0, i < 3 ? 1000 : 120, rng);
         row[i % 16] = 0;
         return row;
       }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    std::vector<std::vector<std::int16_t>> pixels;
    for (int i = 0; i < kTestRows; ++i) pixels.push_back(kind.row(i));
    const std::int16_t* rows[kTestRows];
    for (int i = 0; i < kTestRows; ++i) rows[i] = pixels[i].data();
    for (const RowsBuild& build : builds) {
      SCOPED_TRACE(build.name);
      for (int n = 1; n <= build.most_rows; ++n) {
        for (const auto& [first, last] : {std::pair{0, kCols - 1}, std::pair{1, kCols - 2}, std::pair{3, 34},
                                          std::pair{5, 36}, std::pair{7, 20}, std::pair{9, 9}, std::pair{64, 639}}) {
          SCOPED_TRACE(testing::Message() << n << " rows, columns " << first << ".." << last);
          ExpectPlainSums(rows, n, first, last, kCols, build.sum);
        }
      }
    }
  }
}

// Whole runs of the 256-bit build: wide dark rows over more levels than a
// column's 16-bit sum holds over the run (the tables flushed on the way), and
// groups that span far more than the group before them.
TEST(FrameRows, LongRunsOfWideRowsMatchTheirSums) {
#if defined(__x86_64__)
  if (morvane::BestVectorLevel() < morvane::VectorLevel::kAvx2) GTEST_SKIP() << "no 256-bit build here";
  constexpr int kCols = 200, kRows = morvane::internal::kWideGroupRows;
  std::mt19937 rng(11);
  struct LongKind {
    const char* what;
    std::function<std::vector<std::int16_t>(int)> row;
  };
  const LongKind kinds[] = {
      {"wide dark field", [&](int) { return UniformLevels(kCols, 8000, 10000, rng); }},
      {"wide rows with a far wider one now and then",
       [&](int i) { return UniformLevels(kCols, -2000, i % 7 == 5 ? 20000 : 2000, rng); }},
      {"narrow, wide and beam rows in turn",
       [&](int i) {
         if (i % 9 < 4) return UniformLevels(kCols, 40, 160, rng);
         if (i % 9 < 7) return UniformLevels(kCols, 0, 3000, rng);
         return DarkRow(kCols, 20, 180, rng);
       }},
  };
  for (const LongKind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    std::vector<std::vector<std::int16_t>> pixels;
    for (int i = 0; i < kRows; ++i) pixels.push_back(kind.row(i));
    const std::int16_t* rows[kRows];
    for (int i = 0; i < kRows; ++i) rows[i] = pixels[i].data();
    for (const int n : {kRows, kRows - 1, 61}) {
      SCOPED_TRACE(testing::Message() << n << " rows");
      ExpectPlainSums(rows, n, 0, kCols - 1, kCols, morvane::internal::SumRowsAvx2);
    }
  }
#else
  GTEST_SKIP() << "no 256-bit build here";
#endif
}

}  // namespace

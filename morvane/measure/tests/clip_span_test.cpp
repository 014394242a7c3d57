// The vector builds of the clipped sums against a sum one pixel at a time:
// one row and many rows to a call, spans about the vectors' widths and near a
// row's start, levels at the ends of the 16-bit range, and rows of the widest
// frame whose sums would overflow 32-bit lanes if they were not folded.
#include "morvane/measure/internal/clip_span.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "morvane/lib/vector_level.h"
#include "morvane/measure/frame_view.h"
#include "testing/morvane/vector_levels.h"

namespace {

using morvane::internal::ClipRow;
using morvane::internal::ClipRowSums;

using ClipRowsFn = ClipRowSums (*)(const ClipRow*, int, std::int16_t);

struct ClipKernel {
  const char* name;
  ClipRowsFn sum;
};

std::vector<ClipKernel> ClipKernels() {
  std::vector<ClipKernel> kernels;
  const auto levels = testing_kit::TestedVectorLevels();
  const auto has = [&](morvane::VectorLevel level) {
    return std::find(levels.begin(), levels.end(), level) != levels.end();
  };
  if (has(morvane::VectorLevel::kAvx2)) kernels.push_back({"avx2", morvane::internal::ClipRowsAvx2});
  return kernels;
}

ClipRowSums ClipOneByOne(const std::vector<ClipRow>& rows, int level) {
  ClipRowSums s;
  for (const ClipRow& r : rows) {
    for (int x = r.first; x <= r.last; ++x) {
      const int v = r.row[x];
      if (v < level) continue;
      s.n += 1;
      s.e += v;
      s.ex += std::int64_t{x} * v;
      s.ey += std::int64_t{r.y} * v;
    }
  }
  return s;
}

void ExpectClipSumsEqual(const ClipRowSums& got, const ClipRowSums& want) {
  EXPECT_EQ(got.n, want.n);
  EXPECT_EQ(got.e, want.e);
  EXPECT_EQ(got.ex, want.ex);
  EXPECT_EQ(got.ey, want.ey);
}

// Rows of `cols` pixels, each its own allocation so that a read past a row's
// end shows under the sanitizers.
using ClipPixels = std::vector<std::vector<std::int16_t>>;

ClipPixels ClipUniform(int rows, int cols, int low, int high, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> value(low, high);
  ClipPixels pixels(rows, std::vector<std::int16_t>(cols));
  for (auto& row : pixels) {
    for (auto& v : row) v = static_cast<std::int16_t>(value(rng));
  }
  return pixels;
}

struct ClipLevelCase {
  const char* what;
  int low, high;  // pixels drawn from low..high
  int level;
};

TEST(ClipRows, VectorBuildsMatchTheSumOneByOne) {
  const std::vector<ClipKernel> kernels = ClipKernels();
  if (kernels.empty()) GTEST_SKIP() << "no AVX2 here";
  const std::vector<ClipLevelCase> cases = {
      {"a beam's edge: pixels on both sides of the level", 0, 4000, 1500},
      {"levels about the level itself", 98, 102, 100},
      {"negative levels", -400, 300, -250},
      {"from the lowest level: every pixel", -32768, 32767, -32768},
      {"from one above the lowest level", -32768, -32760, -32767},
      {"at the highest level", 32760, 32767, 32767},
      {"no pixel reaches the level", -32768, 999, 1000},
  };
  constexpr int kCols = 300;
  // Spans about 16, 32 and 64 pixels from a row's start, inside it and up to
  // its end.
  std::vector<std::pair<int, int>> spans;
  for (const int n : {1, 2, 7, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 95, 96, 97, 150, 300}) {
    spans.push_back({0, n - 1});
    spans.push_back({kCols - n, kCols - 1});
    if (n <= 290) spans.push_back({5, n + 4});
    if (n <= 280) spans.push_back({20, n + 19});
  }
  for (const ClipLevelCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ClipPixels pixels = ClipUniform(static_cast<int>(spans.size()), kCols, c.low, c.high, 7);
    // Each span a row of its own, first one to a call, then all in one.
    std::vector<ClipRow> rows;
    for (std::size_t i = 0; i < spans.size(); ++i) {
      rows.push_back(ClipRow{pixels[i].data(), spans[i].first, spans[i].second, static_cast<int>(2 * i + 3)});
    }
    const auto level = static_cast<std::int16_t>(c.level);
    for (const ClipKernel& kernel : kernels) {
      SCOPED_TRACE(kernel.name);
      for (const ClipRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "columns " << row.first << ".." << row.last);
        ExpectClipSumsEqual(kernel.sum(&row, 1, level), ClipOneByOne({row}, c.level));
      }
      ExpectClipSumsEqual(kernel.sum(rows.data(), static_cast<int>(rows.size()), level), ClipOneByOne(rows, c.level));
      ExpectClipSumsEqual(kernel.sum(rows.data(), 0, level), ClipRowSums{});
    }
  }
}

// Many rows of the widest frame at the extreme levels: the lanes kept over
// the rows fill past 32 bits unless they are added into 64 bits in time, and
// a row spans several blocks.
TEST(ClipRows, WidestRowsOfExtremeLevelsStayExact) {
  const std::vector<ClipKernel> kernels = ClipKernels();
  if (kernels.empty()) GTEST_SKIP() << "no AVX2 here";
  constexpr int kCols = morvane::kMaxFrameCols;
  constexpr int kRows = 64;
  const std::function<int(int, int)> fills[] = {
      [](int, int) { return 32767; },
      [](int, int) { return -32768; },
      [](int x, int y) { return (x + y) % 2 == 0 ? 32767 : -32768; },
      [](int x, int) { return x < kCols / 2 ? -32768 : 32767; },
  };
  for (const auto& fill : fills) {
    ClipPixels pixels(kRows, std::vector<std::int16_t>(kCols));
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kCols; ++x) pixels[y][x] = static_cast<std::int16_t>(fill(x, y));
    }
    std::vector<ClipRow> rows;
    for (int y = 0; y < kRows; ++y) {
      // Mostly whole rows, some ending off a block's or a vector's edge.
      const int last = y % 4 == 3 ? kCols - 1 - y : kCols - 1;
      rows.push_back(ClipRow{pixels[y].data(), y % 8 == 5 ? y : 0, last, morvane::kMaxFrameRows - 1 - y});
    }
    for (const int level : {-32768, -32767, 0, 32767}) {
      SCOPED_TRACE(testing::Message() << "level " << level);
      const ClipRowSums want = ClipOneByOne(rows, level);
      for (const ClipKernel& kernel : kernels) {
        SCOPED_TRACE(kernel.name);
        ExpectClipSumsEqual(kernel.sum(rows.data(), kRows, static_cast<std::int16_t>(level)), want);
      }
    }
  }
}

}  // namespace

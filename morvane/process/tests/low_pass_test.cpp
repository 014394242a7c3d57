// The smoothing kernels: their lists, each one on a small frame against a
// result computed by hand, the borders, truncation toward zero, and the fast
// filter against a plain convolution that reads the kernel lists.
#include "morvane/process/low_pass.h"

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/process/tests/vector_levels.h"

namespace {

namespace mp = morvane::process;

// A frame of `cols` x `rows` in rows of cols + 3 with a guard row above and
// below.
class Grid {
 public:
  Grid(int cols, int rows, std::int16_t fill = 0)
      : cols_(cols), rows_(rows), stride_(cols + 3), data_(static_cast<size_t>(stride_) * (rows + 2), fill) {}
  explicit Grid(const std::vector<std::vector<int>>& values)
      : Grid(static_cast<int>(values[0].size()), static_cast<int>(values.size())) {
    for (int y = 0; y < rows_; ++y)
      for (int x = 0; x < cols_; ++x) at(x, y) = static_cast<std::int16_t>(values[y][x]);
  }
  std::int16_t& at(int x, int y) { return data_[static_cast<size_t>(stride_) * (y + 1) + x]; }
  mp::Plane<std::int16_t> plane() { return {data_.data() + stride_, stride_}; }
  mp::Plane<const std::int16_t> view() const { return {data_.data() + stride_, stride_}; }
  std::vector<std::vector<int>> Values() {
    std::vector<std::vector<int>> values(rows_, std::vector<int>(cols_));
    for (int y = 0; y < rows_; ++y)
      for (int x = 0; x < cols_; ++x) values[y][x] = at(x, y);
    return values;
  }
  const std::vector<std::int16_t>& data() const { return data_; }
  int cols() const { return cols_; }
  int rows() const { return rows_; }

 private:
  int cols_, rows_;
  std::ptrdiff_t stride_;
  std::vector<std::int16_t> data_;
};

std::vector<std::vector<int>> Filtered(int kernel, const std::vector<std::vector<int>>& values) {
  Grid in(values);
  Grid out(in.cols(), in.rows(), 0x3333);
  mp::LowPass(kernel, in.view(), out.plane(), in.rows(), in.cols());
  return out.Values();
}

TEST(LowPassKernels, ListsHoldTheWeightsAsShiftsAndPowers) {
  const struct {
    int number;
    int size;
    std::vector<int> weights;  // row by row
  } kCases[] = {
      {1, 3, std::vector<int>(9, 1)},      {2, 5, std::vector<int>(25, 1)},     {3, 7, std::vector<int>(49, 1)},
      {4, 3, {1, 1, 1, 1, 2, 1, 1, 1, 1}}, {5, 3, {1, 2, 1, 2, 4, 2, 1, 2, 1}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.number);
    const std::int32_t* list = mp::LowPassKernel(c.number);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[1], c.size);
    EXPECT_EQ(list[2], c.size);
    for (int i = 0; i < c.size * c.size; ++i) {
      EXPECT_EQ(list[4 + 2 * i], c.weights[i]) << i;
      EXPECT_EQ(1 << list[3 + 2 * i], c.weights[i]) << i;
    }
  }
  // No kernel: none, the two unused slots, and numbers outside the table.
  for (const int number : {0, 6, 7, -1, 8, 1000}) EXPECT_EQ(mp::LowPassKernel(number), nullptr) << number;
}

// A 5 x 5 frame: an impulse of 900 in the middle, 77 in the top-left corner
// and -45 on the right border. Border rows and columns are copied; each
// inner pixel is its weighted neighbourhood over the weights' sum, truncated.
TEST(LowPassKernels, ThreeByThreeKernelsOnASmallFrame) {
  const std::vector<std::vector<int>> frame = {
      {77, 0, 0, 0, 0}, {0, 0, 0, 0, -45}, {0, 0, 900, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
  const struct {
    int kernel;
    std::vector<std::vector<int>> expected;
  } kCases[] = {
      // 977/9, 900/9, 855/9.
      {1, {{77, 0, 0, 0, 0}, {0, 108, 100, 95, -45}, {0, 100, 100, 95, 0}, {0, 100, 100, 100, 0}, {0, 0, 0, 0, 0}}},
      // The centre weighs 2: 1800/10 in the middle.
      {4, {{77, 0, 0, 0, 0}, {0, 97, 90, 85, -45}, {0, 90, 180, 85, 0}, {0, 90, 90, 90, 0}, {0, 0, 0, 0, 0}}},
      // 977/16, 1800/16, (900 - 90)/16, 3600/16, (1800 - 45)/16, 900/16.
      {5, {{77, 0, 0, 0, 0}, {0, 61, 112, 50, -45}, {0, 112, 225, 109, 0}, {0, 56, 112, 56, 0}, {0, 0, 0, 0, 0}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.kernel);
    EXPECT_EQ(Filtered(c.kernel, frame), c.expected);
  }
}

TEST(LowPassKernels, LargeBoxesOnSmallFrames) {
  // 5 x 5 on 7 x 7: every inner pixel sees the impulse 2500; the top-left
  // one also the corner's -50.
  std::vector<std::vector<int>> frame5(7, std::vector<int>(7, 0));
  frame5[3][3] = 2500;
  frame5[0][0] = -50;
  std::vector<std::vector<int>> expected5(7, std::vector<int>(7, 0));
  expected5[0][0] = -50;
  for (int y = 2; y <= 4; ++y)
    for (int x = 2; x <= 4; ++x) expected5[y][x] = 100;
  expected5[2][2] = 98;
  EXPECT_EQ(Filtered(2, frame5), expected5);

  // 7 x 7 on 9 x 9; the bottom-right corner's 49 reaches the last inner pixel.
  std::vector<std::vector<int>> frame7(9, std::vector<int>(9, 0));
  frame7[4][4] = 4900;
  frame7[8][8] = 49;
  std::vector<std::vector<int>> expected7(9, std::vector<int>(9, 0));
  expected7[8][8] = 49;
  for (int y = 3; y <= 5; ++y)
    for (int x = 3; x <= 5; ++x) expected7[y][x] = 100;
  expected7[5][5] = 101;
  EXPECT_EQ(Filtered(3, frame7), expected7);
}

TEST(LowPassKernels, SumsAreTruncatedTowardZero) {
  const struct {
    int kernel;
    int corner;
    int centre;
  } kCases[] = {
      {1, -1, 0},                  // -1/9, not -1
      {1, -17, -1},                // -17/9 = -1.9
      {1, 17, 1},   {4, -19, -1},  // -19/10
      {5, -1, 0},                  // -1/16
      {5, -33, -2},                // -33/16 = -2.06
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.kernel << " " << c.corner);
    const auto out = Filtered(c.kernel, {{c.corner, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    EXPECT_EQ(out[1][1], c.centre);
  }
}

TEST(LowPassKernels, FramesSmallerThanTheKernelAreCopied) {
  const std::vector<std::vector<int>> two_rows = {{1, 50, -3, 7}, {9, -8, 1000, 2}};
  EXPECT_EQ(Filtered(1, two_rows), two_rows);  // 3 x 3 on 2 rows
  const std::vector<std::vector<int>> narrow = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
  EXPECT_EQ(Filtered(5, narrow), narrow);  // 2 columns
  std::vector<std::vector<int>> six(6, std::vector<int>(9, 0));
  six[2][4] = 4900;
  EXPECT_EQ(Filtered(3, six), six);  // 7 x 7 on 6 rows
  // A number without a kernel copies.
  for (const int number : {0, 6, 7, -3, 99}) EXPECT_EQ(Filtered(number, six), six) << number;
}

// The filter as the lists describe it: every element's pixel shifted by its
// shift, summed in 64 bits, divided by the sum of the weights.
void ReferenceFilter(const std::int32_t* list, Grid& in, Grid& out) {
  const int kr = list[1];
  const int kc = list[2];
  const int hr = kr / 2;
  const int hc = kc / 2;
  long long weights = 0;
  for (int i = 0; i < kr * kc; ++i) weights += list[4 + 2 * i];
  for (int r = 0; r < in.rows(); ++r) {
    for (int c = 0; c < in.cols(); ++c) {
      if (r < hr || r >= in.rows() - hr || c < hc || c >= in.cols() - hc) {
        out.at(c, r) = in.at(c, r);
        continue;
      }
      long long sum = 0;
      for (int i = 0; i < kr; ++i)
        for (int j = 0; j < kc; ++j)
          sum += static_cast<long long>(in.at(c - hc + j, r - hr + i)) << list[3 + 2 * (i * kc + j)];
      out.at(c, r) = static_cast<std::int16_t>(sum / weights);
    }
  }
}

TEST(LowPassKernels, FilterEqualsThePlainConvolutionOnRandomFrames) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> pixel(-32768, 32767);
  const struct { int cols, rows; } kSizes[] = {{9, 7}, {31, 17}, {13, 101}, {333, 11}, {2048, 9}};
  for (const auto size : kSizes) {
    for (int kernel = 1; kernel <= 5; ++kernel) {
      for (const mp::VectorLevel level : testing_kit::VectorLevels()) {
        const testing_kit::ScopedVectorLevel scoped(level);
        SCOPED_TRACE(testing::Message() << size.cols << "x" << size.rows << " kernel " << kernel << " level "
                                        << static_cast<int>(level));
        Grid in(size.cols, size.rows);
        for (int y = 0; y < size.rows; ++y)
          for (int x = 0; x < size.cols; ++x) in.at(x, y) = static_cast<std::int16_t>(pixel(rng));
        Grid fast(size.cols, size.rows, 0x2222);
        Grid slow(size.cols, size.rows, 0x2222);
        mp::LowPass(kernel, in.view(), fast.plane(), size.rows, size.cols);
        ReferenceFilter(mp::LowPassKernel(kernel), in, slow);
        ASSERT_EQ(fast.data(), slow.data());
      }
    }
  }
}

}  // namespace

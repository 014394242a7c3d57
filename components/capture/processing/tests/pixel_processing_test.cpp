#include "components/capture/processing/pixel_processing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace components::capture {
namespace {

// A gamma table holding exactly the entries that are built, so that a read
// or write beyond them trips the address sanitizer.
struct Table {
  Table(int bits, double gamma) : limit(GammaLimit(bits)), block(2 * static_cast<std::size_t>(limit) + 1) {
    BuildGammaLUT(Centre(), bits, gamma);
  }
  std::int32_t* Centre() { return block.data() + limit; }
  std::int32_t limit;
  std::vector<std::int32_t> block;
};

// One capture of a single value into a w × h frame, progressive, in order.
template <class Src>
std::vector<std::int32_t> Capture1(const std::vector<Src>& source, int w, int h, int shift, Table& t, int bits,
                                   const std::int32_t* reference = nullptr) {
  std::vector<std::int32_t> out(static_cast<std::size_t>(w * h), -7);
  PixelRoad road{w, h, shift, reference, t.Centre(), bits};
  ProcessCapture(source.data(), h, road, RowIndices(h, true, 0), Pass::Store, out.data(), nullptr, {});
  return out;
}

TEST(GammaTable, EntriesOfTheCurve) {
  struct Case {
    int bits;
    double gamma;
    std::int32_t index;
    std::int32_t entry;
  };
  const Case cases[] = {
      {8, 1.0, 25600, 25600},   // identity
      {8, 2.0, 8192, 16384},    // a quarter of N is half of N
      {8, 2.0, -8192, -16384},  // odd symmetric
      {8, 0.0, 1234, 1234},     // no gamma: identity
      {8, -3.0, 32767, 32767}, {12, 0.5, 262144, 131072},
  };
  for (const Case& c : cases) {
    Table t(c.bits, c.gamma);
    EXPECT_EQ(t.Centre()[c.index], c.entry) << c.bits << " bits, gamma " << c.gamma << ", index " << c.index;
  }
}

TEST(GammaTable, DepthsFromOutsideStayInsideTheBlock) {
  // 16 bits (a camera file's depth) would write ±8,388,607: held to 15.
  EXPECT_EQ(GammaDepth(16), 15);
  EXPECT_EQ(GammaDepth(-16), 15);
  EXPECT_EQ(GammaDepth(0), 1);
  EXPECT_EQ(GammaDepth(-12), 12);
  Table t(16, 1.0);  // sized exactly for 15 bits: ASan fails any write beyond
  EXPECT_EQ(t.limit, 4194303);
  EXPECT_EQ(t.Centre()[t.limit], t.limit);
}

TEST(PixelRoad, ScalesTheSamplesAndLooksThemUp) {
  Table t(8, 1.0);
  EXPECT_EQ(Capture1(std::vector<std::uint8_t>(6, 200), 3, 2, 7, t, 8)[5], 25600);
  // A 16-bit sample above the declared depth, or a negative one beyond it,
  // reads the table's last entries rather than entries never built.
  const std::vector<std::int16_t> wild{1000, -32768, 255, -255};
  const auto out = Capture1(wild, 4, 1, 7, t, 8);
  EXPECT_EQ(out, (std::vector<std::int32_t>{32767, -32767, 32640, -32640}));
  // The same at 16 bits deep and the widest shift.
  Table t16(16, 1.0);
  const auto deep = Capture1(std::vector<std::int16_t>{32767, -32768}, 2, 1, 7, t16, 16);
  EXPECT_EQ(deep, (std::vector<std::int32_t>{4194176, -4194303}));
}

TEST(PixelRoad, SubtractsTheReference) {
  Table t(8, 1.0);
  const std::vector<std::int32_t> reference{1000, 30000, -2'000'000'000, 2'000'000'000};
  const auto out = Capture1(std::vector<std::uint8_t>{100, 100, 100, 100}, 4, 1, 7, t, 8, reference.data());
  // Larger reference: a negative pixel; extreme references: the table's ends.
  EXPECT_EQ(out, (std::vector<std::int32_t>{11800, -17200, 32767, -32767}));
}

TEST(RowOrder, IndicesOfTheSixCases) {
  struct Case {
    int height;
    bool lens;
    int interlaced;
    RowOrder order;
  };
  const Case cases[] = {
      {480, false, 0, {479, 478, -2}},
      {480, false, 1, {479, 239, -1}},
      {480, false, 2, {239, 479, -1}},
      {480, true, 0, {0, 1, 2}},
      {480, true, 1, {0, 240, 1}},
      {479, true, -1, {240, 0, 1}},
      {479, false, 0, {479, 478, -2}},
      // The largest height a header can claim rounds up to 2^31 rows.
      {2147483647, false, 0, {2147483647, 2147483646, -2}},
      {2147483647, true, 2, {1073741824, 0, 1}},
  };
  for (const Case& c : cases) {
    const RowOrder o = RowIndices(c.height, c.lens, c.interlaced);
    EXPECT_EQ(o.first, c.order.first) << c.height << c.lens << c.interlaced;
    EXPECT_EQ(o.second, c.order.second) << c.height << c.lens << c.interlaced;
    EXPECT_EQ(o.step, c.order.step) << c.height << c.lens << c.interlaced;
  }
}

// Each buffer row holds its own row number, so the frame shows where its rows came from.
std::vector<std::int32_t> Walk(int height, int buffer_rows, bool lens, int interlaced) {
  Table t(15, 1.0);
  std::vector<std::int16_t> buffer(static_cast<std::size_t>(buffer_rows));
  for (int r = 0; r < buffer_rows; ++r) buffer[r] = static_cast<std::int16_t>(r + 1);
  std::vector<std::int32_t> frame(static_cast<std::size_t>(height));
  PixelRoad road{1, height, 0, nullptr, t.Centre(), 15};
  ProcessCapture(buffer.data(), buffer_rows, road, RowIndices(height, lens, interlaced), Pass::Store, frame.data(),
                 nullptr, {});
  for (auto& v : frame) --v;  // back to buffer rows; -1 where none
  return frame;
}

TEST(RowOrder, TheWalkInterleavesAndFlips) {
  const auto interlaced = Walk(480, 480, true, 1);
  EXPECT_EQ(interlaced[0], 0);
  EXPECT_EQ(interlaced[1], 240);
  EXPECT_EQ(interlaced[2], 1);
  EXPECT_EQ(interlaced[479], 479);
  const auto flipped = Walk(6, 6, false, 0);
  EXPECT_EQ(flipped, (std::vector<std::int32_t>{5, 4, 3, 2, 1, 0}));
  const auto second_first = Walk(6, 6, false, 2);
  EXPECT_EQ(second_first, (std::vector<std::int32_t>{2, 5, 1, 4, 0, 3}));
  // An odd height flipped starts one row below the buffer: that row is blank, nothing is read beyond.
  const auto odd = Walk(5, 5, false, 0);
  EXPECT_EQ(odd, (std::vector<std::int32_t>{-1, 4, 3, 2, 1}));
}

// Captures of one value each (in counts) through the accumulation passes.
std::int32_t Accumulate(const std::vector<int>& counts, const Finish& finish, int bits = 8) {
  Table t(bits, 1.0);
  std::vector<std::int32_t> acc(1), out(1);
  PixelRoad road{1, 1, 7, nullptr, t.Centre(), bits};
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const std::vector<std::int16_t> s{static_cast<std::int16_t>(counts[i])};
    const Pass pass = i + 1 == counts.size() ? Pass::Last : (i == 0 ? Pass::First : Pass::Add);
    ProcessCapture(s.data(), 1, road, {0, 1, 2}, pass, out.data(), counts.size() == 1 ? nullptr : acc.data(), finish);
  }
  return out[0];
}

TEST(Accumulation, AveragingAndSumming) {
  EXPECT_EQ(Accumulate({100, 101, 102, 103}, {true, 4, 0}), 12992);  // (51,968 + 2) >> 2
  EXPECT_EQ(Accumulate({100, 100, 101}, {true, 3, 0}), 12843);       // 38,528 / 3 + 0.5
  EXPECT_EQ(Accumulate({200, 200, 200}, {false, 1, 255 * 128}), 32640);
  EXPECT_EQ(Accumulate({200}, {true, 1, 0}), 25600);           // one capture averaged
  EXPECT_EQ(Accumulate({200}, {false, 1, 100 * 128}), 12800);  // one capture summed, clipped
  // 256 captures of the deepest table's top entry: no overflow.
  EXPECT_EQ(Accumulate(std::vector<int>(256, 32767), {true, 256, 0}, 15), 4194176);
}

TEST(Accumulation, SumOfTheCaptureAndStatistics) {
  Table t(8, 1.0);
  const std::vector<std::uint8_t> s{1, 2, 3, 4};
  std::vector<std::int32_t> out(4);
  PixelRoad road{2, 2, 7, nullptr, t.Centre(), 8};
  EXPECT_DOUBLE_EQ(ProcessCapture(s.data(), 2, road, {0, 1, 2}, Pass::Store, out.data(), nullptr, {}), 1280.0);

  const double one[] = {2.5};
  EXPECT_EQ(AverageStatistics(one, 1).deviation, 0.0);
  const double same[] = {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1};  // rounding may go below zero under the root
  const auto flat = AverageStatistics(same, 7);
  EXPECT_FALSE(std::isnan(flat.deviation));
  EXPECT_NEAR(flat.deviation, 0.0, 1e-6);
  const double spread[] = {100, 101, 102, 103};
  EXPECT_DOUBLE_EQ(AverageStatistics(spread, 4).mean, 101.5);
  EXPECT_NEAR(AverageStatistics(spread, 4).deviation, std::sqrt(5.0 / 3.0), 1e-12);
}

TEST(Accumulation, SampleShifts) {
  EXPECT_EQ(SampleShift16(true, true, 10), 7);
  EXPECT_EQ(SampleShift16(false, true, 10), 6);
  EXPECT_EQ(SampleShift16(false, false, 10), 5);
  EXPECT_EQ(SampleShift16(false, false, 12), 7);
}

}  // namespace
}  // namespace components::capture

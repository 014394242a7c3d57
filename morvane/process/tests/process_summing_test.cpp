// TProcess45 summing and averaging: the rounding of the average, saturation,
// one capture per result, a fresh start, the capture-level statistics and the
// noise threshold they give, and smoothing of a completed result.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/process/process.h"
#include "morvane/process/tests/process_fixture.h"

namespace morvane_test {
namespace {

TEST_F(ProcessTest, SummingAndAveragingRoundAsTheRulesSay) {
  const struct {
    const char* name;
    bool summing;
    int summing_frames;
    bool average;
    std::vector<int> captures;
    int result;
  } kCases[] = {
      {"8 averaged, sum 100: (100 + 4) >> 3", false, 0, true, {12, 12, 12, 12, 13, 13, 13, 13}, 13},
      {"6 averaged, sum -15: -2.5 + 0.5 truncated", false, 0, true, {-3, -3, -3, -2, -2, -2}, -2},
      {"6 averaged, sum -17: -2.33 truncated", false, 0, true, {-3, -3, -3, -3, -3, -2}, -2},
      {"3 averaged, sum 8: 2.67 + 0.5", false, 0, true, {2, 3, 3}, 3},
      {"4 summed at 10000 each: held at 32767", true, 4, false, {10000, 10000, 10000, 10000}, 32767},
      {"4 summed below the range: held at -32768", true, 4, false, {-10000, -10000, -10000, -10000}, -32768},
      {"2 x 2: the average of two sums, (10 + 1) >> 1", true, 2, true, {1, 2, 3, 4}, 5},
      // One average of a sum of 2: no division (a shift by -1 otherwise).
      {"2 summed, averaged over 1", true, 2, true, {5, 6}, 11},
      // One capture per result is the whole result.
      {"averaging over 1 capture", false, 0, true, {57}, 57},
      {"summing over 1 capture", true, 1, false, {-57}, -57},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Start(400);
    state_->capture().Summing = c.summing;
    state_->capture().SummingFrames = c.summing_frames;
    state_->capture().Average = c.average;
    const Shot shot{3, 2, 16};
    SetPixels(1, 3, 2, 777);
    const std::vector<bool> results = RunResult(shot, c.captures, [&](int capture) {
      // The frame keeps its pixels until the result completes.
      if (capture > 0) {
        EXPECT_EQ(Pixel(1, 2, 1), 777);
      }
    });
    EXPECT_EQ(state_->variant(), morvane::kProcessSummingAverage);
    std::vector<bool> expected(c.captures.size(), false);
    expected.back() = true;
    EXPECT_EQ(results, expected);
    EXPECT_EQ(Pixel(1, 0, 0), c.result);
    EXPECT_EQ(Pixel(1, 2, 1), c.result);
    EXPECT_EQ(state_->captures(), 0);
  }
}

TEST_F(ProcessTest, TheFirstCaptureStartsAFreshSumAndKeepsItsHeader) {
  Start(400);
  state_->capture().Average = true;
  const Shot shot{3, 2, 16};
  (void)RunResult(shot, {100, 100, 100, 100});
  EXPECT_EQ(Pixel(1, 0, 0), 100);
  // An interrupted result (first again before the last) forgets the earlier
  // captures.
  FillAll(0, shot, 1000);
  bool bitmap = false;
  EXPECT_FALSE(process_->DoProcess(0, 1, 3, true, bitmap));
  (void)RunResult(shot, {20, 20});
  EXPECT_EQ(Pixel(1, 0, 0), 20);
  const TFrame<int>* summing = store_->GetSummingAverageFrame();
  EXPECT_EQ(+summing->header->Capture.CaptureSize.x, 3);
  EXPECT_EQ(summing->p[0][0], 20);  // the first capture's value; the last is not added in
}

// The capture levels (camera counts) of the last result: more captures than
// the 64 a fixed list would hold, mean and sample deviation.
TEST_F(ProcessTest, CaptureLevelsOfTheLastResult) {
  Start(400, 12);
  state_->capture().Average = true;
  const Shot shot{4, 2, 12};  // fraction bits 3: counts are stored values / 8
  std::vector<int> captures;  // 12-bit camera values
  for (int i = 0; i < 100; ++i) captures.push_back(100 + i % 5);
  std::vector<bool> results;
  for (int i = 0; i < 100; ++i) {
    FillAll(i % 3, shot, captures[i]);
    Describe(1, shot);
    bool bitmap = false;
    results.push_back(process_->DoProcess(i % 3, 1, 99 - i, i == 0, bitmap));
  }
  EXPECT_TRUE(results.back());
  double sum = 0;
  for (int v : captures) sum += v;
  const double mean = sum / 100;
  double squares = 0;
  for (int v : captures) squares += (v - mean) * (v - mean);
  const TDblPoint levels = process_->GetSummingAverage();
  EXPECT_NEAR(levels.x, mean, 1e-9);
  EXPECT_NEAR(levels.y, std::sqrt(squares / 99), 1e-9);
  EXPECT_EQ(Pixel(1, 0, 0), 8 * 102);  // 102 counts on average

  // Equal levels: zero spread, and the noise threshold takes nothing off.
  (void)RunResult(Shot{4, 2, 15}, std::vector<int>(7, 300));
  EXPECT_EQ(process_->GetSummingAverage().x, 300.0);
  EXPECT_EQ(process_->GetSummingAverage().y, 0.0);
  // One capture per result: no spread either.
  (void)RunResult(Shot{4, 2, 15}, {9});
  EXPECT_EQ(process_->GetSummingAverage().y, 0.0);
}

TEST_F(ProcessTest, NoiseThresholdTakesThreeDeviationsOff) {
  Start(400);
  state_->capture().Average = true;
  const Shot shot{2, 1, 15};
  // Means 10 and 12 (one capture each): deviation sqrt(2).
  (void)RunResult(shot, {10, 12});
  ASSERT_NEAR(process_->GetSummingAverage().y, std::sqrt(2.0), 1e-12);
  ZEVHeader& header = Describe(2, Shot{3, 2, 12});  // fraction bits 3
  header.AC = 42;
  TFrame<short>* source = store_->GetFramePtr(2);
  source->p[0][0] = 100;
  source->p[0][1] = 34;
  source->p[1][2] = -5;
  // T = (int)(sqrt(2) * 3 * 8 + 0.5) = 34.
  EXPECT_TRUE(process_->DoProcessAperture(2, -4));
  TFrame<short>* target = store_->GetFramePtr(-4);
  EXPECT_EQ(target->p[0][0], 66);
  EXPECT_EQ(target->p[0][1], 0);
  EXPECT_EQ(target->p[1][2], 0);
  EXPECT_EQ(+target->header->AC, 42);  // the header goes with the pixels
  EXPECT_EQ(+target->header->Capture.CaptureSize.x, 3);
  // A 16-bit camera has -1 fraction bits: T = (int)(sqrt(2) * 3 / 2 + 0.5) = 2.
  Describe(2, Shot{3, 2, 16});
  EXPECT_TRUE(process_->DoProcessAperture(2, -4));
  EXPECT_EQ(target->p[0][0], 98);
  // A missing frame changes nothing.
  EXPECT_TRUE(process_->DoProcessAperture(-3, -4));
}

TEST_F(ProcessTest, SmoothingWaitsForTheCompletedResult) {
  Start(400);
  state_->capture().Convolution = 5;
  state_->capture().Average = true;
  const Shot shot{3, 3, 16};
  (void)RunResult(shot, {16, 16});
  // A flat result stays flat through the binomial kernel.
  EXPECT_EQ(Pixel(1, 1, 1), 16);
  EXPECT_EQ(Pixel(-5, 1, 1), 16);
}

}  // namespace
}  // namespace morvane_test

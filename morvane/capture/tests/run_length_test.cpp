// The length of a run by capture method, logging and statistics settings,
// the captures of one result, and the bits of the hand-back signals.
#include "morvane/capture/run_length.h"

#include <gtest/gtest.h>

#include "morvane/records/messages.h"
#include "morvane/records/settings_records.h"

namespace {

namespace capture = morvane::capture;
namespace method = morvane::capture_method;

TEST(RunLength, FollowsTheMethodThenTheLoggingThenTheStatistics) {
  // An empty optional stands for a run without a time limit, which is different from a limit of 0
  // seconds.
  constexpr std::optional<int> kUntimed;
  const struct {
    const char* name;
    int method;
    int data_logging;  // any kind of logging
    int logging_method;
    bool statistics;
    int statistics_method;
    int frames;
    std::optional<int> seconds;
  } kCases[] = {
      {"single shot", method::kSingleShot, 1, 2, true, 2, 1, kUntimed},
      {"block", method::kBlock, 1, 2, true, 2, 3, kUntimed},
      {"continuous, nothing counted", method::kContinuous, 0, 2, false, 2, 7, kUntimed},
      {"logging timed", method::kContinuous, 1, 2, true, 1, 7, 90},
      {"logging counted by the logging object", method::kContinuous, 1, 1, true, 1, 7, kUntimed},
      // Logging on but neither timed nor counted: the statistics decide.
      {"logging continuous, statistics counted", method::kContinuous, 1, 0, true, 1, 25, kUntimed},
      {"statistics timed", method::kContinuous, 0, 1, true, 2, 7, 40},
      {"statistics counted", method::kOffline, 0, 0, true, 1, 25, kUntimed},
      // Logging settings do not count while every kind of logging is off.
      {"logging method without logging", method::kLiveVideo, 0, 2, false, 1, 7, kUntimed},
  };
  // Each possible source has its own number (block 3, logging time 90, statistics time 40,
  // statistics frames 25), so a wrong choice shows in the result. The 7 is set in none of these
  // records and comes from RunLengthFor itself; timed runs carry it as well as their seconds.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CaptureStruct capture{};
    capture.CaptureMethod = c.method;
    capture.BlockLength = 3;
    LoggingStruct logging{};
    logging.DataLogging = c.data_logging;
    logging.LoggingMethod = c.logging_method;
    logging.Time = 90;
    ComputationsStruct comp{};
    comp.Statistics = c.statistics;
    comp.StatisticsMethod = c.statistics_method;
    comp.Time = 40;
    comp.Frames = 25;
    const capture::RunLength length = capture::RunLengthFor(capture, logging, comp);
    EXPECT_EQ(length.number_frames, c.frames);
    EXPECT_EQ(length.timed_seconds, c.seconds);
  }
}

TEST(RunLength, EveryKindOfLoggingCounts) {
  LoggingStruct logging{};
  EXPECT_FALSE(capture::AnyLogging(logging));
  logging.ExportLogging = 2;
  EXPECT_TRUE(capture::AnyLogging(logging));
  // Starting again from an empty record makes ResultsLogging the only kind switched on; otherwise
  // the export setting would hide a missing check.
  logging = LoggingStruct{};
  logging.ResultsLogging = 1;
  EXPECT_TRUE(capture::AnyLogging(logging));
}

TEST(RunLength, StatisticsCountAContinuousRunOnlyWhenTheLoggingDoesNot) {
  ComputationsStruct comp{};
  comp.Statistics = true;
  comp.StatisticsMethod = 1;
  LoggingStruct logging{};
  EXPECT_TRUE(capture::CountsByStatistics(logging, comp));
  logging.DataLogging = 1;
  EXPECT_TRUE(capture::CountsByStatistics(logging, comp));  // logging method 0
  logging.LoggingMethod = 1;
  EXPECT_FALSE(capture::CountsByStatistics(logging, comp));
  // Logging is switched off again while its method stays 1, so the logging no longer stands in the
  // way. The false result is then due to the statistics method 2 alone.
  comp.StatisticsMethod = 2;
  logging.DataLogging = 0;
  EXPECT_FALSE(capture::CountsByStatistics(logging, comp));
}

TEST(RunLength, CapturesPerResult) {
  // The two counts multiply when both are on, 8 * 16 = 128, and a count whose switch is off is
  // ignored. 256 * 256 = 65536 no longer fits in 16 bits, so the product needs a wider type. In
  // the last row -3 counts as 1, giving 1 * 4 = 4.
  const struct {
    bool summing;
    int summing_frames;
    bool average;
    int average_frames;
    int expected;
  } kCases[] = {
      {false, 8, false, 16, 1},
      {true, 8, false, 16, 8},
      {false, 8, true, 16, 16},
      {true, 8, true, 16, 128},
      {true, 256, true, 256, 65536},
      // A count below 1 from a configuration file is one capture.
      {false, 8, true, 0, 1},
      {true, -3, true, 4, 4},
  };
  for (const auto& c : kCases) {
    CaptureStruct capture{};
    capture.Summing = c.summing;
    capture.SummingFrames = c.summing_frames;
    capture.Average = c.average;
    capture.AverageFrames = c.average_frames;
    EXPECT_EQ(capture::FramesPerResult(capture), c.expected);
  }
}

// The four signals have separate bits, so they can be combined in one mask without hiding each
// other. A message that is no hand-back signal gives 0 and would leave such a mask unchanged.
TEST(RunLength, SignalBits) {
  EXPECT_EQ(capture::CompletionBit(morvane::kDisplayDone), 1);
  EXPECT_EQ(capture::CompletionBit(morvane::kFrameDataLogged), 2);
  EXPECT_EQ(capture::CompletionBit(morvane::kResultsShown), 4);
  EXPECT_EQ(capture::CompletionBit(morvane::kResultsLogged), 8);
  EXPECT_EQ(capture::CompletionBit(morvane::kNewFrame), 0);
}

}  // namespace

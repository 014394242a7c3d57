// A plain capture run with the logging object among the relay's receivers:
// the capture object's run-started and run-stopped notices reach it, and the
// statistics lines are written once, when the run stops.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "morvane/capture/tests/capture_fixture.h"
#include "morvane/output/logging.h"
#include "morvane/output/tests/filled_rows.h"
#include "testing/file_bytes.h"

namespace run_notices {
namespace {

// The results window of the capture fixture with rows the logging object
// reads: two frame results, then the M2 rows and their statistics texts.
class ListedResults : public testing_kit::FakeResultsWindow, public output_test::FilledRows {
 public:
  ListedResults(HWND client, TConfig* config, morvane::FrameBufferServices* frames)
      : FakeResultsWindow(client), FilledRows(config, frames) {
    Add("--Quantitative--");
    Add("Total", "1,234", "cts");
    Add("%Peak", "12.5");
    Add("--Laser------------");
    Add("M\xB2", "1.05");
  }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

class RunNoticesTest : public capture_test::CaptureTest {
 protected:
  // Demo frames, the listed results window and a logging object writing the
  // results log in the spreadsheet layout; the computations' statistics on,
  // which also count a run of three results.
  void BuildLogging() {
    Build();
    client_.Remove(results_.get());
    results_ = std::make_unique<ListedResults>(client_.hwnd(), config_.get(), store_.get());
    config_->SetResultsWin(results_.get());
    client_.Add(results_.get());
    logging_object_ = std::make_unique<TLogging>(config_.get(), store_.get());
    config_->SetLoggingObj(logging_object_.get());
    client_.Add(logging_object_.get());

    config_->Computations.StatisticsMethod = 1;
    config_->Computations.Frames = 3;
    SetStatistics(true);
    LoggingStruct logging = config_->GetLogging();
    logging.ResultsLogging = 1;
    logging.ResultsFormat = 1;
    logging.LoggingMethod = 0;  // the logging sets no length: the statistics do
    std::snprintf(logging.ResultsFileName, sizeof logging.ResultsFileName, "%s", path_.c_str());
    config_->SetLogging(logging);
    testing_kit::PumpWaiting();
  }

  // The computations' statistics switch, which the configuration's setter
  // keeps off, changed as the settings file would.
  void SetStatistics(bool on) {
    config_->Computations.Statistics = on;
    PostMessage(client_.hwnd(), morvane::kComputationsChanged, morvane::kComputationsChanged, 0);
    testing_kit::PumpWaiting();
  }

  ~RunNoticesTest() override {
    client_.Remove(logging_object_.get());
    config_->SetLoggingObj(&logging_);
    testing_kit::PumpWaiting();
  }

  // One run from Start to its own end.
  void RunToItsEnd() {
    StartStop();
    ASSERT_TRUE(Run([&] { return !config_->GetRunning() && !client_.HasDeferred(); }));
  }

  std::vector<std::string> Logged() const { return Lines(testing_kit::ReadBytes(path_)); }

  const std::string path_ = (folder_ / "run.rlg").string();
  std::unique_ptr<TLogging> logging_object_;
};

TEST_F(RunNoticesTest, ARunCountedByTheStatisticsLogsItsStatisticsOnceAtItsStop) {
  BuildLogging();
  RunToItsEnd();
  EXPECT_EQ(Results(), 3u);
  EXPECT_EQ(client_.Count(morvane::kLogRunStarted), 1u);
  EXPECT_EQ(client_.Count(morvane::kLogRunStopped), 1u);
  EXPECT_EQ(Logged(),
            (std::vector<std::string>{"M\xB2 Mean,Deviation,Minimum,Maximum\r", "1.050,1.051,1.052,1.053\r"}));

  // Without statistics a run's stop writes nothing.
  SetStatistics(false);
  StartStop();
  ASSERT_TRUE(Run([&] { return Results() >= 5; }));
  StartStop();
  EXPECT_EQ(client_.Count(morvane::kLogRunStopped), 2u);
  EXPECT_EQ(Logged().size(), 2u);
}

}  // namespace
}  // namespace run_notices

// End to end on the simulated bench, in virtual time: an automatic M2 run
// captures with results logging on, the program's results window rebuilds its
// rows from every notification, and the logging object writes a line per
// measured frame and the run's M2 line. The file read back holds what the
// results window showed when each line was written.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "morvane/m2/auto/tests/auto_fixture.h"
#include "morvane/output/logging.h"
#include "morvane/results/results_window.h"
#include "morvane/results/tests/results_fixture.h"
#include "testing/file_bytes.h"
#include "testing/morvane/mdi_frame.h"

namespace {

// The value texts of the result rows before the M2 heading (`frame`) or
// after it, each behind a comma.
std::string Values(const TResults& results, bool frame) {
  std::string text;
  bool m2 = false;
  for (int row = 0; row < morvane::kMaxRows && results.GetLabelsList()[row][0] != '\0'; ++row) {
    const std::string label = results.GetLabelsList()[row];
    const bool result = label[0] == '%' || (label[0] >= 'A' && static_cast<unsigned char>(label[0]) < 0x80);
    if (!result && (label.find("Laser") != std::string::npos || label.find("After Lens") != std::string::npos)) {
      if (m2) continue;
      m2 = true;
      continue;
    }
    if (result && m2 != frame) text.append(",").append(results.GetValuesList()[row]);
  }
  return text;
}

// The four statistics texts of each result row after the M2 heading, the
// texts of the rows' statistics line.
std::string Statistics(const TResults& results) {
  int rows = 0;
  while (rows < morvane::kMaxRows && results.GetLabelsList()[rows][0] != '\0') ++rows;
  int marker = 0;
  while (marker < rows && std::string(results.GetLabelsList()[marker]).find("Laser") == std::string::npos &&
         std::string(results.GetLabelsList()[marker]).find("After Lens") == std::string::npos) {
    ++marker;
  }
  std::string text;
  bool first = true;
  for (int row = marker + 1; row < rows; ++row) {
    const auto c = static_cast<unsigned char>(results.GetLabelsList()[row][0]);
    if (c != '%' && !(c >= 'A' && c < 0x80)) continue;
    for (int i = 0; i < 4; ++i) {
      if (!first) text += ",";
      first = false;
      text += results.GetValuesStatList()[row * 4 + i];
    }
  }
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

class LoggingBenchTest : public auto_test::AutoTest {
 protected:
  // A beam converging towards a waist beyond the scan's end.
  static sim::BenchSettings Converging() {
    sim::BenchSettings s = Beam();
    s.beam.x = {1.3, 50.0, auto_test::kTableZeroMm + 35.0};
    s.beam.y = {1.3, 50.0, auto_test::kTableZeroMm + 35.0};
    s.bench.table_position_mm = auto_test::kTableZeroMm;
    const double r = 27.0;
    s.beam.power = 3000.0 * 3.14159265 * r * r / 2.0;
    return s;
  }

  ~LoggingBenchTest() override {
    if (!logging_object_) return;
    client_.Remove(logging_object_.get());
    client_.Remove(results_window_);
    config_->SetLoggingObj(&logging_);
    config_->SetResultsWin(results_.get());
  }

  // The program's results window (on an MDI frame) and a logging object
  // among the relay's receivers; the results log `name` in the spreadsheet
  // layout, with `change` applied to the logging settings. Its path.
  std::string SeatLogging(const char* name, const std::function<void(LoggingStruct&)>& change = {}) {
    morvane::RegisterResultsMenu();
    mdi_frame_ = std::make_unique<testing_kit::MdiFrame>(1000, 700);
    results_window_ = new TResults(*mdi_frame_->client(), config_.get(), store_.get());  // owned by the MDI client
    results_window_->Attr = results_window_->GetMaxSizeAndPosition();
    results_window_->Create();
    config_->SetResultsWin(results_window_);
    client_.Add(results_window_);
    logging_object_ = std::make_unique<TLogging>(config_.get(), store_.get());
    config_->SetLoggingObj(logging_object_.get());
    client_.Add(logging_object_.get());

    const std::string path = (folder_ / name).string();
    LoggingStruct settings = config_->GetLogging();
    settings.ResultsLogging = 1;
    settings.ResultsFormat = 1;
    std::snprintf(settings.ResultsFileName, sizeof settings.ResultsFileName, "%s", path.c_str());
    if (change) change(settings);
    config_->SetLogging(settings);
    testing_kit::PumpWaiting();
    return path;
  }

  // The results window's rows and unit texts as the program registers them.
  testing_kit::ChangedNeighbours units_maker_{[](morvane::Neighbours& neighbours) {
    results_test::RegisterTexts();
    neighbours.make_units = morvane::results::TUnitsMaker();
  }};
  std::unique_ptr<testing_kit::MdiFrame> mdi_frame_;
  TResults* results_window_ = nullptr;
  std::unique_ptr<TLogging> logging_object_;
};

TEST_F(LoggingBenchTest, AnAutomaticRunLogsEveryFrameAndItsM2LineAsTheResultsWindowShowsThem) {
  auto_test::TestAutoMode& mode = BuildMode<auto_test::TestAutoMode>(Converging(), 0);
  ASSERT_FALSE(HasFatalFailure());
  SetScan(0, 5000, 1000, 20000, 1000);

  const std::string path = SeatLogging("run.rlg");
  const TResults* results = results_window_;

  // What the results window shows when each frame's results are logged.
  std::vector<std::string> shown;
  client_.on_message = [&](const testing_kit::RelayClient::Received& m) {
    if (m.message == morvane::kLogResults) shown.push_back(Values(*results, true));
  };
  mode.CmRunStop(morvane::CM_RUNSTOP);
  testing_kit::PumpWaiting();
  client_.on_message = nullptr;
  EXPECT_FALSE(mode.running());

  const int frames = config_->GetMaxNumberFrames();
  ASSERT_GE(frames, 6);
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(frames));
  const std::vector<std::string> lines = Lines(testing_kit::ReadBytes(path));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(frames + 3));
  EXPECT_EQ(lines[0].rfind("Date,Time,", 0), 0u) << lines[0];
  EXPECT_EQ(lines[0].substr(lines[0].size() - 2), "\r\n");
  for (int f = 0; f < frames; ++f) {
    const std::string& line = lines[static_cast<std::size_t>(f) + 1];
    SCOPED_TRACE(line);
    ASSERT_GT(line.size(), 24u);
    // " M/ D/YYYY,hh:mm:ss.hh"
    EXPECT_EQ(line[2], '/');
    EXPECT_EQ(line[5], '/');
    EXPECT_EQ(line[10], ',');
    EXPECT_EQ(line[13], ':');
    EXPECT_EQ(line[19], '.');
    EXPECT_EQ(line.substr(22), shown[static_cast<std::size_t>(f)] + "\r\n");
  }
  // The M2 header ends with a line feed alone, the M2 line holds the
  // laser's figures of the final fit as the window shows them.
  const std::string& m2_header = lines[static_cast<std::size_t>(frames) + 1];
  EXPECT_EQ(m2_header.rfind("Date,Time,", 0), 0u);
  EXPECT_NE(m2_header.substr(m2_header.size() - 2), "\r\n");
  const std::string m2_values = Values(*results, false);
  EXPECT_GT(m2_values.size(), 4u);
  const std::string& m2_line = lines[static_cast<std::size_t>(frames) + 2];
  EXPECT_EQ(m2_line.substr(22), m2_values + "\r\n");
}

// Both statistics switches on (the M2 settings' run statistics and the
// computations'): the series' statistics are logged once, by the stop
// notice of the series, behind its M2 lines.
TEST_F(LoggingBenchTest, ASeriesWithBothStatisticsSwitchesLogsItsStatisticsOnce) {
  auto_test::TestAutoMode& mode = BuildMode<auto_test::TestAutoMode>(Converging(), 0);
  ASSERT_FALSE(HasFatalFailure());
  SetScan(0, 5000, 1000, 20000, 1000);
  M2Struct m2 = config_->GetM2();
  m2.Statistics = true;
  m2.NumberOfRuns = 2;
  config_->SetM2(m2);
  ComputationsStruct comp = config_->GetComputations();
  comp.Statistics = true;
  config_->SetComputations(comp);

  const std::string path = SeatLogging("series.rlg");
  const TResults* results = results_window_;

  mode.CmRunStop(morvane::CM_RUNSTOP);
  testing_kit::PumpWaiting();
  EXPECT_FALSE(mode.running());
  EXPECT_EQ(client_.Count(morvane::kLogRunStarted), 1u);
  EXPECT_EQ(client_.Count(morvane::kLogRunStopped), 1u);

  const std::vector<std::string> lines = Lines(testing_kit::ReadBytes(path));
  ASSERT_GE(lines.size(), 4u);
  int statistics_headers = 0;
  for (const std::string& line : lines)
    statistics_headers += line.find(" Mean,Deviation,Minimum,Maximum") != std::string::npos;
  EXPECT_EQ(statistics_headers, 1);
  EXPECT_NE(lines[lines.size() - 2].find(" Mean,Deviation,Minimum,Maximum"), std::string::npos);
  // The statistics line holds the statistics texts the window shows.
  EXPECT_EQ(lines.back(), Statistics(*results) + "\r\n");
}

// A frame count in the logging settings counts from the run's start: that
// many frame lines, then the run's M2 line.
TEST_F(LoggingBenchTest, AnAutomaticRunLogsTheFrameCountOfTheLoggingSettings) {
  auto_test::TestAutoMode& mode = BuildMode<auto_test::TestAutoMode>(Converging(), 0);
  ASSERT_FALSE(HasFatalFailure());
  SetScan(0, 5000, 1000, 20000, 1000);
  const std::string path = SeatLogging("counted.rlg", [](LoggingStruct& logging) {
    logging.LoggingMethod = 1;
    logging.NumberFrames = 4;
  });

  mode.CmRunStop(morvane::CM_RUNSTOP);
  testing_kit::PumpWaiting();
  EXPECT_FALSE(mode.running());
  ASSERT_GE(config_->GetMaxNumberFrames(), 6);
  EXPECT_EQ(client_.Count(morvane::kLoggingRunEnded), 1u);
  const std::vector<std::string> lines = Lines(testing_kit::ReadBytes(path));
  ASSERT_EQ(lines.size(), 7u);
  for (int f = 1; f <= 4; ++f) EXPECT_EQ(lines[static_cast<std::size_t>(f)][10], ',');
  EXPECT_EQ(lines[5].rfind("Date,Time,", 0), 0u);
  EXPECT_EQ(lines[6][10], ',');
}

}  // namespace

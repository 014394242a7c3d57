// The manual run from its Start command to its fit on the simulated bench,
// with the operator moving the table by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/m2/manual/manual_plan.h"
#include "morvane/m2/manual/tests/manual_bench.h"
#include "morvane/records/messages.h"
#include "platform/win/windows.h"
#include "testing/ui_input.h"

namespace manual_test {
namespace {

// An astigmatic beam whose waists lie mid-scan, several Rayleigh lengths
// (44 mm in x, 35 mm in y; 23 and 18 pixels wide) from both ends of a 0..300 mm scan.
sim::BenchSettings Caustic(sim::BenchSettings s) {
  s.camera.pixel_pitch_um = 13.0;  // the configuration camera's pixel size
  s.beam.x = {1.5, 150.0, 150.0};
  s.beam.y = {1.2, 120.0, 160.0};
  s.beam.power = 5.0e5;  // some 3000 counts at the waist
  s.bench.table_position_mm = 0.0;
  return s;
}

void ScanSettings(M2Struct& m2) {
  m2.WaveLength = 1064.0;
  m2.StepsMM = 100;
  m2.ZMin = 0;
  m2.ZCal = 40000;
  m2.ZStart = 0;
  m2.ZStop = 30000;
  m2.ZStep = 3000;
  m2.FocalLength = 15000;
  m2.Statistics = false;
  m2.NumberOfRuns = 1;
  m2.OutlierRemove = 0;
}

TEST_F(ManualBench, TheOperatorsPositionsGiveTheBenchsBeam) {
  TestManual* mode = BuildManual<TestManual>(Caustic(Beam()), ScanSettings);
  ASSERT_NE(mode, nullptr);
  Operator user(bench_.get());

  struct Position {
    std::string proposed;
    double table_mm;
    bool judged_dark;
  };
  std::vector<Position> positions;
  constexpr double kTypedOffset = 3.21;
  user.at_position = [&](HWND dialog) {
    const std::size_t index = positions.size();
    char proposed[32] = "";
    GetDlgItemText(dialog, kManualZLocation, proposed, sizeof proposed);
    double table = std::atof(proposed);
    if (index == 1) {
      // The table stands a little off the proposal; the operator types where.
      table += kTypedOffset;
      char typed[32];
      std::snprintf(typed, sizeof typed, "%.2f", table);
      ShowWindow(dialog, SW_SHOW);
      const HWND field = GetDlgItem(dialog, kManualZLocation);
      SetFocus(field);
      SendMessage(field, EM_SETSEL, 0, -1);
      testing_kit::Type(typed);
      testing_kit::PumpWaiting();
      char shown[32] = "";
      GetDlgItemText(dialog, kManualZLocation, shown, sizeof shown);
      EXPECT_STREQ(shown, typed);
    }
    bench_->optical_bench().set_table_position_mm(table);
    // At the third position the operator forgets to block the beam.
    bool dark = false;
    if (std::string(proposed) != "150.00") {
      user.Block();
      dark = testing_kit::PumpUntil([&] { return Lit(dialog, kManualLampDim); }, 5000);
    }
    positions.push_back({proposed, table, dark});
    return kManualContinue;
  };
  user.keep = {IDYES, IDYES, IDYES, IDNO};  // the fourth frame is taken again

  user.Block();  // for the first baseline
  mode->CmRunStop(morvane::CM_RUNSTOP);
  EXPECT_FALSE(mode->running());

  // The proposals: the grid from 0, the typed location, a repeat after No,
  // closer positions near the waist, the focal length.
  std::vector<std::string> proposed;
  for (const auto& p : positions) proposed.push_back(p.proposed);
  ASSERT_GE(proposed.size(), 5u);
  EXPECT_EQ(proposed[0], "0.00");
  EXPECT_EQ(proposed[1], "30.00");
  EXPECT_EQ(proposed[2], "60.00");  // the next grid point above 33.21
  EXPECT_EQ(proposed[4], proposed[3]);
  EXPECT_EQ(proposed.back(), "300.00");
  for (std::size_t i = 0; i < positions.size(); ++i)
    EXPECT_EQ(positions[i].judged_dark, positions[i].proposed != "150.00") << i;

  // One frame per kept position, each at the operator's location.
  const int frames = config_->GetMaxNumberFrames();
  EXPECT_EQ(frames, static_cast<int>(positions.size()) - 1);
  int focal_frames = 0;
  double last_z = -1;
  for (int f = 1; f <= frames; ++f) {
    const ZEVHeader* header = store_->GetInfo(f);
    ASSERT_NE(header, nullptr);
    EXPECT_GT(+header->Quant.ZLocation, last_z) << f;
    last_z = header->Quant.ZLocation;
    if (header->Flags & morvane::m2::kFocalPointFlag) {
      ++focal_frames;
      EXPECT_EQ(+header->Quant.ZLocation, 15000.0);
    }
    EXPECT_GT(+header->Quant.BeamWidth.x, 0.0) << f;
  }
  EXPECT_EQ(+store_->GetInfo(2)->Quant.ZLocation, 3321.0);
  EXPECT_EQ(focal_frames, 1);

  const int block_prompts =
      static_cast<int>(std::count_if(user.seen.begin(), user.seen.end(), [](const std::string& s) {
        return s.find("Please block the beam.") != std::string::npos;
      }));
  EXPECT_EQ(block_prompts, 1);

  const M2ResultsStruct fit = config_->GetM2Results();
  EXPECT_NEAR(+fit.Laser.M2.x, 1.5, 0.05 * 1.5);
  EXPECT_NEAR(+fit.Laser.M2.y, 1.2, 0.05 * 1.2);
  EXPECT_NEAR(+fit.Artificial.WaistLocation.x, 150.0, 5.0);
  EXPECT_NEAR(+fit.Artificial.WaistLocation.y, 160.0, 5.0);
}

TEST_F(ManualBench, SkipUsesTheFrameAgainAndEndFitsTheFramesKept) {
  TestManual* mode = BuildManual<TestManual>(Caustic(Beam()), ScanSettings);
  ASSERT_NE(mode, nullptr);
  Operator user(bench_.get());
  std::vector<std::string> proposals;
  user.at_position = [&](HWND dialog) {
    char proposed[32] = "";
    GetDlgItemText(dialog, kManualZLocation, proposed, sizeof proposed);
    bench_->optical_bench().set_table_position_mm(std::atof(proposed));
    user.Block();
    proposals.push_back(proposed);
    switch (proposals.size()) {
      case 3:
        return kManualSkip;
      case 7:
        return kManualEnd;
      default:
        return kManualContinue;
    }
  };
  user.Block();
  mode->CmRunStop(morvane::CM_RUNSTOP);

  // Skipped at 60 mm, the next grid point goes into the third frame; the
  // position where End was pressed keeps no frame.
  ASSERT_EQ(proposals.size(), 7u);
  EXPECT_EQ(proposals[2], "60.00");
  EXPECT_EQ(proposals[3], "90.00");
  ASSERT_EQ(config_->GetMaxNumberFrames(), 5);
  const std::size_t kept[] = {0, 1, 3, 4, 5};
  for (int f = 1; f <= 5; ++f) {
    EXPECT_EQ(+store_->GetInfo(f)->Quant.ZLocation, std::atof(proposals[kept[f - 1]].c_str()) * 100) << f;
  }
  EXPECT_GT(+config_->GetM2Results().Laser.M2.x, 0.0) << "fitted on the five frames";
}

// A registered outside client is handed each frame the operator kept, as
// the frame it is: while the client holds its block the run offers the same
// frame again, and goes on to the next position only once it was taken.
TEST_F(ManualBench, EachKeptFrameIsHandedToTheOutsideClientWhichMayHoldTheRun) {
  TestManual* mode = BuildManual<TestManual>(Caustic(Beam()), ScanSettings);
  ASSERT_NE(mode, nullptr);
  Operator user(bench_.get());
  int positions = 0;
  user.at_position = [&](HWND dialog) {
    char proposed[32] = "";
    GetDlgItemText(dialog, kManualZLocation, proposed, sizeof proposed);
    bench_->optical_bench().set_table_position_mm(std::atof(proposed));
    user.Block();
    return ++positions == 6 ? kManualEnd : kManualContinue;
  };
  mode->outside_client = true;
  std::vector<int> offered;  // the frame of each offer
  mode->answer = [&]() -> LRESULT {
    offered.push_back(mode->current_frame());
    EXPECT_EQ(positions, static_cast<int>(offered.size() < 3 ? 1 : offered.size() - 2))
        << "no position moves on while the client holds a frame";
    return offered.size() < 3 ? 1 : 0;  // the first frame held twice
  };
  user.Block();
  mode->CmRunStop(morvane::CM_RUNSTOP);

  EXPECT_EQ(offered, (std::vector<int>{1, 1, 1, 2, 3, 4, 5}));
  EXPECT_EQ(mode->offers, std::vector<UINT>(offered.size(), morvane::kOfferFrame));
  EXPECT_EQ(config_->GetMaxNumberFrames(), 5);
  EXPECT_GT(+config_->GetM2Results().Laser.M2.x, 0.0);
  EXPECT_FALSE(config_->GetRunning());
}

TEST_F(ManualBench, AbortGivesTheRunsFramesUpWithoutAFit) {
  TestManual* mode = BuildManual<TestManual>(Caustic(Beam()), ScanSettings);
  ASSERT_NE(mode, nullptr);
  Operator user(bench_.get());
  int positions = 0;
  user.at_position = [&](HWND) {
    user.Block();
    return ++positions == 3 ? kManualAbort : kManualContinue;
  };
  user.Block();
  status_bar_.running = [this] { return config_->GetRunning(); };
  mode->CmRunStop(morvane::CM_RUNSTOP);

  EXPECT_EQ(positions, 3);
  EXPECT_FALSE(mode->running());
  EXPECT_FALSE(config_->GetRunning());
  EXPECT_FALSE(store_->GetFrameValidMark(1));
  EXPECT_EQ(config_->GetMaxNumberFrames(), 1);
  // Frame 1 is current, and told to every window once the run has ended.
  EXPECT_EQ(status_bar_.announced, std::vector<int>{1});
  EXPECT_EQ(+config_->GetM2Results().Laser.M2.x, 0.0);
  EXPECT_FALSE(mode->IsRunning()) << "acquisition stopped";
}

TEST_F(ManualBench, ARunWithoutAFitIsAskedToRetryOrAbort) {
  TestManual* mode = BuildManual<TestManual>(Caustic(Beam()), ScanSettings);
  ASSERT_NE(mode, nullptr);
  Operator user(bench_.get());
  std::vector<std::string> proposals;
  user.at_position = [&](HWND dialog) {
    char proposed[32] = "";
    GetDlgItemText(dialog, kManualZLocation, proposed, sizeof proposed);
    proposals.push_back(proposed);
    user.Block();
    // One frame, then End: no caustic to fit.
    return proposals.size() % 2 == 0 ? kManualEnd : kManualContinue;
  };
  std::vector<int> answers = {morvane::m2::kButtonRetry, morvane::m2::kButtonAbort};
  user.at_question = [&](const std::string& message) {
    if (!message.starts_with("Cannot compute M\xB2 results from data in the run.")) return 0;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  };
  user.Block();
  mode->CmRunStop(morvane::CM_RUNSTOP);

  // Retry runs the whole scan again from its start; Abort gives it up.
  const std::vector<std::string> expected = {"0.00", "30.00", "0.00", "30.00"};
  EXPECT_EQ(proposals, expected);
  EXPECT_TRUE(answers.empty());
  EXPECT_FALSE(store_->GetFrameValidMark(1));
  EXPECT_EQ(config_->GetMaxNumberFrames(), 1);
  EXPECT_FALSE(config_->GetRunning());
}

// A series of two short runs with results logging: each run's M2 line, and
// the series' statistics once: by the run when only the M2 settings ask for
// them, else by the stop notice of the series (the computations' statistics
// switch logs them there).
class ManualSeries : public ManualBench {
 protected:
  void RunSeries(bool comp_statistics) {
    TestManual* mode = BuildManual<TestManual>(Caustic(Beam()), [](M2Struct& m2) {
      ScanSettings(m2);
      m2.ZStop = 6000;  // three positions a run
      m2.Statistics = true;
      m2.NumberOfRuns = 2;
    });
    ASSERT_NE(mode, nullptr);
    LoggingStruct logging = config_->GetLogging();
    logging.ResultsLogging = 1;
    config_->SetLogging(logging);
    config_->Computations.Statistics = comp_statistics;
    PostMessage(client_.hwnd(), morvane::kComputationsChanged, morvane::kComputationsChanged, 0);
    testing_kit::PumpWaiting();
    client_.ClearLog();

    Operator user(bench_.get());
    user.at_position = [&](HWND) {
      user.Block();
      return kManualContinue;
    };
    // Three points may fit no caustic: the run goes on without one.
    user.at_question = [](const std::string& message) {
      return message.starts_with("Cannot compute M\xB2 results") ? morvane::m2::kButtonContinue : 0;
    };
    user.Block();
    mode->CmRunStop(morvane::CM_RUNSTOP);
    testing_kit::PumpWaiting();

    EXPECT_FALSE(mode->running());
    EXPECT_EQ(logging_.m2_logs, 2);
    EXPECT_EQ(logging_.statistics_logs, comp_statistics ? 0 : 1);
    EXPECT_EQ(client_.Count(morvane::kLogRunStarted), 1u);
    EXPECT_EQ(client_.Count(morvane::kLogRunStopped), 1u);
  }
};

TEST_F(ManualSeries, LogsEachRunsM2LineAndItsStatisticsOnce) { RunSeries(false); }

TEST_F(ManualSeries, LeavesTheStatisticsToTheStopNoticeWhenTheComputationsAskForThem) { RunSeries(true); }

}  // namespace
}  // namespace manual_test

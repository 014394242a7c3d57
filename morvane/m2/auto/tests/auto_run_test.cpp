// The automatic run on the bench with a table that arrives at once: the
// positions of a scan, the extra frame at the focal length, the ends of a
// run (End, the frame limit, a fit that cannot be made), the stop question,
// the controller's error and the series of runs.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/m2/auto/tests/auto_fixture.h"
#include "morvane/m2/dialogs/run_choice.h"
#include "testing/scripted_dialogs.h"
#include "testing/scripted_message_boxes.h"

namespace auto_test {
namespace {

struct FrameSeen {
  int location;
  int flags;
};

class AutoRunTest : public AutoTest {
 protected:
  // A beam converging towards a waist 25 mm beyond the scan's end, so that
  // every position lies before the waist and far from it (zone 1): the scan
  // keeps its own step.
  static sim::BenchSettings Converging() {
    sim::BenchSettings s = Beam();
    s.beam.x = {1.3, 50.0, kTableZeroMm + 35.0};
    s.beam.y = {1.3, 50.0, kTableZeroMm + 35.0};
    s.bench.table_position_mm = kTableZeroMm;
    const double r = 27.0;  // pixels, about the middle of the scan
    s.beam.power = 3000.0 * 3.14159265 * r * r / 2.0;
    return s;
  }

  TestAutoMode& Build(int start, int stop, int step, int focal) {
    TestAutoMode& mode = BuildMode<TestAutoMode>(Converging(), 0);
    SetScan(start, stop, step, focal, 1000);
    return mode;
  }
  // The kept frames' table positions and focal flags, frames 1..n.
  std::vector<FrameSeen> Kept() {
    std::vector<FrameSeen> kept;
    for (int f = 1; f <= config_->GetMaxNumberFrames(); ++f) {
      const ZEVHeader* h = store_->GetInfo(f);
      kept.push_back({static_cast<int>(h->Quant.ZLocation), h->Flags & 8});
    }
    return kept;
  }
  static std::vector<int> Locations(const std::vector<FrameSeen>& kept) {
    std::vector<int> out;
    for (const FrameSeen& f : kept) out.push_back(f.location);
    return out;
  }
  void Start(TestAutoMode& mode) {
    mode.CmRunStop(morvane::CM_RUNSTOP);
    testing_kit::PumpWaiting();
  }
};

TEST_F(AutoRunTest, AScanKeepsOneFrameAtEveryPositionAndAnExtraOneAtTheFocalLength) {
  const struct {
    const char* what;
    int focal;
    std::vector<int> locations;
    int focal_frame;  // 0: none
  } cases[] = {
      {"focal length outside the scan", 20000, {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000}, 0},
      {"focal length between two positions",
       2500,
       {0, 1000, 2000, 2500, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000},
       4},
      {"focal length at the start", 0, {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestAutoMode& mode = Build(0, 10000, 1000, c.focal);
    Start(mode);
    const std::vector<FrameSeen> kept = Kept();
    EXPECT_EQ(Locations(kept), c.locations);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i].flags, static_cast<int>(i + 1) == c.focal_frame ? 8 : 0) << "frame " << i + 1;
      EXPECT_NE(store_->GetInfo(static_cast<int>(i + 1))->Flags & morvane::m2::kM2RunFrameFlag, 0);
    }
    // The fit over every kept frame, the table back and the wheels at the
    // filter the run started with; nothing left running.
    const M2ResultsStruct fit = config_->GetM2Results();
    EXPECT_EQ(fit.Artificial.NumberOfFrames, static_cast<int>(c.locations.size()));
    EXPECT_NE(+fit.Laser.M2.x, 0.0);
    EXPECT_EQ(table_.inits, (std::vector<TableBar::Init>{{false, true, true, true}}));
    EXPECT_EQ(table_.nd_values, std::vector<double>{0.0});
    EXPECT_FALSE(mode.running());
    EXPECT_FALSE(mode.capturing());
    EXPECT_FALSE(config_->GetRunning());
    Unseat();
    TearDownRoad();
    bench_.reset();
    table_ = TableBar{};
  }
}

TEST_F(AutoRunTest, RequestsAtTheTopOfAPositionEndSkipOrAbortIt) {
  const struct {
    const char* what;
    int request;  // made when the table moves to the third, resp. fifth position
    int at_move;
    std::vector<int> locations;
    bool fit_fails;  // the question of a fit that cannot be made, answered Continue
  } cases[] = {
      {"skip", morvane::m2::kRequestSkip, 3, {0, 1000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000}, false},
      {"end", morvane::m2::kRequestEnd, 5, {0, 1000, 2000, 3000}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestAutoMode& mode = Build(0, 10000, 1000, 20000);
    table_.on_move = [&](int move) {
      if (move == c.at_move) mode.Request(c.request);
    };
    testing_kit::ScriptedDialogs dialogs;
    if (c.fit_fails) dialogs.Answer(morvane::m2::kButtonContinue);
    Start(mode);
    EXPECT_EQ(Locations(Kept()), c.locations);
    if (c.fit_fails) {
      ASSERT_EQ(dialogs.shown().size(), 1u);
      EXPECT_EQ(dialogs.shown()[0].caption, TRSAE::Title(kRsaeRetry | kRsaeAbort));
      EXPECT_EQ(dialogs.shown()[0].texts_in.at(kRunChoiceMessage),
                "Cannot compute M\xB2 results from data in the run.  \n    Press Retry to try the run again.  \n    "
                "Press Abort to quit.");
    }
    EXPECT_FALSE(mode.running());
    Unseat();
    TearDownRoad();
    bench_.reset();
    table_ = TableBar{};
  }
}

TEST_F(AutoRunTest, StopAsksWhatToDoWithTheRunInProgress) {
  const char* const with_result =
      "You pressed Stop! on the Menu bar.  \n    Press Abort to abort the run.  \n    Press End to end the run and "
      "attempt M\xB2 computation.  \n    Press Continue to continue.";
  const char* const without_result =
      "You pressed Stop! on the Menu bar.  \n    Press Abort to abort the run.  \n    Press Continue to continue.";
  const struct {
    const char* what;
    int at_move;
    int answer;
    const char* text;
    int buttons;
    int frames;  // kept at the end
  } cases[] = {
      {"no result yet, abort", 3, morvane::m2::kButtonAbort, without_result, 0x84, 1},
      {"no result yet, continue", 3, morvane::m2::kButtonContinue, without_result, 0x84, 11},
      {"with a result, end", 7, morvane::m2::kButtonEnd, with_result, 0x8C, 6},
      {"with a result, abort", 8, morvane::m2::kButtonAbort, with_result, 0x8C, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestAutoMode& mode = Build(0, 10000, 1000, 20000);
    status_bar_.running = [this] { return config_->GetRunning(); };
    status_bar_.announced.clear();
    testing_kit::ScriptedDialogs dialogs;
    dialogs.Answer(c.answer);
    // The user presses Stop while the table moves: the command comes again.
    table_.on_move = [&](int move) {
      if (move == c.at_move) mode.CmRunStop(morvane::CM_RUNSTOP);
    };
    Start(mode);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].caption, TRSAE::Title(c.buttons));
    EXPECT_EQ(dialogs.shown()[0].texts_in.at(kRunChoiceMessage), c.text);
    EXPECT_EQ(config_->GetMaxNumberFrames(), c.frames);
    const M2ResultsStruct fit = config_->GetM2Results();
    if (c.answer == morvane::m2::kButtonAbort) {
      // Frame 1 given up, the motors back to their start; the last fit of
      // the run's frames stays on view.
      EXPECT_FALSE(store_->GetFrameValidMark(1));
      EXPECT_EQ(table_.inits, (std::vector<TableBar::Init>{{false, true, true, true}}));
      EXPECT_TRUE(table_.nd_values.empty());
      EXPECT_EQ(config_->GetCurrentFrame(), 1);
      EXPECT_EQ(+fit.Artificial.NumberOfFrames, c.at_move == 8 ? 7 : 0);
    } else {
      EXPECT_EQ(+fit.Artificial.NumberOfFrames, c.frames);
    }
    EXPECT_FALSE(mode.running());
    EXPECT_FALSE(config_->GetRunning());
    // Once the run has ended every window is told the frame now current,
    // the frame the results and the beam window then show.
    EXPECT_EQ(status_bar_.announced, std::vector<int>{config_->GetCurrentFrame()});
    Unseat();
    TearDownRoad();
    bench_.reset();
    table_ = TableBar{};
  }
}

TEST_F(AutoRunTest, AControllerErrorAbortsTheRunWithoutTouchingTheMotorsAgain) {
  TestAutoMode& mode = Build(0, 10000, 1000, 20000);
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  table_.on_move = [&](int move) {
    if (move == 4) {
      table_.device_error = true;
      mode.CcMotor(morvane::m2::kMotorControllerError, 0);
    }
  };
  Start(mode);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Motor Controller Error");
  EXPECT_EQ(boxes.shown()[0].text, "There is a problem with the USB Motor Controller.\nThis run will be Aborted.");
  EXPECT_EQ(table_.moves_z.size(), 4u);
  EXPECT_TRUE(table_.inits.empty());
  EXPECT_EQ(config_->GetMaxNumberFrames(), 1);
  EXPECT_FALSE(mode.running());
  // Not running: the error asks for nothing.
  mode.CcMotor(morvane::m2::kMotorControllerError, 0);
  EXPECT_EQ(mode.request(), 0);
}

TEST_F(AutoRunTest, ATableThatDoesNotArriveAbortsTheRunRatherThanKeepAFrameAtAWrongPosition) {
  TestAutoMode& mode = Build(0, 10000, 1000, 20000);
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  table_.on_move = [&](int move) { table_.refuse = move == 3; };
  Start(mode);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "The table did not reach its position.\nThis run will be Aborted.");
  EXPECT_EQ(table_.moves_z, (std::vector<int>{0, 1000, 2000}));
  EXPECT_EQ(config_->GetMaxNumberFrames(), 1);
  EXPECT_EQ(table_.inits, (std::vector<TableBar::Init>{{false, true, true, true}}));
  EXPECT_FALSE(mode.running());
}

TEST_F(AutoRunTest, TheHundredthFrameEndsTheRunAndTheFitTakesTheFramesBeforeIt) {
  TestAutoMode& mode = Build(0, 20000, 100, 50000);
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  Start(mode);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Maximum Frame Limit");
  EXPECT_EQ(boxes.shown()[0].text, "The maximum of 100 frames have been collected.\nThis run will now End.");
  EXPECT_EQ(table_.moves_z.size(), 100u);
  EXPECT_EQ(config_->GetMaxNumberFrames(), 99);
  EXPECT_EQ(+config_->GetM2Results().Artificial.NumberOfFrames, 99);
}

TEST_F(AutoRunTest, ASeriesOfRunsReleasesTheTableOnlyAfterTheLastAndLogsItsStatisticsOnce) {
  TestAutoMode& mode = Build(0, 5000, 1000, 20000);
  M2Struct m2 = config_->GetM2();
  m2.Statistics = true;
  m2.NumberOfRuns = 3;
  config_->SetM2(m2);
  LoggingStruct logging = config_->GetLogging();
  logging.ResultsLogging = 1;
  config_->SetLogging(logging);
  testing_kit::PumpWaiting();
  Start(mode);
  EXPECT_EQ(table_.inits, (std::vector<TableBar::Init>{
                              {false, true, false, true}, {false, true, false, true}, {false, true, true, true}}));
  EXPECT_EQ(table_.moves_z.size(), 18u);
  EXPECT_EQ(logging_.m2_logs, 3);
  EXPECT_EQ(logging_.statistics_logs, 1);
}

TEST_F(AutoRunTest, TheOutsideClientIsOfferedEveryFrameAndTheRunAndCannotHoldItOpen) {
  TestAutoMode& mode = Build(0, 5000, 1000, 20000);
  mode.outside_client = true;
  // The client takes each frame at the second offer; the run's end it
  // never takes, until a Stop asks to end.
  int run_offers = 0;
  mode.answer = [&]() -> LRESULT {
    if (mode.offers.back() == morvane::m2::kOfferRun) {
      if (++run_offers == 5) mode.CmRunStop(morvane::CM_RUNSTOP);
      return 1;
    }
    return mode.offers.size() % 2;
  };
  Start(mode);
  EXPECT_EQ(std::count(mode.offers.begin(), mode.offers.end(), morvane::m2::kOfferFrame), 12);
  EXPECT_EQ(run_offers, 5);
  EXPECT_EQ(config_->GetMaxNumberFrames(), 6);
  EXPECT_FALSE(mode.running());
}

}  // namespace
}  // namespace auto_test

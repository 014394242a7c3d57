// The baseline calibration against the simulated bench, whose dark level
// follows the black level the board is given: the search's walk, the level
// it finds, the calibration frame, and the ways it fails or is stopped.
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/capture/tests/sequence_fixture.h"

namespace capture_test {
namespace {

using CalibrationTest = SequenceTest;

std::vector<int> Repeat(int value, int times) { return std::vector<int>(static_cast<std::size_t>(times), value); }

std::vector<int> Walk(int from, int to) {
  std::vector<int> walk;
  for (int b = from;; b += from < to ? 1 : -1) {
    walk.push_back(b);
    if (b == to) break;
  }
  return walk;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One DAC step is one count on these benches, and the darkest pixel of a
// 12-bit camera ends at 32 counts: the level found is 32 steps on the light
// side of the bench's zero. The 700 series walk every phase the other way.
TEST_F(CalibrationTest, SearchFindsTheBenchsBlackLevelAndMakesTheCalibrationFrame) {
  const struct {
    int model;
    std::vector<int> blacks;  // of every capture, in order
    int found;
  } kCases[] = {
      {500,
       Join({{256, 128, 192, 224, 208, 200, 204},  // halving: 128, 64, ..., 2
             {201, 200},                           // down until dark
             {201},                                // up until lit
             Walk(202, 232),                       // the margin
             Repeat(232, 64 + 1)}),                // the dark frame, one frame more
       232},
      {712,
       Join({{8192, 4096, 6144, 7168, 7680, 7936, 8064, 8000, 7968, 7984, 7992, 7996},
             {7999, 8000},
             {7999},
             Walk(7998, 7968),
             Repeat(7968, 64 + 1)}),
       7968},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.model);
    Prepare(Dark(c.model, c.model == 500 ? 200 : 8000));
    Command(morvane::CM_AUTOCALIBRATE);

    EXPECT_EQ(capture_->blacks, c.blacks);
    EXPECT_EQ(client_.Count(morvane::kBaselineCalibrated), 1u);
    ExpectRecordsRestored(c.found);
    // The calibration frame is the dark frame at the level found.
    ASSERT_TRUE(store_->ValidFrame(-2));
    const ZEVHeader* calibration = store_->GetInfo(-2);
    EXPECT_EQ(+calibration->Capture.CameraBlack[0], c.found);
    EXPECT_NEAR(+calibration->AC, 32.0, 0.5);
    // The last frame was calibrated: its darkest pixel is back at zero.
    EXPECT_NEAR(compute_->GetResults(true).Quant.Valley, 0.0, 0.5);

    EXPECT_EQ(during_.greyed, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(during_.run_stop, "S&top!");
    ExpectMenuUnlocked();
    EXPECT_TRUE(boxes_.shown().empty());
    TearDownRoad();
    bench_.reset();
    during_ = {};
  }
}

TEST_F(CalibrationTest, ALitCameraGivesTheBeamWarningAndTheCalibrationCompletes) {
  // The beam is not blocked: its peak stands far above the dark.
  sim::BenchSettings settings = Dark(500, 200);
  settings.bench.attenuation = 0.0;
  Prepare(settings);
  boxes_.Answer(IDOK);
  Command(morvane::CM_AUTOCALIBRATE);

  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].text, "Please block the beam.");
  EXPECT_EQ(boxes_.shown()[0].caption, "Calibration Warning");
  EXPECT_EQ(boxes_.shown()[0].flags & MB_ICONMASK, MB_ICONEXCLAMATION);
  EXPECT_EQ(client_.Count(morvane::kBaselineCalibrated), 1u);
  EXPECT_TRUE(store_->ValidFrame(-2));
  ASSERT_FALSE(capture_->blacks.empty());
  ExpectRecordsRestored(capture_->blacks.back());
}

// Every failure and every stop ends within a bounded number of captures with
// the records as they were, no calibration frame and the menu unlocked.
TEST_F(CalibrationTest, FailuresAndStopsEndTheSearchAndRestoreEverything) {
  const struct {
    const char* name;
    sim::BenchSettings bench;
    const char* text;  // of the failure; none for a stop
    int stop_at;       // the user's Start/Stop at this capture; 0: none
    std::size_t most_captures;
  } kCases[] = {
      // Lit at black level 0.
      {"gain too high", Lit(500, 200, 300.0), "The Camera Gain is set too high.", 0, 10},
      // Dark at black level 511.
      {"range exceeded", Dark(500, 800), "Camera Black Level range exceeded.", 0, 11},
      // The 700 series walk down towards 16383: lit all the way.
      {"700 lit to the end", Lit(712, 8000, 30000.0), "The Camera Gain is set too high.", 0, 15},
      // The 700 series walk up towards 512: dark all the way.
      {"700 range exceeded", Dark(712, 100), "Camera Black Level range exceeded.", 0, 16},
      // Start/Stop while halving, and during the margin walk.
      {"stop while halving", Dark(500, 200), nullptr, 3, 3},
      {"stop in the margin", Dark(500, 200), nullptr, 15, 15},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Prepare(c.bench);
    // A calibration frame from before: a failed calibration does not keep it.
    StartStop();
    ASSERT_TRUE(testing_kit::PumpUntil([&] { return Results() >= 1; }, 5000));
    StartStop();
    ASSERT_TRUE(store_->SetCalibrationFrame(config_->GetCurrentFrame()));
    Snapshot();
    const std::size_t boxes_before = boxes_.shown().size();
    if (c.text) boxes_.Answer(IDOK);
    if (c.stop_at > 0) {
      client_.on_message = [&](const testing_kit::RelayClient::Received& m) {
        if (m.message == morvane::kNewFrame && Results() == static_cast<std::size_t>(c.stop_at)) {
          PostMessage(client_.hwnd(), WM_COMMAND, morvane::CM_RUNSTOP, 0);
        }
      };
    }
    Command(morvane::CM_AUTOCALIBRATE);

    if (c.text) {
      ASSERT_EQ(boxes_.shown().size(), boxes_before + 1);
      EXPECT_EQ(boxes_.shown().back().text, c.text);
      EXPECT_EQ(boxes_.shown().back().caption, "Calibration Failed");
      EXPECT_EQ(boxes_.shown().back().flags & MB_ICONMASK, MB_ICONHAND);
    } else {
      EXPECT_TRUE(capture_->aborted());
    }
    EXPECT_LE(capture_->blacks.size(), c.most_captures);
    EXPECT_EQ(client_.Count(morvane::kBaselineCalibrated), 0u);
    EXPECT_FALSE(store_->ValidFrame(-2));
    ExpectRecordsRestored();
    ExpectMenuUnlocked();
    // The black levels stayed in the board's range.
    const int low = c.bench.board.model / 100 == 7 ? 512 : 0;
    const int high = c.bench.board.model / 100 == 7 ? 16383 : 511;
    for (const int black : capture_->blacks) {
      EXPECT_GE(black, low);
      EXPECT_LE(black, high);
    }

    // Start/Stop works as before once the sequence is over.
    StartStop();
    EXPECT_TRUE(capture_->IsRunning());
    StartStop();
    TearDownRoad();
    bench_.reset();
  }
}

}  // namespace
}  // namespace capture_test

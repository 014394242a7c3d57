// The manual real-time run on the simulated bench: its prompts, the
// calibration with the beam blocked, the loop at the focal point and its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "morvane/compute/compute.h"
#include "morvane/config/config.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/m2/manual/tests/manual_bench.h"
#include "morvane/records/messages.h"

namespace manual_test {
namespace {

void RealTimeSettings(M2Struct& m2) {
  m2.WaveLength = 1064.0;
  m2.StepsMM = 100;
  m2.FocalLength = 15000;
  m2.RealTime = true;
}

bool Seen(const Operator& user, const std::string& text) {
  return std::any_of(user.seen.begin(), user.seen.end(),
                     [&](const std::string& s) { return s.find(text) != std::string::npos; });
}

TEST_F(ManualBench, StartAgainEndsTheRealTimeRunAfterTheFrameInWork) {
  TestRealTime* mode = BuildManual<TestRealTime>(Beam(), RealTimeSettings);
  ASSERT_NE(mode, nullptr);
  ChangeCapture([](CaptureStruct& c) {
    c.Results = true;
    c.ResultsFrames = 4;
  });
  Operator user(bench_.get());
  user.at_box = [&](const ui::MessageBoxRequest& box) {
    EXPECT_EQ(box.caption, "Manual Real Time");
    if (box.text == "Please Block the Beam.") user.Block();
    if (box.text == "Please Unblock the Beam.") {
      user.Unblock();
      // The user presses Start again while the first pass runs.
      mode->collected = 0;
      PostMessage(client_.ClientHandle(), WM_COMMAND, morvane::CM_RUNSTOP, 0);
    }
    return IDOK;
  };
  mode->CmRunStop(morvane::CM_RUNSTOP);

  EXPECT_FALSE(mode->running());
  EXPECT_FALSE(config_->GetM2().RealTime);
  EXPECT_TRUE(store_->ValidFrame(-2)) << "the calibration frame";
  EXPECT_EQ(mode->collected, 4) << "one pass, four results averaged";
  EXPECT_GT(+compute_->GetM2Results().DivergenceRealTime.x, 0.0);
  EXPECT_FALSE(mode->IsRunning()) << "acquisition stopped";
  const std::vector<std::string> expected = {
      "Manual Real Time: Place your camera at Focal point.",
      "Manual Real Time: Adjust the brightness of the beam on the camera detector.",
      "Manual Real Time: Please Block the Beam.", "Manual Real Time: Please Unblock the Beam."};
  EXPECT_EQ(user.seen, expected);
}

// A registered outside client is offered each pass and holds the run until
// it lets the frame go.
TEST_F(ManualBench, TheOutsideClientIsOfferedEachRealTimePass) {
  TestRealTime* mode = BuildManual<TestRealTime>(Beam(), RealTimeSettings);
  ASSERT_NE(mode, nullptr);
  Operator user(bench_.get());
  user.at_box = [&](const ui::MessageBoxRequest& box) {
    if (box.text == "Please Block the Beam.") user.Block();
    if (box.text == "Please Unblock the Beam.") user.Unblock();
    return IDOK;
  };
  mode->outside_client = true;
  mode->answer = [&]() -> LRESULT {
    if (mode->offers.size() < 3) return 1;
    // The client lets go and the user presses Start again: the pass in work
    // is the last.
    if (mode->offers.size() == 3) PostMessage(client_.ClientHandle(), WM_COMMAND, morvane::CM_RUNSTOP, 0);
    return 0;
  };
  mode->CmRunStop(morvane::CM_RUNSTOP);
  EXPECT_FALSE(mode->running());
  ASSERT_GE(mode->offers.size(), 3u);
  EXPECT_EQ(std::count(mode->offers.begin(), mode->offers.end(), morvane::kOfferFrame),
            static_cast<long>(mode->offers.size()));
}

// The pass/fail tester's Stop is sent to the client while a frame is taken;
// the acquisition's own stop notices, routed back between frames, are not one.
TEST_F(ManualBench, APassFailStopEndsTheRealTimeRunButItsOwnStopNoticesDoNot) {
  TestRealTime* mode = BuildManual<TestRealTime>(Beam(), RealTimeSettings);
  ASSERT_NE(mode, nullptr);
  Operator user(bench_.get());
  user.at_box = [&](const ui::MessageBoxRequest& box) {
    if (box.text == "Please Block the Beam.") user.Block();
    if (box.text == "Please Unblock the Beam.") {
      user.Unblock();
      mode->collected = 0;
      mode->at_collect = [&] {
        if (mode->collected == 3) SendMessage(client_.ClientHandle(), WM_COMMAND, morvane::CM_RUNSTOPPED, 0);
        // Start/Stop ends a run that missed the tester's stop.
        if (mode->collected == 12) PostMessage(client_.ClientHandle(), WM_COMMAND, morvane::CM_RUNSTOP, 0);
      };
    }
    return IDOK;
  };
  mode->CmRunStop(morvane::CM_RUNSTOP);

  EXPECT_EQ(mode->collected, 3) << "the frame in work when the tester stopped was the last";
  EXPECT_FALSE(mode->running());
  EXPECT_FALSE(config_->GetM2().RealTime);
  EXPECT_FALSE(mode->IsRunning()) << "acquisition stopped";
}

TEST_F(ManualBench, CancelAtAPromptEndsTheRealTimeRunBeforeAnyCalibration) {
  TestRealTime* mode = BuildManual<TestRealTime>(Beam(), RealTimeSettings);
  ASSERT_NE(mode, nullptr);
  Operator user(bench_.get());
  user.at_box = [](const ui::MessageBoxRequest& box) {
    return box.text.starts_with("Adjust the brightness") ? IDCANCEL : IDOK;
  };
  const bool calibrated = store_->ValidFrame(-2);
  mode->CmRunStop(morvane::CM_RUNSTOP);

  EXPECT_FALSE(mode->running());
  EXPECT_FALSE(config_->GetM2().RealTime);
  EXPECT_EQ(store_->ValidFrame(-2), calibrated);
  EXPECT_FALSE(Seen(user, "Block the Beam"));
  EXPECT_EQ(mode->collected, 0);
  EXPECT_FALSE(mode->IsRunning());
}

}  // namespace
}  // namespace manual_test

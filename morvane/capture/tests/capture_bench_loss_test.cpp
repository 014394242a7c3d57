// The capture object against beam-sim in a second process: the bench killed
// under a running capture is reported and ends the run; once a bench is back,
// the frame grabber's look-out finds it (the status bar says so) and the next
// start captures.
#include <signal.h>

#include <memory>

#include <gtest/gtest.h>

#include "morvane/capture/tests/sim_fixture.h"
#include "morvane/driver/vxd_call.h"
#include "platform/win/kernel/clock.h"
#include "sim/bench_settings.h"
#include "testing/morvane/morvane_fakes.h"
#include "testing/running_program.h"

namespace capture_test {
namespace {

class BenchLossTest : public SimTest {
 protected:
  static std::unique_ptr<testing_kit::RunningProgram> StartBench() {
    auto bench = std::make_unique<testing_kit::RunningProgram>(std::vector<std::string>{BEAM_SIM_PROGRAM});
    EXPECT_EQ(bench->ReadLine().rfind("beam-sim: frame grabber at ", 0), 0u);
    return bench;
  }

  // The shipped bench's board and its whole camera window.
  void BuildOnBeamSim() {
    const sim::BenchSettings bench;
    Build(Rig{.model = bench.board.model, .pixel_bits = 8, .width = 632, .height = 480, .lens = false, .demo = false});
    ASSERT_EQ(config_->GetFrameGrabberModel(), bench.board.model);
    CaptureStruct capture = config_->GetCapture();
    capture.CaptureLoc = POINT{112, 32};
    capture.CaptureSize = POINT{632, 480};
    capture.CaptureResolution = 0;
    capture.CameraBlack[0] = bench.camera.black_zero;
    config_->Capture = capture;
    morvane::VxDCallServices* vxd = config_->GetVxD();
    ASSERT_NE(vxd, nullptr);
    ASSERT_TRUE(vxd->SetPublicCamera(config_->GetCamera()));
    ASSERT_TRUE(vxd->SetPublicCapture(capture));
    MakeCapture(vxd);
  }

  // Captures a frame from a bench of its own and stops; then kills the bench
  // and waits, without taking a message, until the driver access knows: its
  // notice stays queued.
  void CaptureThenKillBenchLeavingTheNoticeQueued() {
    auto bench = StartBench();
    BuildOnBeamSim();
    StartStop();
    ASSERT_TRUE(testing_kit::PumpUntil([&] { return Results() >= 1; }, 10000));
    StartStop();
    ASSERT_FALSE(capture_->IsRunning());
    bench->Signal(SIGKILL);
    bench->Wait();
    auto* vxd = dynamic_cast<TVxDCall*>(config_->GetVxD());
    ASSERT_NE(vxd, nullptr);
    const DWORD deadline = GetTickCount() + 10000;
    while (!vxd->GetCaller()->DeviceGone() && static_cast<int>(deadline - GetTickCount()) > 0) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    ASSERT_TRUE(vxd->GetCaller()->DeviceGone());
  }

  // The user's Start, its messages left queued behind the loss notice.
  void StartWithoutPumping() { capture_->CmRunStop(morvane::CM_RUNSTOP); }

  // Another process's camera runs at its own pace: real time here.
  winlayer::RealClock real_clock_;
  winlayer::ScopedClock real_time_{real_clock_};
};

TEST_F(BenchLossTest, KilledBenchIsReportedAndStopsTheRunAndTheNextStartCapturesFromTheNewBench) {
  auto bench = StartBench();
  BuildOnBeamSim();
  EXPECT_TRUE(boxes_.shown().empty());
  StartStop();
  ASSERT_TRUE(capture_->IsRunning());
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return Results() >= 2; }, 10000));

  boxes_.Answer(IDOK);
  bench->Signal(SIGKILL);
  bench->Wait();
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return !capture_->IsRunning(); }, 10000));
  EXPECT_FALSE(config_->GetRunning());
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].caption, "No Device Driver");
  EXPECT_EQ(boxes_.shown()[0].text, "Zentra device driver not found.  Zentra set to Off-Line mode.");
  EXPECT_EQ(boxes_.shown()[0].flags, static_cast<UINT>(MB_ICONEXCLAMATION | MB_TOPMOST));
  // The box closed, the status bar still says the capture is off-line.
  ASSERT_FALSE(status_bar_.off_line.empty());
  EXPECT_TRUE(status_bar_.off_line.back());

  // While no bench is there the look-out finds nothing, silently, and a
  // start says so again, captures nothing and leaves no run on.
  const std::size_t told = status_bar_.off_line.size();
  capture_->RetryFrameGrabber();
  EXPECT_EQ(status_bar_.off_line.size(), told);
  boxes_.Answer(IDOK);
  StartStop();
  EXPECT_EQ(boxes_.shown().size(), 2u);
  ASSERT_FALSE(capture_->IsRunning());
  EXPECT_FALSE(config_->GetRunning());
  EXPECT_TRUE(status_bar_.off_line.back());

  // The bench back: the look-out opens the board again before any start.
  bench = StartBench();
  capture_->RetryFrameGrabber();
  EXPECT_FALSE(status_bar_.off_line.back()) << "on-line as soon as the frame grabber answers";
  const std::size_t before = Results();
  StartStop();
  ASSERT_TRUE(capture_->IsRunning());
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return Results() >= before + 3; }, 10000));
  StartStop();
  EXPECT_FALSE(capture_->IsRunning());
  EXPECT_EQ(boxes_.shown().size(), 2u);
  EXPECT_FALSE(status_bar_.off_line.back()) << "on-line again with the new bench";
}

// Live video pressed while the bench is gone: the box says so again, and
// live video ends at once (its button up, no run on). Once the look-out finds
// the bench back, one press of live video captures, and that start takes the
// word of the return off the status bar.
TEST_F(BenchLossTest, ALiveVideoStartThatMeetsTheLossEndsAndOnePressStartsItOnceTheBenchIsBack) {
  ASSERT_NO_FATAL_FAILURE(CaptureThenKillBenchLeavingTheNoticeQueued());
  testing_kit::FakeM2Toolbar toolbar;
  config_->SetM2Toolbar(&toolbar);
  const std::unique_ptr<TConfig, void (*)(TConfig*)> unset(config_.get(), [](TConfig* c) { c->SetM2Toolbar(nullptr); });
  boxes_.Answer(IDOK);
  testing_kit::PumpWaiting();  // the notice
  ASSERT_EQ(boxes_.shown().size(), 1u);
  const int ended_by_notice = toolbar.live_video_ends;

  // The bar's press reaches the capture object as a start notice of its own.
  const auto press_live_video = [&] {
    capture_->CmRunStarted(morvane::CM_RUNSTARTED);
    testing_kit::PumpWaiting();
  };
  boxes_.Answer(IDOK);
  press_live_video();
  ASSERT_EQ(boxes_.shown().size(), 2u) << "every start that finds no device says so";
  EXPECT_EQ(boxes_.shown()[1].caption, "No Device Driver");
  EXPECT_EQ(toolbar.live_video_ends, ended_by_notice + 1) << "the button goes up";
  EXPECT_FALSE(capture_->IsRunning());
  EXPECT_FALSE(config_->GetRunning()) << "S&tart! is not greyed by a run that never began";

  auto bench = StartBench();
  capture_->RetryFrameGrabber();  // the look-out
  ASSERT_FALSE(status_bar_.off_line.empty());
  EXPECT_FALSE(status_bar_.off_line.back());
  const std::size_t said = status_bar_.off_line.size();
  const std::size_t before = Results();
  press_live_video();
  ASSERT_TRUE(capture_->IsRunning());
  EXPECT_TRUE(config_->GetRunning());
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return Results() >= before + 2; }, 10000));
  EXPECT_EQ(status_bar_.off_line.size(), said + 1) << "the start tells the status bar it reached the device";
  EXPECT_FALSE(status_bar_.off_line.back());
  StartStop();
  EXPECT_EQ(boxes_.shown().size(), 2u);
}

// A start that meets the loss before its notice is taken tells of it; the
// notice then only ends the run: one loss, one box.
TEST_F(BenchLossTest, ALossMetByAStartBeforeItsNoticeIsToldOnce) {
  ASSERT_NO_FATAL_FAILURE(CaptureThenKillBenchLeavingTheNoticeQueued());

  boxes_.Answer(IDOK);
  StartWithoutPumping();
  ASSERT_EQ(boxes_.shown().size(), 1u);
  EXPECT_EQ(boxes_.shown()[0].caption, "No Device Driver");
  testing_kit::PumpWaiting();
  EXPECT_EQ(boxes_.shown().size(), 1u);
  EXPECT_FALSE(capture_->IsRunning());
  EXPECT_FALSE(config_->GetRunning());
}

// A notice of the old device that comes after a start opened the new one
// neither tells of a loss nor stops the run on the new board.
TEST_F(BenchLossTest, ANoticeFromBeforeTheDeviceWasOpenedAgainIsStale) {
  ASSERT_NO_FATAL_FAILURE(CaptureThenKillBenchLeavingTheNoticeQueued());

  auto bench = StartBench();
  StartWithoutPumping();
  ASSERT_TRUE(capture_->IsRunning());
  testing_kit::PumpWaiting();
  EXPECT_TRUE(capture_->IsRunning());
  const std::size_t before = Results();
  ASSERT_TRUE(testing_kit::PumpUntil([&] { return Results() >= before + 2; }, 10000));
  StartStop();
  EXPECT_TRUE(boxes_.shown().empty());
}

}  // namespace
}  // namespace capture_test

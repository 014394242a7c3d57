// The host on beam-sim in a process of its own, killed under a running
// capture and started again: the loss is told and stops the capture, a Start
// while the bench is away says so again, and a Start once it is back opens
// the new bench's board and captures. A wait for a frame on a board that
// goes away ends with EAbortRun.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "components/capture/exceptions/capture_exceptions.h"
#include "components/capture/driver/capture_strings.h"
#include "components/capture/host/host_form.h"
#include "components/display/frame/vcl_header.h"
#include "platform/vcl/application.h"
#include "platform/win/string_resource.h"
#include "testing/message_pump.h"
#include "testing/running_program.h"
#include "testing/scripted_message_boxes.h"

namespace {

using components::capture_host::TCaptureHostForm;

class HostBenchLoss : public ::testing::Test {
 protected:
  HostBenchLoss() {
    ::setenv("WIN_LAYER_PROGRAM_DIR", HOST_PROGRAM_DIR, 1);
    winlayer::RegisterStringTable(nullptr, components::capture::kCaptureStrings);
  }
  ~HostBenchLoss() override { ::unsetenv("WIN_LAYER_PROGRAM_DIR"); }

  static std::unique_ptr<testing_kit::RunningProgram> StartBench() {
    auto bench = std::make_unique<testing_kit::RunningProgram>(std::vector<std::string>{BEAM_SIM_PROGRAM});
    EXPECT_EQ(bench->ReadLine().rfind("beam-sim: frame grabber at ", 0), 0u);
    return bench;
  }

  // The application's loop as the host runs it (messages, then the idle
  // handler that processes captures), for at most 20 s: the other
  // process's camera runs on the real clock.
  static bool Run(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      testing_kit::PumpUntil(done, 10);
      bool idle_done = true;
      if (vcl::Application->OnIdle) vcl::Application->OnIdle(nullptr, idle_done);
    }
    return true;
  }

  // The reference a baseline leaves: the host then starts without one.
  static void MarkBaseline(TCaptureHostForm& form, bool taken) {
    auto& flags = form.Capture->GetFrame(-3)->GetHeader()->Flags;
    flags = taken ? flags | components::display::kFlagComplete : flags & ~components::display::kFlagComplete;
  }

  vcl::TApplication app_;
};

TEST_F(HostBenchLoss, AKilledBenchIsToldAndStopsTheCaptureAndAStartOpensTheBenchOnceItIsBack) {
  auto bench = StartBench();
  TCaptureHostForm& form = *new TCaptureHostForm(&app_, std::string(HOST_PROGRAM_DIR) + "/bench-camera.cam");
  ASSERT_FALSE(form.Capture->GetOffline()) << form.Capture->GetOfflineReason();
  MarkBaseline(form, true);
  testing_kit::ScriptedMessageBoxes boxes;

  form.StartButton->Click();
  ASSERT_TRUE(form.Live());
  ASSERT_TRUE(Run([&] { return form.FramesShown() >= 2; }));

  boxes.Answer(IDOK);
  bench->Signal(SIGKILL);
  bench->Wait();
  ASSERT_TRUE(Run([&] { return !form.Live(); }));
  const std::string told = "No frame grabber: " + components::capture::LoadText(10010);
  // The box says what to do about it as well.
  const std::string box =
      told + "\n\nThe frame grabber (the bench) must be started again; then press Start to capture.";
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, box);
  EXPECT_EQ(form.StatusLabel->Text(), told);
  EXPECT_FALSE(form.Capture->Running);
  EXPECT_FALSE(form.Capture->GetVSync());
  EXPECT_FALSE(form.StopButton->Enabled());
  EXPECT_TRUE(form.StartButton->Enabled());
  EXPECT_FALSE(form.BaselineButton->Enabled());
  const int shown = form.FramesShown();

  // While the bench is away a Start says so again; without a reference the
  // baseline it begins with ends at once instead of waiting for frames.
  for (const bool baseline : {true, false}) {
    SCOPED_TRACE(baseline ? "with a baseline" : "without one");
    MarkBaseline(form, baseline);
    boxes.Answer(IDOK);
    form.StartButton->Click();
    EXPECT_FALSE(form.Live());
    EXPECT_FALSE(form.Capture->Running);
    EXPECT_EQ(form.StatusLabel->Text(), told);
    EXPECT_TRUE(form.StartButton->Enabled());
  }
  ASSERT_EQ(boxes.shown().size(), 3u);  // once for each Start
  EXPECT_EQ(boxes.shown()[2].text, box);
  EXPECT_EQ(form.FramesShown(), shown);

  // Back: the status says what holds from the Start on, never the loss.
  MarkBaseline(form, true);
  bench = StartBench();
  form.StartButton->Click();
  ASSERT_TRUE(form.Live()) << form.StatusLabel->Text();
  EXPECT_FALSE(form.Capture->GetOffline());
  EXPECT_EQ(form.StatusLabel->Text(), "Capturing");
  bool told_again = false;
  ASSERT_TRUE(Run([&] {
    told_again = told_again || form.StatusLabel->Text().rfind("No frame grabber", 0) == 0;
    return form.FramesShown() >= shown + 2;
  }));
  EXPECT_FALSE(told_again);
  EXPECT_EQ(form.StatusLabel->Text().rfind("Capturing: frame ", 0), 0u) << form.StatusLabel->Text();
  EXPECT_GT(form.HostFrame()->GetHeader()->Results.BeamWidthX.Value, 0);
  form.StopButton->Click();
  EXPECT_EQ(boxes.shown().size(), 3u);
  app_.DestroyComponents();
}

TEST_F(HostBenchLoss, AWaitForAFrameOfABoardThatGoesAwayEndsWithAbort) {
  auto bench = StartBench();
  TCaptureHostForm& form = *new TCaptureHostForm(&app_, std::string(HOST_PROGRAM_DIR) + "/bench-camera.cam");
  ASSERT_FALSE(form.Capture->GetOffline());
  components::capture::TCapture& capture = *form.Capture;
  // A frame of many captures, so that the loss comes first.
  components::capture::CaptureStruct settings = capture.Capture;
  settings.Average = true;
  settings.AverageFrames = 200;
  capture.SetCapture(settings);
  capture.CurrentFrame = capture.GetNextFrameNumber();
  capture.RunStop(true);
  testing_kit::ScriptedMessageBoxes boxes;  // the host tells the loss
  boxes.Answer(IDOK);
  bench->Signal(SIGKILL);
  bench->Wait();
  EXPECT_THROW(capture.WaitCapture(), components::capture::EAbortRun);
  EXPECT_EQ(capture.RunControl, 0);
  EXPECT_FALSE(capture.Running);
  EXPECT_TRUE(capture.GetOffline());
  EXPECT_EQ(boxes.shown().size(), 1u);
  app_.DestroyComponents();
}

}  // namespace

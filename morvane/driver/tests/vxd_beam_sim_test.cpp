// The driver access against beam-sim, a second process reached through the
// layer's sockets; killed in the middle of a run, it leaves requests failing
// cleanly and nothing waiting.
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/driver/tests/driver_fixture.h"
#include "morvane/records/messages.h"
#include "platform/win/kernel/wait.h"
#include "sim/bench_settings.h"
#include "testing/running_program.h"

namespace {

using driver_test::DriverTest;
using driver_test::NotifyWindow;

// Real time: the camera of another process runs at its own pace.
TEST_F(DriverTest, BeamSimServesARunAndItsDeathFailsEveryRequestWithoutAHang) {
  testing_kit::RunningProgram beam_sim({BEAM_SIM_PROGRAM});
  ASSERT_EQ(beam_sim.ReadLine().rfind("beam-sim: frame grabber at ", 0), 0u);
  auto config = MakeConfig();
  auto vxd = std::make_unique<TVxDCall>(config.get(), window_.hwnd());
  ASSERT_TRUE(vxd->GetAPI());
  EXPECT_TRUE(boxes_.shown().empty());
  EXPECT_EQ(+config->GetMisc().FrameGrabberModel, 300);  // the shipped settings

  unsigned char* buffers[3] = {};
  tagCaptureInfo* infos[3] = {};
  unsigned char* bitmap = nullptr;
  ASSERT_TRUE(vxd->GetBuffers(buffers, infos, &bitmap));  // memory passed across
  ASSERT_TRUE(vxd->SetShutDown(0));
  CameraStruct camera = driver_test::TwelveBitCamera();
  camera.PixelBits = 8;
  ASSERT_TRUE(vxd->SetPublicCamera(camera));
  ASSERT_TRUE(vxd->SetPublicSpecial(config->GetCameraSpecial()));
  CaptureStruct capture = driver_test::WholeWindow();
  capture.CameraBlack[0] = sim::CameraSettings{}.black_zero + 6;  // a few counts of dark level
  ASSERT_TRUE(vxd->SetPublicCapture(capture));
  ASSERT_TRUE(vxd->SetRunStop(true, false, 7));
  ULONG result = 0;
  ASSERT_TRUE(vxd->IncrCaptureOk(1, &result));
  ASSERT_TRUE(testing_kit::PumpUntil([] { return NotifyWindow::Has(morvane::kBufferFilled); }, 10000));
  EXPECT_EQ(NotifyWindow::Log().back().lParam, 1);
  EXPECT_EQ(infos[0]->CaptureSize[0], 632);
  EXPECT_EQ(infos[0]->CaptureLoc[1], 32);  // the board's row of the whole window
  // Board 300 fills bytes; its first row lies in the dark: 6 black steps of
  // 0.5 counts above the camera's zero, with the shipped read noise of 1 count.
  double dark = 0;
  for (int x = 0; x < 632; ++x) dark += buffers[0][x];
  EXPECT_NEAR(dark / 632, 3.0, 0.3);
  ASSERT_TRUE(vxd->IncrCaptureOk(2, &result));

  // Killed mid-run: every request fails, the notification thread ends, and
  // the object goes away; a hang would meet the test's time-out.
  beam_sim.Signal(SIGKILL);
  beam_sim.Wait();
  EXPECT_FALSE(vxd->IncrCaptureOk(3, &result));
  EXPECT_FALSE(vxd->GetTicks(&result));
  EXPECT_FALSE(vxd->SetRunStop(false, false, 0));
  EXPECT_EQ(vxd->GetCaller()->WDMThread->WaitForExit(5000), WAIT_OBJECT_0);
  vxd.reset();
}

// A bench lost under a run is told to the window once; the next run start
// opens the board again (identified, loaded, the last records sent) and the
// configuration gets the new board's buffers.
TEST_F(DriverTest, ALostBenchIsToldOnceAndTheNextStartOpensTheNewOne) {
  auto beam_sim = std::make_unique<testing_kit::RunningProgram>(std::vector<std::string>{BEAM_SIM_PROGRAM});
  ASSERT_EQ(beam_sim->ReadLine().rfind("beam-sim: frame grabber at ", 0), 0u);
  auto config = MakeConfig();
  auto vxd = std::make_unique<TVxDCall>(config.get(), window_.hwnd());
  ASSERT_TRUE(vxd->GetAPI());
  unsigned char* buffers[3] = {};
  tagCaptureInfo* infos[3] = {};
  unsigned char* bitmap = nullptr;
  ASSERT_TRUE(vxd->GetBuffers(buffers, infos, &bitmap));
  ASSERT_TRUE(vxd->SetShutDown(0));
  CameraStruct camera = driver_test::TwelveBitCamera();
  camera.PixelBits = 8;
  ASSERT_TRUE(vxd->SetPublicCamera(camera));
  ASSERT_TRUE(vxd->SetPublicSpecial(config->GetCameraSpecial()));
  ASSERT_TRUE(vxd->SetPublicCapture(driver_test::WholeWindow()));
  ASSERT_TRUE(vxd->SetRunStop(true, false, 0));

  beam_sim->Signal(SIGKILL);
  beam_sim->Wait();
  ASSERT_TRUE(testing_kit::PumpUntil([] { return NotifyWindow::Has(morvane::kDeviceLost); }, 5000));
  testing_kit::PumpWaiting();
  EXPECT_FALSE(NotifyWindow::Has(morvane::kDeviceLost, 2));
  EXPECT_TRUE(vxd->GetCaller()->DeviceGone());

  // No bench: a start says so and fails; other requests just fail.
  boxes_.Answer(IDOK);
  EXPECT_FALSE(vxd->SetRunStop(true, false, 0));
  ExpectBoxes({{"No Device Driver", "Zentra device driver not found.  Zentra set to Off-Line mode.",
                MB_ICONEXCLAMATION | MB_TOPMOST}});
  ULONG result = 0;
  EXPECT_FALSE(vxd->IncrCaptureOk(1, &result));

  beam_sim = std::make_unique<testing_kit::RunningProgram>(std::vector<std::string>{BEAM_SIM_PROGRAM});
  ASSERT_EQ(beam_sim->ReadLine().rfind("beam-sim: frame grabber at ", 0), 0u);
  NotifyWindow::Log().clear();
  ASSERT_TRUE(vxd->SetRunStop(true, false, 0));
  EXPECT_FALSE(vxd->GetCaller()->DeviceGone());
  ASSERT_TRUE(vxd->IncrCaptureOk(1, &result));
  ASSERT_TRUE(testing_kit::PumpUntil([] { return NotifyWindow::Has(morvane::kBufferFilled); }, 10000));
  // The capture window sent before the loss holds on the new board.
  ASSERT_NE(config->GetCaptureHeader(0), nullptr);
  EXPECT_EQ(config->GetCaptureHeader(0)->CaptureSize[0], 632);
  EXPECT_NE(config->GetCaptureBuffer(0), nullptr);
  EXPECT_EQ(boxes_.shown().size(), 1u);
  vxd.reset();
}

}  // namespace

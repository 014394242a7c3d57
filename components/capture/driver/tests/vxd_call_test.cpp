// The command layer on the simulated bench: selecting and preparing a board,
// its refusals and their messages, the settings packets, the board's other
// operations, and a bench that dies.
#include "components/capture/driver/vxd_call.h"

#include <signal.h>

#include <array>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "components/capture/driver/tests/driver_fixture.h"
#include "platform/win/version_info.h"
#include "testing/running_program.h"

namespace {

namespace cap = components::capture;
using capture_test::DriverTest;

std::string Text(unsigned id) { return cap::LoadText(id); }

TEST_F(DriverTest, ASecondGenerationBoardIsIdentifiedPreparedAndDeliversIntoTheBufferItWasGiven) {
  testing_kit::VirtualTime time(5000);
  sim::BenchSettings s = Boards(cap::bmGen2Bits12, 42);
  s.board.version = 3;
  s.board.gain1 = 11;
  s.board.gain4 = 383;
  s.board.black = 8192;
  s.board.option_digital_camera = true;
  StartBench(s);
  cap::TVxDCall vxd(owner_, false);
  vxd.SetSelectFrameGrabber(1);
  ASSERT_TRUE(vxd.API);
  EXPECT_EQ(vxd.LastMessage, "");
  EXPECT_EQ(vxd.DriverVersion, 0x0407);
  EXPECT_EQ(vxd.FrameGrabberModel, cap::bmGen2Bits12);
  EXPECT_EQ(vxd.FrameGrabberVersion, 3);
  EXPECT_EQ(vxd.FrameGrabberSerialNumber, 42);
  EXPECT_EQ(vxd.CameraGain1, 11);
  EXPECT_EQ(vxd.CameraGain4, 383);
  EXPECT_EQ(vxd.CameraBlack, 8192);
  EXPECT_FALSE(vxd.Option4Camera);
  EXPECT_TRUE(vxd.OptionDigitalCamera);
  EXPECT_EQ(vxd.CameraGain, (std::array<int, 8>{0, 48, 96, 144, 192, 240, 288, 336}));
  EXPECT_FALSE(vxd.GetOffline());
  const sim::FrameGrabber::State board = bench_->frame_grabber().state();
  EXPECT_TRUE(board.fpga_loaded);
  EXPECT_FALSE(board.shut_down);
  EXPECT_EQ(board.window, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window())));
  // The defaults went out with capture method 1; the gain of input 0 at factor 1 is G[2].
  EXPECT_EQ(+vxd.Capture.CaptureMethod, 1);
  EXPECT_EQ(+vxd.Capture.CameraGain[0], 96);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_NE(vxd.GetVxDCapture(n), nullptr) << n;
    EXPECT_NE(vxd.GetVxDHeader(n), nullptr) << n;
  }
  EXPECT_EQ(vxd.GetVxDCapture(0), nullptr);
  EXPECT_EQ(vxd.GetVxDHeader(4), nullptr);

  vxd.RunOption = false;
  vxd.RunFrameCount = 7;
  vxd.SetCaptureOk(2);
  vxd.SetRunStop(true);
  const testing_kit::RecordedMessage filled = testing_kit::Posted(window(), 0x3402, 0x3402, 2);
  ASSERT_TRUE(testing_kit::PumpUntil(
      [&] {
        const auto records = recorder_.For(window());
        return std::find(records.begin(), records.end(), filled) != records.end();
      },
      1000));
  EXPECT_EQ(+vxd.GetVxDHeader(2)->CaptureSize[0], 632);
  vxd.SetRunStop(false);
  EXPECT_FALSE(bench_->frame_grabber().state().running);
}

TEST_F(DriverTest, OnlyDriverVersion407IsAccepted) {
  sim::BenchSettings s = Boards(cap::bmGen1Bits8, 42);
  s.board.driver_version = 0x040A;
  StartBench(s);
  cap::TVxDCall vxd(owner_, false);
  vxd.SetSelectFrameGrabber(1);
  EXPECT_FALSE(vxd.API);
  EXPECT_EQ(vxd.FrameGrabberModel, 0);
  EXPECT_EQ(vxd.LastMessage, "Frame grabber driver version 4.10 found; version 4.07 is needed.");
  EXPECT_FALSE(bench_->frame_grabber().state().fpga_loaded);
}

TEST_F(DriverTest, ABoardWithoutAModelIsOffLineWithTheMessageOfItsFirstStatusBit) {
  const struct {
    int status;
    unsigned message;
  } kCases[] = {{0, 10011}, {1, 10011}, {2, 10012}, {4, 10013}, {4 | 8, 10013}, {8, 10014}, {0x10, 10011}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.status);
    sim::BenchSettings s = Boards(0, 42);
    s.board.status = c.status;
    StartBench(s);
    cap::TVxDCall vxd(owner_, false);
    vxd.SetSelectFrameGrabber(1);
    EXPECT_TRUE(vxd.API);  // the board stays open
    EXPECT_TRUE(vxd.GetOffline());
    EXPECT_EQ(vxd.LastMessage, Text(c.message));
    // Settings are still sent to it, other operations wait for a model.
    cap::CaptureStruct capture = cap::DefaultCapture();
    vxd.SetCapture(capture);
    EXPECT_EQ(vxd.Capture.CaptureSize, capture.CaptureSize);
    vxd.SetRunStop(true);
    EXPECT_FALSE(bench_->frame_grabber().state().running);
    bench_.reset();
  }
}

TEST_F(DriverTest, AnFpgaFileWithoutDataIsNamedAndTheBoardGivenUpUnlessTold) {
  StartBench(Boards(cap::bmGen1Bits10, 42));
  std::ofstream(folder_ / "lca1b.exo", std::ios::trunc) << "S00600004844521B\nS9030000FC\n";
  {
    cap::TVxDCall vxd(owner_, false);
    vxd.SetSelectFrameGrabber(1);
    EXPECT_FALSE(vxd.API);
    EXPECT_EQ(vxd.FrameGrabberModel, 0);
    EXPECT_EQ(vxd.LastMessage, Text(10016));
  }
  cap::TVxDCall vxd(owner_, true);
  vxd.SetSelectFrameGrabber(1);
  EXPECT_TRUE(vxd.API);
  EXPECT_EQ(vxd.FrameGrabberModel, cap::bmGen1Bits10);
  EXPECT_EQ(vxd.LastMessage, Text(10016));  // kept after the later steps succeeded
  EXPECT_FALSE(vxd.LoadLCA());
  EXPECT_EQ(vxd.LastMessage, "No FPGA configuration in '" + (folder_ / "lca1b.exo").string() + "'.");
  EXPECT_FALSE(bench_->frame_grabber().state().fpga_loaded);

  // The board already open is not selected again: nothing is sent, so the
  // FPGA file (now good) is not read either.
  std::filesystem::copy_file(std::filesystem::path(SIM_FPGA_FOLDER) / "lca1b.exo", folder_ / "lca1b.exo",
                             std::filesystem::copy_options::overwrite_existing);
  vxd.SetSelectFrameGrabber(1);
  EXPECT_FALSE(bench_->frame_grabber().state().fpga_loaded);
}

// The capture library's own rule for the shared reader: lines of other
// kinds are skipped. The file is read only up to its bound.
TEST_F(DriverTest, TheFpgaFileReaderSkipsOtherLinesAndRefusesWhatItCannotRead) {
  cap::TVxDCall vxd(owner_, false);
  const struct {
    const char* name;
    std::string text;  // empty: no such file
    int count;
  } kCases[] = {
      {"missing.exo", "", 0},
      {"mixed.exo", "S00600004844521B\nnot a record\nS1060100A1B2C3FF\r\nS2080000000102030400\nS9030000FC\n", 3},
      {"large.exo", "S1060100A1B2C3FF\n" + std::string(grabber_wire::kMaxSRecordFile, '\n'), 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    if (!c.text.empty()) std::ofstream(folder_ / c.name, std::ios::binary) << c.text;
    std::array<std::uint8_t, grabber_wire::kLcaBufferSize> buffer{};
    EXPECT_EQ(vxd.ReadSRecord(folder_ / c.name, buffer), c.count);
    if (c.count == 3) {
      EXPECT_EQ(buffer[2], 0xC3);
    }
  }
}

TEST_F(DriverTest, SettingsCarryTheComputedGainAndTheBoardsOtherOperations) {
  StartBench(Boards(cap::bmGen2, 42));
  cap::TVxDCall vxd(owner_, false);
  vxd.SetSelectFrameGrabber(1);
  ASSERT_TRUE(vxd.API);
  cap::CaptureStruct capture = cap::DefaultCapture();
  capture.CameraInput = 3;
  capture.CameraInputList[3] = 1;
  capture.CameraGainEffect[3] = 1.05;
  vxd.SetCapture(capture);
  EXPECT_EQ(+capture.CameraGain[3], 96 + 24);  // G[2] + 0.5 (G[3] - G[2]), into the caller's record
  EXPECT_EQ(+vxd.Capture.CameraGain[3], 120);
  capture.CameraInput = 7;  // no such input: no gain entry is written
  vxd.SetCapture(capture);
  EXPECT_EQ(+vxd.Capture.CameraInput, 7);

  for (int i = 0; i < 4; ++i) EXPECT_EQ(vxd.GetCameraGain(i), 48 * i);
  EXPECT_EQ(vxd.GetCameraGain(4), -1);
  EXPECT_EQ(vxd.GetCameraGain(-1), -1);

  vxd.SetTTL(true);
  EXPECT_TRUE(bench_->frame_grabber().state().ttl_level);
  vxd.WriteFlashByte(0x1FE, 0xA5);
  EXPECT_EQ(vxd.ReadFlashByte(0xFE), 0xA5);
  EXPECT_EQ(vxd.ReadFlashByte(0x01), 0);
  EXPECT_TRUE(vxd.SetShutDown(1));
  EXPECT_TRUE(bench_->frame_grabber().state().shut_down);
}

TEST_F(DriverTest, WithoutABoardNothingIsSentAndTheFailureValuesCome) {
  cap::TVxDCall vxd(owner_, false);
  vxd.SetSelectFrameGrabber(1);
  EXPECT_FALSE(vxd.API);
  EXPECT_EQ(vxd.LastMessage, Text(10010));
  EXPECT_EQ(vxd.FrameGrabberSerialNumber, 0xFFFF);
  cap::CaptureStruct capture = cap::DefaultCapture();
  capture.CameraGainEffect[0] = 3.0;
  vxd.SetCapture(capture);
  EXPECT_EQ(+capture.CameraGain[0], 32);  // untouched
  EXPECT_EQ(+vxd.Capture.CaptureSize.x, 0);
  EXPECT_EQ(vxd.ReadFlashByte(1), 0);
  EXPECT_EQ(vxd.GetTicks(), 0u);
  EXPECT_FALSE(vxd.SetShutDown(0));
}

TEST_F(DriverTest, InDesignNoDriverCallerIsMade) {
  vcl::TComponent form(nullptr);
  form.SetDesigning(true);
  cap::TVxDCall vxd(&form, false);
  EXPECT_FALSE(vxd.VxDCaller);
  vxd.SetSelectFrameGrabber(1);
  EXPECT_FALSE(vxd.API);
}

// beam-sim in another process, killed while a board is open: every request
// ends (reported as done, its output left zeroed), selecting again fails
// cleanly and nothing hangs (a hang would meet the test's time-out).
TEST_F(DriverTest, AKilledBenchEndsEveryRequestAndHangsNothing) {
  std::ofstream(folder_ / "two-boards.ini") << "[Board]\nModel=714\nSerialNumber=42\nBoards=2\n";
  for (const bool win95 : {false, true}) {
    SCOPED_TRACE(win95 ? "95" : "XP");
    winlayer::ScopedWindowsVersion version(win95 ? winlayer::WindowsVersion{VER_PLATFORM_WIN32_WINDOWS, 4, 0}
                                                 : winlayer::WindowsVersion{});
    testing_kit::RunningProgram beam_sim({BEAM_SIM_PROGRAM, "--settings", (folder_ / "two-boards.ini").string()});
    ASSERT_EQ(beam_sim.ReadLine().rfind("beam-sim: frame grabber at ", 0), 0u);
    auto vxd = std::make_unique<cap::TVxDCall>(owner_, false);
    vxd->SetSelectFrameGrabber(win95 ? 1 : 2);
    ASSERT_TRUE(vxd->API);
    EXPECT_EQ(vxd->FrameGrabberSerialNumber, win95 ? 42 : 43);
    EXPECT_NE(vxd->GetTicks(), 0u);

    beam_sim.Signal(SIGKILL);
    beam_sim.Wait();
    EXPECT_EQ(vxd->GetTicks(), 0u);
    // The flash byte: the zeroed output where a failed request counts as
    // done, the failure value where it does not (Windows 95).
    EXPECT_EQ(vxd->ReadFlashByte(3), win95 ? 0x80 : 0);
    vxd->SetRunStop(true);
    vxd->SetCaptureOk(1);
    cap::CaptureStruct capture = cap::DefaultCapture();
    vxd->SetCapture(capture);
    if (!win95) {
      vxd->SetSelectFrameGrabber(1);  // listed at the start, gone now
      EXPECT_FALSE(vxd->API);
      EXPECT_EQ(vxd->LastMessage, Text(10010));
      EXPECT_FALSE(vxd->VxDCaller->WDMThread);
    }
    vxd.reset();
  }
}

}  // namespace

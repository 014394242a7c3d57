// The world of a driver-access test: a program folder of its own holding a
// configuration file and the simulator's FPGA files, the layer's
// "setupapi.dll" within reach, the board names in the program's string table,
// scripted message boxes, a configuration object with fakes around it, and a
// window standing for the MDI client that records the driver's messages it
// receives, with the thread that received each. The simulated bench is
// started by the test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/config/config.h"
#include "morvane/driver/board_names.h"
#include "morvane/driver/vxd_call.h"
#include "platform/grabber_wire/grabber_numbers.h"
#include "platform/win/message.h"
#include "platform/win/string_resource.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/window.h"
#include "platform/win/window_class.h"
#include "sim/bench.h"
#include "testing/message_pump.h"
#include "testing/morvane/morvane_fakes.h"
#include "testing/scripted_message_boxes.h"
#include "testing/temp_dir.h"

namespace driver_test {

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD thread;
};

// A window of the test's thread that keeps the driver's messages it receives.
class NotifyWindow {
 public:
  NotifyWindow() {
    static const bool registered = [] {
      WNDCLASS window_class{};
      window_class.lpfnWndProc = &NotifyWindow::Procedure;
      window_class.lpszClassName = "DriverTestClient";
      return RegisterClass(&window_class) != 0;
    }();
    (void)registered;
    Log().clear();
    hwnd_ = CreateWindow("DriverTestClient", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  ~NotifyWindow() {
    testing_kit::PumpWaiting();
    DestroyWindow(hwnd_);
  }
  HWND hwnd() const { return hwnd_; }
  static std::vector<Received>& Log() {
    static std::vector<Received> log;  // the test's thread only
    return log;
  }
  static bool Has(UINT message, std::size_t count = 1) {
    std::size_t seen = 0;
    for (const Received& r : Log()) seen += r.message == message;
    return seen >= count;
  }

 private:
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (grabber_wire::InMessageRange(message)) {
      Log().push_back({message, wParam, lParam, GetCurrentThreadId()});
      return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
  HWND hwnd_ = nullptr;
};

class DriverTest : public ::testing::Test {
 protected:
  DriverTest() : folder_("driver"), exe_path_(folder_.path().string() + "/"), client_(window_.hwnd()) {
    std::ofstream(folder_ / "zevm2.cfg", std::ios::binary) << "[Misc]\r\nYorl=0\r\n";
    for (const char* name : {"lca1a.exo", "lca1b.exo", "lca2003B.exo"}) {
      std::filesystem::copy_file(std::filesystem::path(SIM_FPGA_FOLDER) / name, folder_ / name);
    }
    // LoadLibrary("setupapi.dll") looks in the program folder first.
    ::setenv("WIN_LAYER_PROGRAM_DIR", std::filesystem::path(SETUPAPI_LIBRARY).parent_path().c_str(), 1);
    winlayer::RegisterStringTable(nullptr, morvane::driver::kBoardNameStrings);
  }
  ~DriverTest() override { ::unsetenv("WIN_LAYER_PROGRAM_DIR"); }

  // The bench in this process, its camera run by this thread's pump.
  void StartBench(sim::BenchSettings settings = {}) {
    settings.camera.read_noise = 0.0;
    bench_ = sim::Bench::Start(settings, {sim::FrameClock::Mode::kTimer, /*lockstep=*/true});
    ASSERT_TRUE(bench_);
  }

  std::unique_ptr<TConfig> MakeConfig() {
    return std::make_unique<TConfig>(&client_, nullptr, &status_bar_, exe_path_.c_str(), false);
  }

  // Expects exactly these boxes, in order, each answered with OK.
  struct Box {
    std::string caption;
    std::string text;
    UINT flags;
  };
  void ExpectBoxes(const std::vector<Box>& expected) {
    const std::vector<ui::MessageBoxRequest> shown = boxes_.shown();
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].caption, expected[i].caption);
      EXPECT_EQ(shown[i].text, expected[i].text);
      EXPECT_EQ(shown[i].flags, expected[i].flags);
      EXPECT_EQ(shown[i].owner, nullptr);
    }
  }

  testing_kit::TempDir folder_;
  std::string exe_path_;
  testing_kit::ScopedMorvaneState state_;
  NotifyWindow window_;
  testing_kit::FakeMDIClient client_;
  testing_kit::FakeStatusBar status_bar_;
  testing_kit::ScriptedMessageBoxes boxes_;
  std::unique_ptr<sim::Bench> bench_;
};

// The camera and capture records of a 12-bit camera without a lens in the
// default camera window (sensor rows 32..511, VS 32, VH 480).
inline CameraStruct TwelveBitCamera() {
  CameraStruct camera = morvane::DefaultCameraStruct();
  camera.PixelBits = 12;
  camera.Lens = false;
  return camera;
}

inline CaptureStruct WholeWindow() {
  CaptureStruct capture = morvane::DefaultCaptureStruct();
  capture.CaptureLoc = POINT{112, 32};
  capture.CaptureSize = POINT{632, 480};
  capture.CaptureResolution = 0;
  capture.CameraBlack[0] = sim::CameraSettings{}.black_zero;  // the dark reads 0
  capture.CameraGain[0] = 0;                                  // gain 1
  capture.CameraShutter[0] = 0;                               // full exposure
  return capture;
}

}  // namespace driver_test

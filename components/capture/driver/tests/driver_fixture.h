// The world of a capture-driver test: a program folder of its own holding the
// simulator's FPGA files, the library's texts in the program's string table,
// a windowed control owning the command layer (its window is where the
// driver's messages go), a recorder of the messages posted, and the
// simulated bench, started by the test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "components/capture/driver/capture_strings.h"
#include "components/capture/driver/vxd_call.h"
#include "platform/vcl/application.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/win/string_resource.h"
#include "sim/bench.h"
#include "testing/message_pump.h"
#include "testing/message_recorder.h"
#include "testing/temp_dir.h"

namespace capture_test {

class DriverTest : public ::testing::Test {
 protected:
  DriverTest() : folder_("capture-driver") {
    owner_->SetParent(form_);
    for (const char* name : {"lca1a.exo", "lca1b.exo", "lca2x.exo"}) {
      std::filesystem::copy_file(std::filesystem::path(SIM_FPGA_FOLDER) / name, folder_ / name);
    }
    ::setenv("WIN_LAYER_PROGRAM_DIR", folder_.path().c_str(), 1);
    winlayer::RegisterStringTable(nullptr, components::capture::kCaptureStrings);
  }
  ~DriverTest() override { ::unsetenv("WIN_LAYER_PROGRAM_DIR"); }

  // Boards of `model` with serial numbers `first`, `first` + 1, ... .
  static sim::BenchSettings Boards(int model, int first, int count = 1) {
    sim::BenchSettings s;
    s.camera.read_noise = 0.0;
    s.board.model = model;
    s.board.serial_number = first;
    for (int k = 1; k < count; ++k) s.more_boards.push_back({model, first + k});
    return s;
  }

  // The bench in this process, its camera run by this thread's pump.
  void StartBench(const sim::BenchSettings& settings) {
    bench_ = sim::Bench::Start(settings, {sim::FrameClock::Mode::kTimer, /*lockstep=*/true});
    ASSERT_TRUE(bench_);
  }

  HWND window() { return owner_->Handle(); }

  testing_kit::TempDir folder_;
  vcl::TApplication app_;
  vcl::TForm* form_ = new vcl::TForm(&app_);                     // owned by the application
  vcl::TCustomControl* owner_ = new vcl::TCustomControl(form_);  // owned by the form
  testing_kit::MessageRecorder recorder_;
  std::unique_ptr<sim::Bench> bench_;
};

}  // namespace capture_test

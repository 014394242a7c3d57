// The capture object against the simulated frame grabber, run in this
// process on the virtual clock: the driver access opens the bench's board,
// captured buffers arrive from the driver's notification thread, go through
// the processor and the computations, and go back to the board.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "morvane/capture/tests/capture_fixture.h"
#include "morvane/driver/board_names.h"
#include "morvane/driver/install.h"
#include "platform/win/string_resource.h"
#include "sim/bench.h"

namespace capture_test {

class SimTest : public CaptureTest {
 protected:
  SimTest() : driver_([](morvane::Neighbours& n) { n.make_vxd_call = morvane::driver::TVxDCallMaker(); }) {
    for (const char* name : {"lca1a.exo", "lca1b.exo", "lca2003B.exo"}) {
      std::filesystem::copy_file(std::filesystem::path(SIM_FPGA_FOLDER) / name, folder_ / name);
    }
    // LoadLibrary("setupapi.dll") looks in the program folder first.
    ::setenv("WIN_LAYER_PROGRAM_DIR", std::filesystem::path(SETUPAPI_LIBRARY).parent_path().c_str(), 1);
    winlayer::RegisterStringTable(nullptr, morvane::driver::kBoardNameStrings);
  }
  ~SimTest() override {
    TearDownRoad();  // the driver access closes the board before the bench goes
    bench_.reset();
    ::unsetenv("WIN_LAYER_PROGRAM_DIR");
  }

  static sim::BenchSettings Beam() {
    sim::BenchSettings s;
    s.board.model = 500;  // 16-bit buffers
    s.camera.pixel_pitch_um = 10.0;
    s.camera.read_noise = 0.0;
    s.beam.wavelength_nm = 1064.0;
    s.beam.x = {1.4, 250.0, 120.0};
    s.beam.y = {1.1, 180.0, 150.0};
    s.beam.rotation_deg = 0.0;  // the beam's axes are the image's
    s.beam.centre_x = 410.5;
    s.beam.centre_y = 281.25;
    s.beam.power = 2.2e6;  // a peak of some 3000 counts near the waist: below the 12-bit top
    return s;
  }

  // The whole default camera window (sensor rows 32..511) of a 12-bit camera
  // without a lens, at gain 1, full exposure and a black level that reads 0,
  // on the bench of `settings` (its board's model is the configuration's).
  void BuildOnTheBench(const sim::BenchSettings& settings = Beam()) {
    bench_ = sim::Bench::Start(settings, {sim::FrameClock::Mode::kTimer, /*lockstep=*/true});
    ASSERT_TRUE(bench_);
    const int model = settings.board.model;
    Build(Rig{.model = model, .pixel_bits = 12, .width = 632, .height = 480, .lens = false, .demo = false});
    ASSERT_EQ(config_->GetFrameGrabberModel(), model);
    CaptureStruct capture = config_->GetCapture();
    capture.CaptureLoc = POINT{112, 32};
    capture.CaptureSize = POINT{632, 480};
    capture.CaptureResolution = 0;
    capture.CameraBlack[0] = settings.camera.black_zero;
    capture.CameraGain[0] = 0;
    capture.CameraShutter[0] = 0;
    config_->Capture = capture;
    morvane::VxDCallServices* vxd = config_->GetVxD();
    ASSERT_NE(vxd, nullptr);
    ASSERT_TRUE(vxd->SetPublicCamera(config_->GetCamera()));
    ASSERT_TRUE(vxd->SetPublicCapture(capture));
    MakeCapture(vxd);  // with these records
  }

  testing_kit::ChangedNeighbours driver_;
  std::unique_ptr<sim::Bench> bench_;
};

}  // namespace capture_test

// The road of one frame against the simulated frame grabber, run in this
// process on the virtual clock: the driver access opens the bench's board,
// captured buffers arrive from the driver's notification thread, go through
// the processor and the computations, and go back to the board; the widths
// measured are those of the beam model at the table's position.
#include <cstdlib>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "morvane/capture/tests/capture_fixture.h"
#include "morvane/driver/board_names.h"
#include "morvane/driver/install.h"
#include "platform/win/string_resource.h"
#include "sim/beam_model.h"
#include "sim/bench.h"

namespace capture_test {
namespace {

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
  // without a lens, at gain 1, full exposure and a black level that reads 0.
  void BuildOnTheBench() {
    bench_ = sim::Bench::Start(Beam(), {sim::FrameClock::Mode::kTimer, /*lockstep=*/true});
    ASSERT_TRUE(bench_);
    Build(Rig{.model = 500, .pixel_bits = 12, .width = 632, .height = 480, .lens = false, .demo = false});
    ASSERT_EQ(config_->GetFrameGrabberModel(), 500);
    CaptureStruct capture = config_->GetCapture();
    capture.CaptureLoc = POINT{112, 32};
    capture.CaptureSize = POINT{632, 480};
    capture.CaptureResolution = 0;
    capture.CameraBlack[0] = sim::CameraSettings{}.black_zero;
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

TEST_F(SimTest, CapturedFramesHaveTheWidthsOfTheBeamModel) {
  BuildOnTheBench();
  const sim::BenchSettings settings = Beam();
  StartStop();
  ASSERT_TRUE(capture_->IsRunning());
  for (const double z : {130.0, 120.0 + 2 * sim::RayleighRangeMm(settings.beam.x, settings.beam.wavelength_nm)}) {
    SCOPED_TRACE(z);
    bench_->optical_bench().set_table_position_mm(z);
    // A frame or two may still show the old position.
    const std::size_t seen = Results();
    ASSERT_TRUE(testing_kit::PumpUntil([&] { return Results() >= seen + 3 && results_->shown >= 1; }, 5000));
    testing_kit::PumpWaiting();
    const ResultsStruct r = compute_->GetResults(true);
    const double pitch = settings.camera.pixel_pitch_um;
    const double width_x = 2 * sim::RadiusAtUm(settings.beam.x, settings.beam.wavelength_nm, z) / pitch;
    const double width_y = 2 * sim::RadiusAtUm(settings.beam.y, settings.beam.wavelength_nm, z) / pitch;
    EXPECT_NEAR(+r.Quant.BeamWidth.x, width_x, 0.02 * width_x);
    EXPECT_NEAR(+r.Quant.BeamWidth.y, width_y, 0.02 * width_y);
    // In frame pixels, turned over from the board's bottom-up rows.
    EXPECT_NEAR(+r.Quant.Centroid.x, settings.beam.centre_x - 112, 0.5);
    EXPECT_NEAR(+r.Quant.Centroid.y, settings.beam.centre_y - 32, 0.5);
  }
  StartStop();

  // Every buffer taken went back to the board once its four signals came, and
  // the headers say what the board captured.
  const std::size_t processed = capture_->processed.size();
  ASSERT_GE(processed, 6u);
  std::map<int, int> taken;
  for (const int b : capture_->processed) ++taken[b];
  EXPECT_GE(taken.size(), 2u);
  const ZEVHeader* header = store_->GetInfo(1);
  EXPECT_EQ(+header->Capture.CaptureLoc.x, 112);
  EXPECT_EQ(+header->Capture.CaptureLoc.y, 32);
  EXPECT_EQ(+header->Capture.CaptureSize.x, 632);
  EXPECT_FALSE(header->Camera.Lens);
  EXPECT_GT(header->Date.Year, 1999u);
  EXPECT_EQ(results_->shown, static_cast<int>(Results()));
  const sim::FrameGrabber::State board = bench_->frame_grabber().state();
  EXPECT_FALSE(board.running);
  EXPECT_GE(board.captures, static_cast<int>(processed));
}

}  // namespace
}  // namespace capture_test

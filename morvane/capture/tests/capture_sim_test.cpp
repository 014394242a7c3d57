// The road of one frame against the simulated frame grabber, run in this
// process on the virtual clock: the driver access opens the bench's board,
// captured buffers arrive from the driver's notification thread, go through
// the processor and the computations, and go back to the board; the widths
// measured are those of the beam model at the table's position.
#include <map>

#include <gtest/gtest.h>

#include "morvane/capture/tests/sim_fixture.h"
#include "sim/beam_model.h"

namespace capture_test {
namespace {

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

// The computations object's M2 members on the frame store: the fit reads the
// store's headers with the configuration's M2 and camera settings, writes its
// exclusions back into them, and the real-time figures use the last fit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "morvane/compute/compute.h"
#include "morvane/caustic/caustic_frames.h"
#include "testing/morvane/config_fixture.h"
#include "testing/morvane/beam_frames.h"
#include "testing/morvane/frame_store_fake.h"

namespace {

constexpr double kPi = 3.141592653589793;

class ComputeM2Test : public morvane_test::ConfigTest {
 protected:
  ComputeM2Test() : config_(MakeConfig()), frames_(config_.get()), compute_(config_.get(), &frames_) {
    config_->SetComputations(&compute_);
  }

  // Frame `number` at z mm with widths wx, wy mm, in the configuration's
  // steps and in pixels of its camera at capture resolution 1.
  void AddFrame(int number, double z, double wx, double wy) {
    ZEVHeader& h = *frames_.Load(number, testing_kit::TestFrame(4, 4)).header;
    h.Capture.CaptureResolution = 1;
    h.Quant.ZLocation = z * config_->GetM2().StepsMM;
    h.Quant.BeamWidth = TDblPoint(wx / Scales().sx, wy / Scales().sy);
  }
  morvane::PixelScales Scales() const { return morvane::CausticPixelScales(config_->GetCamera(), 1); }
  // The beam: waist 0.3 mm at 100 mm, 5 mrad, on both axes.
  static double Width(double z) { return std::sqrt(0.09 + 0.005 * 0.005 * (z - 100.0) * (z - 100.0)); }
  void AddRun(int count) {
    for (int i = 1; i <= count; ++i) {
      const double z = 20.0 + 160.0 * (i - 1) / (count - 1);
      AddFrame(i, z, Width(z), Width(z));
    }
  }
  double ExpectedM2() const { return kPi * 0.3 * 0.005 / (4.0 * config_->GetM2().WaveLength * 1e-6); }

  std::unique_ptr<morvane_test::TestConfig> config_;
  testing_kit::FakeFrameStore frames_;
  TComputations compute_;
};

TEST_F(ComputeM2Test, TheStoreFramesAreFitted) {
  AddRun(12);
  morvane::ComputationsServices& services = compute_;  // as the frame store calls it
  ASSERT_TRUE(services.M2Process(12, false));
  const M2ResultsStruct r = config_->GetM2Results();
  EXPECT_NEAR(r.Laser.M2.x / ExpectedM2(), 1.0, 1e-6);
  EXPECT_NEAR(r.Laser.M2.y / ExpectedM2(), 1.0, 1e-6);
  EXPECT_NEAR(r.Artificial.WaistWidth.x, 300.0, 1e-4);  // micrometres
  EXPECT_EQ(+r.Artificial.NumberOfFrames, 12);
}

// A frame the store no longer holds takes no part; fewer than five frames
// leave the results as they were.
TEST_F(ComputeM2Test, OnlyFramesTheStoreHoldsCount) {
  AddRun(12);
  AddFrame(13, 100.0, 5.0, 5.0);
  frames_.Remove(13);
  ASSERT_TRUE(compute_.M2Process(13, false));
  const M2ResultsStruct r = compute_.GetM2Results();
  EXPECT_NEAR(r.Laser.M2.x / ExpectedM2(), 1.0, 1e-6);

  for (int frame = 5; frame <= 12; ++frame) frames_.Remove(frame);
  EXPECT_FALSE(compute_.M2Process(13, false));
  const M2ResultsStruct after = compute_.GetM2Results();
  EXPECT_EQ(std::memcmp(&after, &r, sizeof r), 0);
}

TEST_F(ComputeM2Test, OutlierRemovalExcludesTheFrameInTheStore) {
  AddRun(12);
  frames_.Frame(5)->header->Quant.BeamWidth.x *= 2.0;
  ASSERT_TRUE(compute_.M2Process(12, true));
  EXPECT_TRUE(frames_.Frame(5)->header->Exclude);
  EXPECT_NEAR(compute_.GetM2Results().Laser.M2.x / ExpectedM2(), 1.0, 1e-6);
}

TEST_F(ComputeM2Test, RealTimeFiguresUseTheLastFit) {
  AddRun(12);
  ASSERT_TRUE(compute_.M2Process(12, false));
  const M2ResultsStruct fit = compute_.GetM2Results();
  ResultsStruct::QuantStruct quant{};
  quant.BeamWidth = TDblPoint(100.0, 50.0);
  compute_.M2RealTime(quant);
  const M2ResultsStruct r = compute_.GetM2Results();
  const double f = double(config_->GetM2().FocalLength) / config_->GetM2().StepsMM;
  const double divergence = 1000.0 * 100.0 * Scales().sx / f;
  EXPECT_DOUBLE_EQ(+r.DivergenceRealTime.x, divergence);
  EXPECT_DOUBLE_EQ(+r.M2RealTime.x,
                   divergence * divergence * fit.Laser.M2.x / (fit.Laser.Divergence.x * fit.Laser.Divergence.x));
  EXPECT_EQ(std::memcmp(&r, &fit, offsetof(M2ResultsStruct, DivergenceRealTime)), 0);
}

}  // namespace

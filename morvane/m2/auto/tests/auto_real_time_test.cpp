// The automatic real-time run on the bench with a table that arrives at
// once: the table at the focal length, the filter brought into band, the
// real-time figures of every frame, and the ways it stops.
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/m2/auto/tests/auto_fixture.h"
#include "morvane/m2/axes/nd_list.h"
#include "sim/beam_model.h"
#include "testing/scripted_message_boxes.h"

namespace auto_test {
namespace {

class RealTimeTest : public AutoTest {
 protected:
  // A beam whose waist lies 30 mm beyond the focal plane, 5 mm along the
  // table (1000 steps per mm).
  TestRealTime& Build() {
    sim::BenchSettings s = Beam();
    s.beam.x = {1.3, 50.0, kTableZeroMm + 35.0};
    s.beam.y = {1.3, 60.0, kTableZeroMm + 35.0};
    s.bench.table_position_mm = kTableZeroMm;
    const double r = 27.0;
    s.beam.power = 3000.0 * 3.14159265 * r * r / 2.0 * 100.0;  // in band only through ND 2
    settings_ = s;
    TestRealTime& mode = BuildMode<TestRealTime>(s, 0);
    SetScan(0, 10000, 1000, 5000, 1000);
    M2Struct m2 = config_->GetM2();
    m2.RealTime = true;
    config_->SetM2(m2);
    testing_kit::PumpWaiting();
    return mode;
  }
  sim::BenchSettings settings_;
};

TEST_F(RealTimeTest, MeasuresAtTheFocalPlaneUntilStopped) {
  TestRealTime& mode = Build();
  // An outside client sees each measurement; stop after the third.
  mode.outside_client = true;
  std::vector<std::pair<int, int>> shown, wheels;
  mode.answer = [&]() -> LRESULT {
    // The status bar's wheels are those of the measurement, where the run
    // has set them (the live frame's header holds none).
    shown.push_back(status_bar_.wheels);
    const NDCombined nd = morvane::m2::SelectedND(config_->GetM2());
    wheels.emplace_back(+nd.WheelA, +nd.WheelB);
    if (mode.offers.size() == 3) mode.CmRunStop(morvane::CM_RUNSTOP);
    return 0;
  };
  mode.CmRunStop(morvane::CM_RUNSTOP);
  testing_kit::PumpWaiting();

  EXPECT_EQ(table_.moves_z, std::vector<int>{5000});
  EXPECT_EQ(mode.offers.size(), 3u);
  EXPECT_EQ(shown, wheels);
  EXPECT_GT(+config_->GetM2().NDIndex, 0) << "not the blank pair";
  EXPECT_FALSE(mode.running());
  EXPECT_FALSE(mode.capturing());
  EXPECT_FALSE(config_->GetRunning());
  // The stored settings: real time off, the focal plane, the filter chosen,
  // whose peak is in band.
  const M2Struct m2 = config_->GetM2();
  EXPECT_FALSE(m2.RealTime);
  EXPECT_EQ(+m2.ZLocation, 5000);
  EXPECT_GT(+m2.NDList[m2.NDIndex].NDValue, 100);
  // The real-time divergence: the beam's diameter at the focal plane over
  // the focal length (the configuration's pixels are 13 um).
  const sim::Spot spot = sim::SpotAt(settings_.beam, settings_.camera.pixel_pitch_um, kTableZeroMm + 5.0);
  const double f_mm = 5.0;
  const M2ResultsStruct results = config_->GetM2Results();
  EXPECT_NEAR(+results.DivergenceRealTime.x, 1000 * 2 * spot.radius_x * 0.013 / f_mm,
              0.05 * 1000 * 2 * spot.radius_x * 0.013 / f_mm);
  EXPECT_NEAR(+results.DivergenceRealTime.y, 1000 * 2 * spot.radius_y * 0.013 / f_mm,
              0.05 * 1000 * 2 * spot.radius_y * 0.013 / f_mm);
}

TEST_F(RealTimeTest, StopDuringTheStartEndsAfterTheFirstMeasurement) {
  TestRealTime& mode = Build();
  table_.on_move = [&](int) { mode.CmRunStop(morvane::CM_RUNSTOP); };
  mode.CmRunStop(morvane::CM_RUNSTOP);
  testing_kit::PumpWaiting();
  EXPECT_TRUE(mode.offers.empty());
  EXPECT_FALSE(mode.running());
  EXPECT_FALSE(config_->GetM2().RealTime);
}

TEST_F(RealTimeTest, AControllerErrorAbortsTheLoop) {
  TestRealTime& mode = Build();
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  mode.outside_client = true;  // its offers count the measurements
  mode.answer = [&]() -> LRESULT {
    if (mode.offers.size() == 2) mode.CcMotor(morvane::m2::kMotorControllerError, 0);
    return 0;
  };
  mode.CmRunStop(morvane::CM_RUNSTOP);
  testing_kit::PumpWaiting();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "There is a problem with the USB Motor Controller.\nReal Time will be Aborted.");
  EXPECT_EQ(mode.offers.size(), 2u);
  EXPECT_FALSE(mode.running());
  EXPECT_FALSE(mode.capturing());
  EXPECT_FALSE(config_->GetM2().RealTime);
}

}  // namespace
}  // namespace auto_test

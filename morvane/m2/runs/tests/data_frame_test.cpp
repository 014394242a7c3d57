// The run aperture and the data frame on the bench: the square shrinks
// around the beam by the registry's fraction, averaged results count only
// the accepted frames, and a misaligned beam asks the user.
#include <string>

#include <gtest/gtest.h>

#include "morvane/m2/runs/tests/run_fixture.h"
#include "testing/scripted_dialogs.h"

namespace runs_test {
namespace {

TEST_F(RunTest, RunApertureAroundTheBenchBeam) {
  const struct {
    const char* shrink;  // the registry's "Shrink", none when null
    double side;
  } cases[] = {{nullptr, 80}, {"0.5", 40}, {"12345678", 80}};  // too long a text counts as none
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shrink ? c.shrink : "none");
    if (c.shrink) SetProgramText("Shrink", c.shrink);
    BuildRun(SmallBeam(30.0), 0);
    config_->CameraSpecial.HorizontalSize = 640;
    config_->CameraSpecial.VerticalSize = 480;
    ASSERT_EQ(Outcome([&] { mode_->CollectFrame(); }), "");
    mode_->DrawAperture(mode_->current_frame());
    const ApertureStruct a = config_->GetAperture();
    EXPECT_EQ(+a.DrawShape, 2);
    EXPECT_EQ(+a.Major, c.side);
    EXPECT_EQ(+a.Minor, c.side);
    const sim::BenchSettings s = Beam();
    EXPECT_NEAR(+a.CenterXLoc, s.beam.centre_x - 112, 1.0);
    EXPECT_NEAR(+a.CenterYLoc, s.beam.centre_y - 32, 1.0);
    EXPECT_EQ(status_bar_.current_frame, mode_->current_frame());
    client_.Remove(mode_.get());
    mode_.reset();
    TearDownRoad();
    bench_.reset();
  }
}

TEST_F(RunTest, DataFrameAveragesTheAcceptedResults) {
  BuildRun(SmallBeam(30.0), 12);
  ChangeCapture([](CaptureStruct& c) {
    c.Results = true;
    c.ResultsFrames = 3;
  });
  M2Struct m2 = config_->GetM2();
  m2.ZLocation = 12345;
  config_->SetM2(m2);
  testing_kit::PumpWaiting();
  // The second frame is retried from a handler: it counts nothing.
  int fills = 0;
  client_.on_message = [&](const testing_kit::RelayClient::Received& m) {
    if (m.message == morvane::kBufferFilled && ++fills == 2) mode_->Request(morvane::m2::kRequestRetry);
  };
  ResultsStruct::QuantStruct q{};
  EXPECT_EQ(Outcome([&] { mode_->GetDataFrame(3, q); }), "");
  client_.on_message = nullptr;
  EXPECT_EQ(mode_->collected, 4);
  ASSERT_EQ(mode_->frames.size(), 3u);
  const auto& f = mode_->frames;
  EXPECT_DOUBLE_EQ(+q.FrameTotal, (f[0].FrameTotal + f[1].FrameTotal + f[2].FrameTotal) / 3);
  EXPECT_DOUBLE_EQ(+q.BeamWidth.x, (f[0].BeamWidth.x + f[1].BeamWidth.x + f[2].BeamWidth.x) / 3);
  EXPECT_EQ(+q.Peak, +f[2].Peak);
  EXPECT_EQ(+q.ZLocation, 12345.0);
  EXPECT_EQ(+q.WheelA, +config_->GetM2().NDList[12].WheelA);
  EXPECT_EQ(+q.WheelB, +config_->GetM2().NDList[12].WheelB);
  EXPECT_EQ(+q.Zone, 3);

  // A count below 1 from a configuration file takes one frame.
  ChangeCapture([](CaptureStruct& c) { c.ResultsFrames = 0; });
  mode_->collected = 0;
  EXPECT_EQ(Outcome([&] { mode_->GetDataFrame(3, q); }), "");
  EXPECT_EQ(mode_->collected, 1);
}

TEST_F(RunTest, MisalignedBeamAsksTheUser) {
  sim::BenchSettings settings = SmallBeam(30.0);
  settings.beam.centre_x = 112 + 15;  // near the left edge of the frame
  const struct {
    int button;
    const char* outcome;
    int frames;
  } cases[] = {{morvane::m2::kButtonSkip, "xSKIP", 1},
               {morvane::m2::kButtonAbort, "xABORT", 1},
               {morvane::m2::kButtonEnd, "xEND", 1},
               {IDCANCEL, "", 1},                         // closed: the frame is taken as it is
               {morvane::m2::kButtonRetry, "xSKIP", 2}};  // again, then Skip
  BuildRun(settings, 0);
  ApertureStruct a = config_->GetAperture();
  a.AutoAperture = true;
  a.AutoApertureMult = 2.0;
  config_->SetAperture(a);
  testing_kit::PumpWaiting();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    testing_kit::ScriptedDialogs dialogs;
    dialogs.Answer(c.button);
    if (c.button == morvane::m2::kButtonRetry) dialogs.Answer(morvane::m2::kButtonSkip);
    mode_->collected = 0;
    ResultsStruct::QuantStruct q{};
    EXPECT_EQ(Outcome([&] { mode_->GetDataFrame(3, q); }), c.outcome);
    EXPECT_EQ(mode_->collected, c.frames);
    ASSERT_GE(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].texts_in.at(18101).substr(0, 31), "The beam is severely Misaligned");
    // Live video ended; single shot again; the whole window as the aperture.
    EXPECT_FALSE(mode_->capturing());
    EXPECT_EQ(+config_->GetCapture().CaptureMethod, 1);
    EXPECT_EQ(+config_->GetAperture().Major, 632.0);
  }
  // Without the imager boundary the same beam is taken as it is.
  M2Struct m2 = config_->GetM2();
  m2.CameraImagerBoundaryConstraint = true;
  config_->SetM2(m2);
  testing_kit::PumpWaiting();
  ResultsStruct::QuantStruct q{};
  EXPECT_EQ(Outcome([&] { mode_->GetDataFrame(5, q); }), "");
}

}  // namespace
}  // namespace runs_test

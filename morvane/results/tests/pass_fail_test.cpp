#include "morvane/results/pass_fail.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/records/messages.h"
#include "morvane/results/tests/results_fixture.h"
#include "platform/ui/message_box.h"
#include "testing/message_recorder.h"

namespace {

// Takes each switch beside its limit, as a reader thinks of them; the struct wants both switches
// first and then both limits, so the order changes here.
PassFailDbl Limits(bool minOn, double min, bool maxOn, double max) { return PassFailDbl{minOn, maxOn, min, max}; }

class PassFailTest : public results_test::ResultsTest {
 protected:
  PassFailTest() : pass_fail_(config_.get(), &frames_) {
    // Two overloads are in use: the pointer makes this checker known to the configuration, while
    // Apply passes the settings struct.
    config_->SetPassFail(&pass_fail_);
    settings_ = morvane::DefaultPassFailStruct();
    settings_.PassFail = true;
    settings_.Beep = false;
    AddFrame(1, 1, 2.0);  // binning 2 x 2, pixels of 2 units
    computations_.results.FrameNumber = 1;
    // Taking the beeps also empties the record, so a test counts from zero.
    ui::TakeBeeps();
  }

  // Edits to settings_ reach the checker only through this call. A test that calls PassFailProc
  // itself must call Apply first; RunFrame does it on its own.
  void Apply() { config_->SetPassFail(settings_); }

  // The stop commands the MDI client was sent.
  int StopCommands(const testing_kit::MessageRecorder& recorder) const {
    const auto messages = recorder.For(window_.hwnd());
    // Compares whole messages, so a WM_COMMAND with another id or a nonzero lParam is not counted.
    return static_cast<int>(std::count(messages.begin(), messages.end(),
                                       testing_kit::Sent(window_.hwnd(), WM_COMMAND, morvane::CM_RUNSTOPPED, 0)));
  }

  // The stages of one frame, as the computations run them.
  void RunFrame() {
    Apply();
    for (LPARAM stage : {morvane::kStageQuant, morvane::kStageWidths, morvane::kStageRoundness, morvane::kStageGauss,
                         morvane::kStageTophat, morvane::kStageDivergence, morvane::kStageComplete})
      pass_fail_.PassFailProc(static_cast<int>(stage));
  }

  // Returns a copy of the present flags, so a result kept by a test does not follow later stages.
  PassFailFlagStruct flags() { return config_->GetPassFailFlag(); }

  TPassFail pass_fail_;
  PassFailStruct settings_{};
};

// Calls each check method directly. A value is rounded as its text would be before it is compared:
// 1.00049 becomes 1.000 and meets the maximum 1.0, while 1.0006 becomes 1.001 and fails.
TEST_F(PassFailTest, EachKindComparesTheValueAsShownAgainstInclusiveLimits) {
  Apply();
  pass_fail_.PassFailProc(static_cast<int>(morvane::kStageQuant));  // takes the frame in work
  enum Kind { kPlain, kPercent, kFluence, kTotal, kArea, kDiameter, kMajor, kMinor };
  // Percent limits are compared with a fraction times 100, so 0.95 counts as 95. The fluence
  // 100.04 is shown as 1.000e+02 and so meets the maximum 100. For the total, 12345 x 4 = 49380
  // meets that maximum exactly; rounding up to 12346 would give 49384 and fail.
  const struct {
    Kind kind;
    PassFailDbl limits;
    double value;
    int expected;
  } kCases[] = {
      {kPlain, Limits(false, 0, true, 1.0), 1.00049, 1},  // shown as 1.000e+00
      {kPlain, Limits(false, 0, true, 1.0), 1.0006, -1},
      {kPlain, Limits(true, 2.0, false, 0), 2.0, 1},  // the lower end is inclusive
      {kPlain, Limits(true, 2.0, true, 3.0), 1.9, -1},
      {kPlain, Limits(false, 2.0, false, 3.0), 1.9, 0},  // neither end on: not tested
      {kPercent, Limits(true, 90, false, 0), 0.95, 1},
      {kPercent, Limits(true, 90, false, 0), 0.85, -1},
      {kFluence, Limits(false, 0, true, 100), 100.04, 1},
      // An uncalibrated total is a count: 12345.9 is 12345, times 2 x 2.
      {kTotal, Limits(false, 0, true, 49380), 12345.9, 1},
      {kTotal, Limits(true, 49381, false, 0), 12345.9, -1},
      // 10 square frame pixels of 2 x 2 sensor pixels of 2 x 2 units.
      {kArea, Limits(false, 0, true, 160), 10, 1},
      {kArea, Limits(false, 0, true, 159.9), 10, -1},
      {kDiameter, Limits(true, 40, true, 40), 10, 1},  // 10 x 2 x (2 + 2) / 2
      {kMajor, Limits(true, 40, true, 40), 10, 1},     // rotation 0: along x
      {kMinor, Limits(true, 40, true, 40), 10, 1},     // and along y
      {kMinor, Limits(true, 40.1, false, 0), 10, -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " value " << c.value);
    // No check returns 99, so a kind left out of the switch fails its expectation instead of
    // passing by chance.
    int result = 99;
    switch (c.kind) {
      case kPlain:
        result = pass_fail_.CheckPassFail(c.limits, c.value);
        break;
      case kPercent:
        result = pass_fail_.CheckPassFailFrac(c.limits, c.value);
        break;
      case kFluence:
        result = pass_fail_.CheckPassFailFluence(c.limits, c.value);
        break;
      case kTotal:
        result = pass_fail_.CheckPassFailTotal(c.limits, c.value);
        break;
      case kArea:
        result = pass_fail_.CheckPassFailArea(c.limits, c.value);
        break;
      case kDiameter:
        result = pass_fail_.CheckPassFailDiam(c.limits, c.value);
        break;
      case kMajor:
        // The last argument chooses the axis: true for the major width, false for the minor.
        result = pass_fail_.CheckPassFailWidth(c.limits, c.value, true);
        break;
      case kMinor:
        result = pass_fail_.CheckPassFailWidth(c.limits, c.value, false);
        break;
    }
    EXPECT_EQ(result, c.expected);
  }
}

// An axis turned by 180 degrees is the same axis, so angles compare modulo 180. For 80 +- 20 the
// angle -85 equals 95 and lies within 60..100; for -80 +- 20 the angle 79 equals -101 and falls
// just outside -100..-60.
TEST_F(PassFailTest, OrientationWindowWrapsAroundAtNinetyDegrees) {
  settings_.Orientation = true;
  const struct {
    int orientation, range;
    double theta;
    int expected;
  } kCases[] = {
      {80, 20, -85, 1},                                      // the window 60..100 reaches over +90 to -80
      {80, 20, 0, -1},   {80, 20, 60, 1}, {-80, 20, 85, 1},  // -100..-60 reaches over -90 to 80
      {-80, 20, 79, -1}, {0, 10, 10, 1},                     // inclusive
      {0, 10, 10.5, -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.orientation << " +- " << c.range << " at " << c.theta);
    settings_.RotateOrientation = c.orientation;
    settings_.RotateRange = c.range;
    Apply();
    computations_.results.Ellip.Rotation = c.theta;
    // The rotation is judged in the roundness stage, so this one stage is enough to set its flag.
    pass_fail_.PassFailProc(static_cast<int>(morvane::kStageRoundness));
    EXPECT_EQ(flags().Ellip.pfRotation, c.expected);
  }
}

// One failed test outweighs a passed one in the overall flag, yet the actions look at the single
// tests: with WhenResults 1 the passed aperture fraction sets them off although the frame as a
// whole is -1.
TEST_F(PassFailTest, AFailedAndAPassedTestDuringARunFailTheFrameAndAct) {
  settings_.WhenResults = 1;  // act when a test passed
  settings_.TTL = settings_.Beep = settings_.Stop = true;
  settings_.PercentTotal = Limits(true, 90, false, 0);
  settings_.PeakFluence = Limits(false, 0, true, 100);
  computations_.results.Quant.ApertureFrac = 0.95;  // passes
  computations_.results.Quant.Peak = 250;           // fails
  config_->SetRunning(true);
  testing_kit::MessageRecorder recorder;
  RunFrame();

  const PassFailFlagStruct result = flags();
  EXPECT_EQ(result.PassFail, -1);
  EXPECT_EQ(result.Quant.pfApertureFrac, 1);
  EXPECT_EQ(result.Quant.pfPeak, -1);
  EXPECT_EQ(vxd_->ttl_pulses, 1);
  // One action gives five beeps, each with the same argument, against a single TTL pulse and a
  // single stop command.
  EXPECT_EQ(ui::TakeBeeps(), std::vector<UINT>(5, 0xFFFFFFFF));
  EXPECT_EQ(StopCommands(recorder), 1);
}

TEST_F(PassFailTest, ActionsNeedARunAndTheOutcomeTheyWaitFor) {
  settings_.TTL = settings_.Beep = settings_.Stop = true;
  settings_.PercentTotal = Limits(true, 90, false, 0);
  computations_.results.Quant.ApertureFrac = 0.95;  // the one test passes
  // The one test passes in each case, so the run state and WhenResults alone decide whether
  // something happens.
  const struct {
    bool running;
    int whenResults;
    bool acts;
  } kCases[] = {
      {false, 1, false},  // reviewing stored frames never acts
      {true, 0, false},   // waits for a failure
      {true, 1, true},
      {true, 2, false},  // no other value acts
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.running << " " << c.whenResults);
    settings_.WhenResults = c.whenResults;
    config_->SetRunning(c.running);
    // The pulse counter keeps running across the cases, so its value before the frame is
    // subtracted. The recorder is new for each case and TakeBeeps drains, so those two need no
    // such step.
    const int pulses = vxd_->ttl_pulses;
    testing_kit::MessageRecorder recorder;
    RunFrame();
    // The judgement itself does not depend on the run or on WhenResults; those hold back the
    // actions alone.
    EXPECT_EQ(flags().PassFail, 1);
    EXPECT_EQ(vxd_->ttl_pulses - pulses, c.acts ? 1 : 0);
    EXPECT_EQ(ui::TakeBeeps().size(), c.acts ? 5u : 0u);
    EXPECT_EQ(StopCommands(recorder), c.acts ? 1 : 0);
  }
}

TEST_F(PassFailTest, MasterSwitchOffClearsEveryFlagAtTheNextStage) {
  settings_.PercentTotal = Limits(true, 90, false, 0);
  computations_.results.Quant.ApertureFrac = 0.5;
  RunFrame();
  // Makes sure there are flags to clear; otherwise the comparison with zero below would prove
  // nothing.
  ASSERT_EQ(flags().PassFail, -1);
  settings_.PassFail = false;
  settings_.Stop = true;
  config_->SetRunning(true);
  Apply();
  // A late stage is run alone to show that the flags set by the earlier stages go too, without
  // waiting for the next frame's first stage.
  pass_fail_.PassFailProc(static_cast<int>(morvane::kStageDivergence));
  const PassFailFlagStruct zero{};
  const PassFailFlagStruct result = flags();
  // Comparing the whole struct covers each flag, including one added later.
  EXPECT_EQ(std::memcmp(&result, &zero, sizeof zero), 0);
  pass_fail_.PassFailProc(static_cast<int>(morvane::kStageComplete));
  EXPECT_EQ(flags().PassFail, 0);
}

TEST_F(PassFailTest, ANewFrameStartsFromZeroAndAFrameWithoutTestsIsNotTested) {
  settings_.Roundness = Limits(true, 0.9, false, 0);
  computations_.results.Ellip.Roundness = 0.5;
  RunFrame();
  ASSERT_EQ(flags().Ellip.pfRoundness, -1);
  settings_.Roundness = Limits(false, 0, false, 0);
  // Running the stages again stands for the next frame. With both limits off nothing writes the
  // roundness flag, so a 0 shows that the old -1 was cleared.
  RunFrame();
  EXPECT_EQ(flags().Ellip.pfRoundness, 0);
  EXPECT_EQ(flags().PassFail, 0);
}

TEST_F(PassFailTest, TopHatAlongTheAxesLeavesTheWholeBeamFlagsButTestsItsShape) {
  settings_.TophatFluence = Limits(true, 1, true, 1000);
  settings_.TophatMean = Limits(true, 1, true, 1000);
  settings_.TophatDeviation = Limits(true, 0, true, 1000);
  settings_.TophatFactor = Limits(true, 0.5, false, 0);
  settings_.EffectiveArea = Limits(true, 1, false, 0);
  settings_.EffectiveDiameter = Limits(false, 0, true, 1);
  ComputationsStruct computations = config_->GetComputations();
  computations.TophatMethod = morvane::tophat_method::kLines;
  config_->Computations = computations;
  auto& tophat = computations_.results.Tophat;
  tophat.Whole = {50, 5, 0.1, 10, 90, 20, 5, 0.8};
  // Whole and Major hold the same values, each within the limits, so a difference between their
  // flags can come only from the method.
  tophat.Major = {50, 5, 0.1, 10, 90, 20, 5, 0.8};
  RunFrame();
  const PassFailFlagStruct result = flags();
  EXPECT_EQ(result.Tophat.Whole.pfMean, 0);
  EXPECT_EQ(result.Tophat.Whole.pfStdDev, 0);
  EXPECT_EQ(result.Tophat.Whole.pfMin, 0);
  EXPECT_EQ(result.Tophat.Whole.pfMax, 0);
  EXPECT_EQ(result.Tophat.Major.pfMean, 1);
  EXPECT_EQ(result.Tophat.Major.pfMax, 1);
  EXPECT_EQ(result.Tophat.Whole.pfFactor, 1);
  EXPECT_EQ(result.Tophat.Whole.pfEffectiveArea, 1);
  EXPECT_EQ(result.Tophat.Whole.pfEffectiveDiameter, -1);  // 5 px x 2 x 2 units
}

// The fit takes the profiles only for their own method, the whole beam for any
// other value (a configuration file's 2 too): the test judges what was fitted.
TEST_F(PassFailTest, GaussianLimitsJudgeTheFitTheMethodMade) {
  // The width 50 is 50 x 2 x 2 = 200 units, well inside 1..1000. A 0 below therefore means that
  // the fit was not judged, not that it failed.
  settings_.GaussWidthMajor = Limits(true, 1, true, 1000);
  computations_.results.Gauss.Whole.Width = TDblPoint(50, 50);
  computations_.results.Gauss.Major.Width = TDblPoint(50, 50);
  const struct {
    std::int32_t method;
    bool profiles;
  } kCases[] = {{morvane::gauss_method::kWholeBeam, false}, {morvane::gauss_method::kProfiles, true}, {2, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.method);
    ComputationsStruct computations = config_->GetComputations();
    computations.GaussMethod = c.method;
    config_->Computations = computations;
    RunFrame();
    const PassFailFlagStruct result = flags();
    EXPECT_EQ(result.Gauss.Whole.pfWidthX, c.profiles ? 0 : 1);
    EXPECT_EQ(result.Gauss.Major.pfWidth, c.profiles ? 1 : 0);
  }
}

TEST_F(PassFailTest, CentroidIsJudgedInOriginRelativeUnitsOfTheDisplay) {
  settings_.Centroid = true;
  computations_.results.Quant.Centroid = TDblPoint(10.00001, 20);  // rounds to 10
  // Takes the rounded centroid through the same two steps as the display, frame to physical and
  // then physical to origin-relative, so the target is placed in the coordinates the limits use.
  double x = 10, y = 20;
  config_->FrameXYtoPhysicalXY(x, y);
  config_->PhysicalXYtoOriginXY(x, y, config_->GetDisplay().Origin);
  // The target lies 3, 4 units off the shown centre (pixels of 2 units).
  settings_.CentroidXLoc = x * 2 + 3;
  settings_.CentroidYLoc = y * 2 + 4;
  // Offsets of 3 and 4 units make a distance of 5, so the radius 5.0 passes at its inclusive edge
  // and 4.99 fails.
  for (const auto& [radius, expected] : {std::pair{5.0, 1}, std::pair{4.99, -1}}) {
    settings_.CentroidRadius = radius;
    RunFrame();
    EXPECT_EQ(flags().Quant.pfCentroid, expected) << radius;
  }
}

}  // namespace

// The computations object: its stage chain on the message loop, the pass/fail
// checks, the completed results, the frame header, settings notifications and
// the automatic aperture.
#include "morvane/compute/compute.h"
#include "morvane/records/messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "testing/morvane/config_fixture.h"
#include "platform/win/message_queue.h"
#include "platform/win/post.h"
#include "testing/message_recorder.h"
#include "testing/morvane/beam_frames.h"
#include "testing/morvane/frame_store_fake.h"
#include "testing/scripted_message_boxes.h"

namespace {

using testing_kit::GaussianBeam;
using testing_kit::TestFrame;

// Opens the settings copy and the M2 results, which the tests set directly.
class ChainComputations : public TComputations {
 public:
  using TComputations::TComputations;
  // Returns a reference into the object's own settings copy. A write through it bypasses config_,
  // so no notification is posted, and it lasts until a relayed kComputationsChanged replaces the
  // copy.
  ComputationsStruct& comp() { return Comp; }
  M2ResultsStruct& m2_results() { return M2Results; }
};

// The default measurement target, deliberately off the pixel grid and wider than tall. The radii
// 14 and 9 give 4-sigma widths of 28 and 18, and the fractional centre makes the tests sensitive
// to rounding to whole pixels.
TestFrame Beam(double counts = 3000) {
  TestFrame f(160, 120);
  f.AddGaussian(GaussianBeam{80.3, 60.6, 14, 9, 0, counts});
  return f;
}

// Joins a real computations object to a fake frame store and a fake pass/fail object. No message
// loop runs by itself: stages wait in the thread's queue until a test calls RunChain, so a test
// can act between Compute and the rest of the chain.
class ComputeTest : public morvane_test::ConfigTest {
 protected:
  // Registering the objects comes before Drain so that whatever setup has posted is discarded and
  // the first RunChain of a test sees only that test's messages.
  ComputeTest() : config_(MakeConfig()), frames_(config_.get()), compute_(config_.get(), &frames_) {
    config_->SetComputations(&compute_);
    config_->SetPassFail(&pass_fail_);
    Drain();
  }

  HWND client() const { return window_.hwnd(); }

  // Relays what waits for the MDI client's window to the computations, as the
  // client does, until nothing is left; returns the stages posted meanwhile.
  std::vector<LPARAM> RunChain() {
    std::vector<LPARAM> stages;
    MSG msg;
    // Dispatching a stage may post further ones to the same window, and the loop picks those up
    // too. It therefore ends only when the queue is empty after a dispatch that posted nothing.
    while (PeekMessage(&msg, client(), 0, 0, PM_REMOVE)) {
      // Recorded before dispatch, so the list follows the order of the queue. Other messages, such
      // as settings notifications, are relayed below but leave no entry.
      if (msg.message == morvane::kResultsReady) stages.push_back(msg.lParam);
      TEventHandler::TEventInfo info(msg.message);
      if (compute_.Find(info)) compute_.Dispatch(info, msg.wParam, msg.lParam);
    }
    return stages;
  }
  // Removes messages without dispatching them, unlike RunChain: no handler runs, so a discarded
  // notification neither recomputes nor refreshes a settings copy.
  void Drain() {
    MSG msg;
    while (PeekMessage(&msg, client(), 0, 0, PM_REMOVE)) {
    }
  }
  std::vector<LPARAM> Measure(int frame, bool running = false) {
    compute_.Compute(frame, running);
    return RunChain();
  }
  // Measures frame 1 inside the automatic aperture of `multiplier` widths.
  void MeasureInAutomaticAperture(double multiplier) {
    ApertureStruct aperture = config_->GetAperture();
    // The shape in the settings is set to 0 so that the 3 later read from GetAutoAperture can only
    // come from the computations.
    aperture.DrawShape = 0;
    aperture.AutoAperture = true;
    aperture.AutoApertureMult = multiplier;
    config_->SetAperture(aperture);
    // Discards what the settings change posted, leaving the explicit Measure as the only
    // measurement. The new aperture still takes effect, although its notification was never
    // relayed.
    Drain();
    Measure(1);
  }

  // Declaration order matters: frames_ and compute_ are constructed from config_.get(), and
  // compute_ also keeps company with &frames_. Members are destroyed in reverse, so compute_ goes
  // first, while the objects it was given still exist.
  std::unique_ptr<morvane_test::TestConfig> config_;
  testing_kit::FakeFrameStore frames_;
  testing_kit::FakePassFail pass_fail_;
  ChainComputations compute_;
};

using Stages = std::vector<LPARAM>;

// Each case lists the full expected sequence. Quantities, widths and roundness are posted whatever
// the switches say, the enabled options follow in the fixed order Gauss, top hat, divergence,
// histogram, and completion is last.
TEST_F(ComputeTest, StagesFollowTheSettings) {
  const struct {
    const char* what;
    bool gauss, tophat, divergence, histogram;
    Stages posted;
  } kCases[] = {
      {"none",
       false,
       false,
       false,
       false,
       {morvane::kStageQuant, morvane::kStageWidths, morvane::kStageRoundness, morvane::kStageComplete}},
      {"divergence",
       false,
       false,
       true,
       false,
       {morvane::kStageQuant, morvane::kStageWidths, morvane::kStageRoundness, morvane::kStageDivergence,
        morvane::kStageComplete}},
      {"Gaussian fit",
       true,
       false,
       false,
       false,
       {morvane::kStageQuant, morvane::kStageWidths, morvane::kStageRoundness, morvane::kStageGauss,
        morvane::kStageComplete}},
      {"top hat and histogram",
       false,
       true,
       false,
       true,
       {morvane::kStageQuant, morvane::kStageWidths, morvane::kStageRoundness, morvane::kStageTophat,
        morvane::kStageHistogram, morvane::kStageComplete}},
      {"all",
       true,
       true,
       true,
       true,
       {morvane::kStageQuant, morvane::kStageWidths, morvane::kStageRoundness, morvane::kStageGauss,
        morvane::kStageTophat, morvane::kStageDivergence, morvane::kStageHistogram, morvane::kStageComplete}},
  };
  frames_.Load(1, Beam());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    compute_.comp().Gauss = c.gauss;
    compute_.comp().Tophat = c.tophat;
    compute_.comp().Divergence = c.divergence;
    compute_.comp().Histogram = c.histogram;
    // A new recorder for each case starts its message count at zero, which makes the counts noted
    // by the check comparable with indexes into c.posted.
    testing_kit::MessageRecorder recorder;
    // Each check runs before its stage is posted: note how many were posted.
    std::vector<std::pair<int, size_t>> checks;
    // The callback refers to checks and recorder, which live for one pass of the loop only. Each
    // pass must install its own callback before it measures.
    pass_fail_.on_stage = [&](int stage) { checks.emplace_back(stage, recorder.For(client()).size()); };

    EXPECT_EQ(Measure(1), c.posted);
    std::vector<testing_kit::RecordedMessage> expected;
    for (LPARAM stage : c.posted)
      expected.push_back(testing_kit::Posted(client(), morvane::kResultsReady, morvane::kResultsReady, stage));
    // Compares every message recorded for the client window, not only the stages RunChain
    // collects, so an extra message of another kind would fail here too.
    EXPECT_EQ(recorder.For(client()), expected);
    // Every stage but the histogram's is checked, just before it is posted.
    std::vector<std::pair<int, size_t>> expected_checks;
    // A check made just before stage i is posted sees i messages. With top hat and histogram the
    // posts are quantities 0, widths 1, roundness 2, top hat 3, histogram 4, completion 5; index 4
    // is skipped, so completion is still expected with 5.
    for (size_t i = 0; i < c.posted.size(); ++i) {
      if (c.posted[i] != morvane::kStageHistogram) expected_checks.emplace_back(static_cast<int>(c.posted[i]), i);
    }
    EXPECT_EQ(checks, expected_checks);
    EXPECT_EQ(compute_.GetResults(true).FrameNumber, 1);
  }
}

TEST_F(ComputeTest, StageCodesThatEndTheChainOrComplete) {
  frames_.Load(1, Beam());
  // A finished measurement gives the hand-posted stages below a valid current frame to work on;
  // with an invalid one, returning stages post completions instead.
  Measure(1);
  const struct {
    LPARAM stage;
    Stages posted;
  } kCases[] = {
      {0x1448, {morvane::kStageComplete}},  // never posted, taken as the histogram stage: completion next
      {morvane::kStageHistogram, {morvane::kStageComplete}},
      {morvane::kStageQuant, {}},
      {morvane::kStageRoundness, {}},
      {morvane::kStageComplete, {}},
      {morvane::kResultsReady, {}},  // outside the stage codes
      {morvane::kResultsShown, {}},
  };
  // Quantities and roundness post nothing when they come back. In a normal chain it is thus the
  // returning widths message that leads on to the optional stages or to completion.
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.stage);
    PostMessage(client(), morvane::kResultsReady, morvane::kResultsReady, c.stage);
    // RunChain also records the message posted by hand, and as the queue was empty before, that
    // message is the first element. The erase below relies on it being there.
    Stages posted = RunChain();
    posted.erase(posted.begin());  // the one posted here
    EXPECT_EQ(posted, c.posted);
  }
}

TEST_F(ComputeTest, CompletedResultsAndFrameHeader) {
  frames_.Load(1, Beam());
  frames_.Load(2, Beam(1000));
  Measure(1, /*running=*/true);
  const ResultsStruct done = compute_.GetResults(true);
  EXPECT_EQ(done.FrameNumber, 1);
  // The unary plus hands the gtest macro a temporary value instead of binding a reference to the
  // record's field.
  EXPECT_NEAR(+done.Quant.Centroid.x, 80.3, 0.05);
  EXPECT_NEAR(+done.Quant.BeamWidth.x, 28.0, 0.28);  // 4-sigma: twice the radius
  EXPECT_NEAR(+done.Quant.BeamWidth.y, 18.0, 0.18);
  EXPECT_NEAR(+done.Ellip.Roundness, done.Quant.BeamWidth.y / done.Quant.BeamWidth.x, 1e-12);
  // A running frame's quantitative results go into its header.
  EXPECT_EQ(std::memcmp(&frames_.GetInfo(1)->Quant, &done.Quant, sizeof done.Quant), 0);

  // Not running: the header keeps what it had.
  Measure(2, /*running=*/false);
  EXPECT_EQ(compute_.GetResults(true).FrameNumber, 2);
  // Frame 2 has a beam of 1000 counts, so a copied result would give a peak well above zero.
  EXPECT_EQ(+frames_.GetInfo(2)->Quant.Peak, 0.0);
}

TEST_F(ComputeTest, InvalidFramePostsOnlyCompletion) {
  frames_.Load(1, Beam());
  Measure(1);
  const ResultsStruct before = compute_.GetResults(true);
  // Forgets the checks of the valid frame, so that the list shows only what the invalid one
  // causes.
  pass_fail_.stages.clear();
  EXPECT_EQ(Measure(7), Stages{morvane::kStageComplete});
  const ResultsStruct after = compute_.GetResults(true);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_TRUE(pass_fail_.stages.empty());
  // GetResults(false) reads the results in progress, which already carry the requested number 7,
  // while the completed ones above still belong to frame 1.
  EXPECT_EQ(compute_.GetResults(false).FrameNumber, 7);
}

TEST_F(ComputeTest, FrameRemovedDuringTheChain) {
  compute_.comp().Gauss = true;
  frames_.Load(1, Beam());
  frames_.Load(2, Beam(1000));
  // Completing frame 2 first gives the completed results a known content that differs from
  // anything frame 1 would produce.
  Measure(2);
  const ResultsStruct before = compute_.GetResults(true);
  // Calls Compute without pumping. The first three stages are already in the queue when it
  // returns, which is why they still appear below although the frame is removed before any of them
  // is relayed.
  compute_.Compute(1, /*running=*/true);
  frames_.Remove(1);
  // Each queued stage that comes back posts its own completion; nothing more
  // is computed, the completed results and the header stay as they were.
  EXPECT_EQ(RunChain(), (Stages{morvane::kStageQuant, morvane::kStageWidths, morvane::kStageRoundness,
                                morvane::kStageComplete, morvane::kStageComplete, morvane::kStageComplete}));
  const ResultsStruct after = compute_.GetResults(true);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  // With running true a finished chain would have copied the quantities into this header; a peak
  // of 0 shows that the copy does not happen as early as Compute itself.
  EXPECT_EQ(+frames_.Frame(1)->header->Quant.Peak, 0.0);
}

TEST_F(ComputeTest, AutomaticCalibrationPostsOnlyCompletionWithTheQuantities) {
  // Enables an optional stage to show that automatic calibration skips it as well as the widths
  // and roundness.
  compute_.comp().Divergence = true;
  frames_.Load(1, Beam());
  config_->SetAutoCal(true);
  EXPECT_EQ(Measure(1), Stages{morvane::kStageComplete});
  EXPECT_TRUE(pass_fail_.stages.empty());
  const ResultsStruct done = compute_.GetResults(true);
  EXPECT_EQ(done.FrameNumber, 1);
  // The pixel lies 0.3 and 0.4 from the centre, so it holds 3000 * exp(-2 * (0.09 / 196 + 0.16 /
  // 81)), about 2985.4.
  EXPECT_NEAR(+done.Quant.Peak, 2985.0, 1.0);  // pixel (80, 61), 0.4 off the centre
  EXPECT_EQ(+done.Quant.BeamWidth.x, 0.0);     // widths are not computed
}

// An empty frame has a zero total to divide by. The exact comparisons with 0 also reject NaN,
// which equals nothing, and the top hat factor settles at 1.
TEST_F(ComputeTest, DarkFrameStillPostsEveryStage) {
  compute_.comp().Tophat = true;
  frames_.Load(1, TestFrame(160, 120));
  EXPECT_EQ(Measure(1), (Stages{morvane::kStageQuant, morvane::kStageWidths, morvane::kStageRoundness,
                                morvane::kStageTophat, morvane::kStageComplete}));
  const ResultsStruct done = compute_.GetResults(true);
  EXPECT_EQ(+done.Quant.ApertureTotal, 0.0);
  EXPECT_EQ(+done.Quant.BeamWidth.x, 0.0);
  EXPECT_EQ(+done.Quant.Diameter, 0.0);
  EXPECT_EQ(+done.Ellip.Roundness, 0.0);
  EXPECT_EQ(+done.Tophat.Whole.Factor, 1.0);
}

TEST_F(ComputeTest, WidthMethods) {
  TestFrame square(120, 100);
  square.FillRect(30, 20, 40, 40, 50);
  frames_.Load(1, square);
  // For 40 equal pixels the 4-sigma width is 4 * sqrt(133.25), about 46.17. The 10 and 90 percent
  // points of a uniform edge lie 32 pixels apart, and 32 * 1.561 is 49.952.
  const struct {
    int method;
    double width;
  } kCases[] = {
      {0, 4 * std::sqrt((40 * 40 - 1) / 12.0)},  // 4 sigma of 40 equal pixels
      {1, 49.952},                               // knife edge 10/90 x 1.561
      {2, 49.952},
      {3, 40},  // percent widths count whole pixels
      {4, 40},
      {9, 40},  // any other method: percent widths
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.method);
    compute_.comp().BeamWidthMethod = c.method;
    Measure(1);
    const ResultsStruct done = compute_.GetResults(true);
    EXPECT_NEAR(+done.Quant.BeamWidth.x, c.width, 1e-6);
    EXPECT_NEAR(+done.Quant.BeamWidth.y, c.width, 1e-6);
    EXPECT_EQ(+done.Ellip.Roundness, 1.0);
  }
}

// A frame file can carry any number of fraction bits; a pixel holds at most 15.
TEST_F(ComputeTest, FractionBitsOutsideThePixelAreLimited) {
  compute_.comp().Gauss = true;
  compute_.comp().Tophat = true;
  compute_.comp().Divergence = true;
  // One value below and one above the range of a pixel. In C++ a shift by a negative count, or by
  // 40 on a 32-bit integer, is undefined, so the count has to be limited before use.
  for (int fraction : {-3, 40}) {
    SCOPED_TRACE(fraction);
    // The header is changed after loading, in the stored frame itself, so the computations meet
    // the odd value as they would from a file.
    frames_.Load(1, Beam()).header->PixelBitsFraction = fraction;
    EXPECT_EQ(Measure(1).back(), morvane::kStageComplete);
    const ResultsStruct done = compute_.GetResults(true);
    EXPECT_TRUE(std::isfinite(done.Quant.ApertureTotal));
    EXPECT_GT(+done.Quant.BeamWidth.x, 0.0);
  }
}

TEST_F(ComputeTest, SettingsNotificationsRecomputeUnlessRunning) {
  frames_.Load(3, Beam());
  // The notifications carry no frame number; the recomputation takes the frame measured last, here
  // 3.
  Measure(3);
  const struct {
    UINT msg;
    bool recomputes;
  } kCases[] = {{morvane::kApertureChanged, true},
                {morvane::kCameraChanged, true},
                {morvane::kComputationsChanged, true},
                {morvane::kPassFailChanged, true},
                {morvane::kDisplayChanged, false}};
  for (bool running : {false, true}) {
    config_->SetRunning(running);
    for (const auto& c : kCases) {
      SCOPED_TRACE(testing::Message() << std::hex << c.msg << (running ? " running" : ""));
      PostMessage(client(), c.msg, c.msg, 0);
      const Stages posted = RunChain();
      // Nothing is posted if either reason holds: kApertureChanged recomputes when stopped but not
      // when running, and kDisplayChanged does neither time.
      EXPECT_EQ(posted.empty(), running || !c.recomputes);
      if (!posted.empty()) {
        EXPECT_EQ(compute_.GetResults(true).FrameNumber, 3);
      }
    }
  }
}

TEST_F(ComputeTest, ComputationsSettingsAreCopiedOnTheirNotification) {
  frames_.Load(1, Beam());
  ComputationsStruct comp = config_->GetComputations();
  comp.BeamWidthMethod = 3;
  config_->SetComputations(comp);  // posts kComputationsChanged
  // The copy changes only when the notification is relayed; Drain in place of RunChain would lose
  // it.
  RunChain();
  EXPECT_EQ(+compute_.comp().BeamWidthMethod, 3);
}

TEST_F(ComputeTest, AutomaticApertureAroundTheBeam) {
  // Knife-edge widths of a Gaussian are close to twice its radii: 20 x 10.
  TestFrame f(200, 160);
  // Widths of about 20 x 10 times the multiplier 2.0 give the 40 x 20 aperture expected below.
  f.AddGaussian(GaussianBeam{90.4, 70.2, 10, 5, 0, 3000});
  f.SetCounts(190, 150, 40);  // a stray pixel far outside
  frames_.Load(1, f);
  MeasureInAutomaticAperture(2.0);
  const ApertureStruct automatic = compute_.GetAutoAperture();
  EXPECT_EQ(automatic.DrawShape, 3);
  EXPECT_NEAR(+automatic.CenterXLoc, 90.4, 0.05);
  EXPECT_NEAR(+automatic.CenterYLoc, 70.2, 0.05);
  EXPECT_NEAR(+automatic.Major, 40.0, 0.8);
  EXPECT_NEAR(+automatic.Minor, 20.0, 0.4);
  EXPECT_EQ(automatic.Rotation, 0);
  // The measurement then looks only inside it: the stray pixel is left out.
  const ResultsStruct done = compute_.GetResults(true);
  EXPECT_LT(+done.Quant.ApertureTotal, +done.Quant.FrameTotal - 39);
}

TEST_F(ComputeTest, AutomaticApertureOfATallBeamIsNotCutShort) {
  TestFrame f(200, 200);
  // The widths are about 12 x 36, so the aperture is about 36 x 108. One only 36 high would end 18
  // pixels from the centre, one vertical radius, and lose over 4 percent of the energy.
  f.AddGaussian(GaussianBeam{100.3, 99.6, 6, 18, 0, 3000});  // three times taller than wide
  frames_.Load(1, f);
  MeasureInAutomaticAperture(3.0);
  // Nearly all the energy lies inside three knife-edge widths.
  const ResultsStruct done = compute_.GetResults(true);
  EXPECT_GT(+done.Quant.ApertureTotal, 0.999 * done.Quant.FrameTotal);
  EXPECT_NEAR(+done.Quant.BeamWidth.y, 36.0, 0.36);
}

TEST_F(ComputeTest, AllocationFailureDisablesTheComputations) {
  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  // The null third argument leads to the out-of-memory path. The message box appears inside the
  // constructor, so its answer must be scripted beforehand.
  ChainComputations disabled(config_.get(), &frames_, nullptr);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Not enough memory for Computations buffers.  Computations will be disabled.");
  EXPECT_EQ(boxes.shown()[0].caption, "Insufficient Memory");
  EXPECT_EQ(boxes.shown()[0].flags, MB_OK | MB_ICONEXCLAMATION);
  EXPECT_EQ(boxes.shown()[0].owner, nullptr);
  frames_.Load(1, Beam());
  disabled.Compute(1, true);
  PostMessage(client(), morvane::kResultsReady, morvane::kResultsReady, morvane::kStageWidths);
  // RunChain would relay to compute_, so the loop is repeated here for the disabled object. It
  // counts every message, which also shows that Compute above posted none.
  MSG msg;
  int posted = 0;
  while (PeekMessage(&msg, client(), 0, 0, PM_REMOVE)) {
    ++posted;
    TEventHandler::TEventInfo info(msg.message);
    if (disabled.Find(info)) disabled.Dispatch(info, msg.wParam, msg.lParam);
  }
  EXPECT_EQ(posted, 1);  // only the stage posted here
  // A disabled object has no histogram, so callers must be ready for a null pointer.
  EXPECT_EQ(disabled.GetHistogram(), nullptr);
}

TEST_F(ComputeTest, ResultsRecordsStartClearedAndReset) {
  EXPECT_EQ(compute_.GetHistogram()->BarMax, 0.0);
  // Puts something other than zero into the record, so that the comparison below tests the reset
  // and not just the initial state.
  compute_.m2_results().Artificial.M2 = TDblPoint(1.5, 1.7);
  compute_.ResetM2Results();
  const M2ResultsStruct zero{};
  const M2ResultsStruct m2 = compute_.GetM2Results();
  EXPECT_EQ(std::memcmp(&m2, &zero, sizeof zero), 0);
  const ResultsStruct cleared{};
  const ResultsStruct done = compute_.GetResults(true);
  EXPECT_EQ(std::memcmp(&done, &cleared, sizeof cleared), 0);
}

TEST_F(ComputeTest, StatisticsOfM2RunsAndTheirOverflowMessage) {
  compute_.m2_results().Artificial.M2 = TDblPoint(1.0, 2.0);
  compute_.UpdateStatistics();
  compute_.m2_results().Artificial.M2 = TDblPoint(3.0, 2.0);
  compute_.UpdateStatistics();
  M2StatisticsStruct s = compute_.GetStatistics();
  EXPECT_EQ(s.NumberRuns, 2);
  EXPECT_EQ(+s.Artificial.M2.x.Mean, 2.0);
  // Read through the configuration, which forwards to the computations registered with it in the
  // fixture. Runs of 1.0 and 3.0 give the mean 2.0 and the maximum 3.0.
  EXPECT_EQ(+config_->GetStatistics().Artificial.M2.x.Max, 3.0);

  testing_kit::ScriptedMessageBoxes boxes;
  boxes.Answer(IDOK);
  // 2 to the power 200 is itself a finite double, yet adding this run is reported as an overflow.
  // The reset drops the two good runs too, and the failing run is not counted, hence 0.
  compute_.m2_results().Laser.Rayleigh = TDblPoint(std::ldexp(1.0, 200), 1.0);
  compute_.UpdateStatistics();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Resetting Statistics to zero.");
  EXPECT_EQ(boxes.shown()[0].caption, "Statistics Overflow");
  EXPECT_EQ(boxes.shown()[0].flags, MB_OK | MB_ICONEXCLAMATION);
  EXPECT_EQ(compute_.GetStatistics().NumberRuns, 0);

  compute_.ResetStatistics();
  EXPECT_EQ(compute_.GetStatistics().NumberRuns, 0);
}

}  // namespace

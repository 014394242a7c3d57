// The neutral-density setting on the bench: the wheels end where the peak
// is inside its band, every entry tried is in the list, and each answer to
// the too-dim question leaves wheels, table, acquisition and records as the
// run expects them.
#include <string>

#include <gtest/gtest.h>

#include "morvane/m2/runs/tests/run_fixture.h"
#include "testing/scripted_dialogs.h"

namespace runs_test {
namespace {

using morvane::m2::kNDEntries;

TEST_F(RunTest, TheWheelsBringThePeakIntoItsBand) {
  const struct {
    double peak;  // without filters
    int start;    // the entry the wheels are at
  } cases[] = {{30000.0, 0}, {300000.0, 10}, {3000.0, 40}, {3500.0, 55}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.peak << " from " << c.start);
    BuildRun(SmallBeam(30.0, c.peak), c.start);
    const Records kept = Keep();
    EXPECT_EQ(Outcome([&] { mode_->SetNDFilter(c.start, 3); }), "");
    // The last frame taken is the one of the chosen entry.
    ASSERT_FALSE(mode_->frames.empty());
    const double peak = mode_->frames.back().Peak;
    EXPECT_GE(peak, 0.5 * 4096);
    EXPECT_LE(peak, 0.9 * 4096);
    for (const int entry : bar_.moves) EXPECT_TRUE(entry >= 0 && entry < kNDEntries) << entry;
    EXPECT_EQ(+config_->GetM2().NDIndex, bar_.moves.empty() ? c.start : bar_.moves.back());
    ExpectKept(kept);
    EXPECT_FALSE(mode_->capturing());
    if (mode_) client_.Remove(mode_.get());
    mode_.reset();
    TearDownRoad();
    bench_.reset();
  }
}

TEST_F(RunTest, APeakInsideTheBandMovesNothing) {
  BuildRun(SmallBeam(30.0, 0.7 * 4096), 0);
  ASSERT_EQ(+config_->GetM2().NDList[0].NDValue, 0);
  const Records kept = Keep();
  EXPECT_EQ(Outcome([&] { mode_->SetNDFilter(0, 2); }), "");
  EXPECT_TRUE(bar_.moves.empty());
  EXPECT_EQ(mode_->collected, 1);
  ExpectKept(kept);
}

TEST_F(RunTest, TooDimWithTheWheelsOpen) {
  // At zone 5 the run ends without a question.
  BuildRun(SmallBeam(30.0, 500.0), 0);
  EXPECT_EQ(Outcome([&] { mode_->SetNDFilter(0, 5); }), "xEND");
  EXPECT_TRUE(bar_.moves.empty());

  // Elsewhere the user answers under live video.
  const struct {
    int button;
    const char* outcome;
  } answers[] = {{morvane::m2::kButtonSkip, "xSKIP"},
                 {morvane::m2::kButtonAbort, "xABORT"},
                 {morvane::m2::kButtonEnd, "xEND"},
                 {IDCANCEL, "xSKIP"}};  // closed: nothing dimmer to try, the best seen is too dim
  for (const auto& a : answers) {
    SCOPED_TRACE(a.button);
    testing_kit::ScriptedDialogs dialogs;
    dialogs.Answer(a.button);
    const Records kept = Keep();
    const double table = bench_->optical_bench().table_position_mm();
    mode_->collected = 0;
    EXPECT_EQ(Outcome([&] { mode_->SetNDFilter(0, 3); }), a.outcome);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].caption, "Retry, Skip, Abort, End");
    EXPECT_EQ(dialogs.shown()[0].texts_in.at(18101).substr(0, 21), "The beam is too dim. ");
    // The wheels stay open, or go where the search left them; the table stays.
    for (const int entry : bar_.moves) EXPECT_TRUE(entry >= 0 && entry < kNDEntries) << entry;
    EXPECT_EQ(bench_->optical_bench().table_position_mm(), table);
    EXPECT_FALSE(mode_->capturing());
    EXPECT_EQ(mode_->request(), 0);
    ExpectKept(kept);
    bar_.moves.clear();
  }

  // Retry measures again from the same entry: brighter now, in the band.
  testing_kit::ScriptedDialogs dialogs;
  dialogs.Answer(morvane::m2::kButtonRetry,
                 [this](HWND) { bench_->optical_bench().set_attenuation(-std::log10(0.7 * 4096 / 500.0)); });
  mode_->collected = 0;
  EXPECT_EQ(Outcome([&] { mode_->SetNDFilter(0, 3); }), "");
  EXPECT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(mode_->collected, 2);
}

// Too bright with the darkest filters in: a question closed without an
// answer leaves the search to the filters that pass light; a blocking entry
// (opaque or shutter) never stays on the wheels, or every frame after it
// would be dark.
TEST_F(RunTest, TooBrightAtTheDarkestFiltersNeverLeavesTheWheelsBlocked) {
  BuildRun(SmallBeam(30.0, 3.0e9));
  const M2Struct m2 = config_->GetM2();
  int darkest = 0;
  for (int i = 0; i < kNDEntries; ++i) {
    if (m2.NDList[i].NDValue < morvane::m2::kOpaqueND) darkest = i;
  }
  ASSERT_LT(darkest + 1, kNDEntries) << "the list holds a blocking entry after the darkest";
  bar_.SetND(darkest);
  bar_.moves.clear();
  testing_kit::ScriptedDialogs dialogs;
  dialogs.Answer(IDCANCEL);
  const Records kept = Keep();
  const std::string outcome = Outcome([&] { mode_->SetNDFilter(darkest, 3); });
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].texts_in.at(18101).substr(0, 24), "The beam is too bright. ");
  for (const int entry : bar_.moves)
    EXPECT_LT(+m2.NDList[entry].NDValue, morvane::m2::kOpaqueND) << "entry " << entry << " blocks the beam";
  EXPECT_LT(+m2.NDList[config_->GetM2().NDIndex].NDValue, morvane::m2::kOpaqueND);
  EXPECT_EQ(outcome, "xSKIP") << "nothing reaches the band: the position is skipped";
  ExpectKept(kept);
}

}  // namespace
}  // namespace runs_test

// The results component's data and life cycle: defaults, patterns, the
// order of SetFrame and what it keeps of a frame's header, SetFrameArray.
#include "components/display/results/results.h"

#include <gtest/gtest.h>

#include <vector>

#include "components/display/results/tests/results_fixture.h"
#include "platform/vcl/sys_utils.h"

namespace components::display {
namespace {

using testing_results::MakeFrame;
using testing_results::MakeResults;

// Builds the component under two pairs of separators and checks the patterns it starts with. The
// settings have to be pinned before MakeResults, because the patterns are already in place when
// the constructor returns.
TEST(ResultsTest, RunTimeDefaultsAndPatternsFollowTheLocale) {
  const struct {
    char thousands, decimal;
    const char *p1, *p2, *p3, *p4, *p5;
  } kCases[] = {
      {',', '.', "#,##0", "#,##0.00", "#,##0.000", "0.000", "0.000e+00"},
      {'.', ',', "#.##0", "#.##0,00", "#.##0,000", "0,000", "0,000e+00"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.p2);
    vcl::TFormatSettings settings;
    settings.ThousandSeparator = c.thousands;
    settings.DecimalSeparator = c.decimal;
    const vcl::TScopedFormatSettings pinned(settings);
    const auto r = MakeResults();
    EXPECT_EQ(r->EnergyFormat.normal, c.p1);
    EXPECT_EQ(r->EnergyFormat.precise, c.p1);
    EXPECT_EQ(r->DensityFormat.normal, c.p2);
    EXPECT_EQ(r->LengthFormat.precise, c.p3);
    EXPECT_EQ(r->DivergenceFormat, c.p2);
    EXPECT_EQ(r->FractionFormat.normal, c.p4);
    EXPECT_EQ(r->AngleFormat.normal, "0");
    EXPECT_EQ(r->AngleFormat.precise, c.p4);
    EXPECT_EQ(r->BloomingFormat.precise, c.p3);
    EXPECT_EQ(r->AreaFormat.normal, c.p5);
    // These two patterns keep their point even where the decimal separator is a comma, unlike
    // FractionFormat, which turns into 0,000.
    EXPECT_EQ(r->ZLocationFormat, "0.0");
    EXPECT_EQ(r->NDFilterFormat, "0.00");
    // An assertion that ends the test here, because the next lines dereference RegUtil.
    ASSERT_NE(r->RegUtil, nullptr);
    EXPECT_EQ(r->RegUtil->Owner(), r.get());
    EXPECT_EQ(r->RegUtil->RootKey(), components::shared::hkHKEY_CURRENT_USER);
    EXPECT_EQ(r->RegUtil->BaseKey, "Software\\Quorveld\\VCL\\Debug");
  }
  // The pinned settings went out of scope with the loop, so this component is built under the
  // restored ones. The numeric defaults below do not depend on separators.
  const auto r = MakeResults();
  EXPECT_EQ(r->ClipLow, 0.1);
  EXPECT_EQ(r->ClipHigh, 0.9);
  EXPECT_EQ(r->Multiplier, 1.561);
  EXPECT_EQ(r->AutoApertureMult, 2.0);
  EXPECT_TRUE(r->AutoAperture);
  EXPECT_EQ(r->StepsMM, 50);
  EXPECT_EQ(r->FocalLength, 500.0);
  EXPECT_EQ(r->CalibratedEnergyUnits, 1);
  EXPECT_EQ(r->Frame, nullptr);
  EXPECT_FALSE(r->Results.Circular);
}

// The designing flag has to be on the form before the component is constructed, as the constructor
// decides there whether to create RegUtil and the patterns. Numeric defaults such as ClipHigh are
// set in either case.
TEST(ResultsTest, InTheDesignerNoRegistryAndNoPatterns) {
  vcl::TComponent form(nullptr);
  form.SetDesigning(true);
  // The form deletes its owned components when it goes out of scope, so a delete here would free
  // the object twice.
  auto* r = new TResults(&form);  // owned by the form
  EXPECT_EQ(r->RegUtil, nullptr);
  EXPECT_EQ(r->EnergyFormat.normal, "");
  EXPECT_EQ(r->ZLocationFormat, "");
  EXPECT_EQ(r->ClipHigh, 0.9);
}

// The header's table position and filter settings survive the reset; the
// rest, FrameNumber included, goes back to zero.
void LoadInputs(VCLHeader& h) {
  // FrameNumber, Peak and DivergenceY are loaded with nonzero values so that the tests can see
  // them cleared; the table position, wheels and filters are the ones expected to survive.
  h.Results.FrameNumber = 17;
  h.Results.ZLocation = {1234.0, 24.68, "24.7"};
  h.Results.WheelA = {3, 3, "3"};
  h.Results.FilterA = {1.5, 1.5, "1.50"};
  h.Results.WheelB = {4, 4, "4"};
  h.Results.FilterB = {0.5, 0.5, "0.50"};
  h.Results.Filter = {2.0, 2.0, "2.00"};
  h.Results.Peak = {99, 99, "99"};
  h.Results.DivergenceY = {5, 5, "5"};
}

// SetFrame still takes the frame and resets the header's results, but stops before any computing:
// no totals, no progress calls and an empty aperture.
TEST(ResultsTest, AnIncompleteFrameKeepsOnlyItsInputs) {
  auto frame = MakeFrame(8, 6, [](int, int) { return 100; });
  VCLHeader& h = *frame->GetHeader();
  // Clears the complete flag that MakeFrame sets.
  h.Flags = 0;
  LoadInputs(h);
  const auto r = MakeResults();
  std::vector<int> progress;
  r->OnProgress = [&](int step) { progress.push_back(step); };
  // A leftover from an earlier frame, which SetFrame must clear even when it computes nothing.
  r->Aperture.Major = 7;
  r->SetFrame(frame.get());
  EXPECT_EQ(r->Frame, frame.get());
  EXPECT_EQ(h.Results.FrameNumber, 0);
  EXPECT_EQ(h.Results.ZLocation.Value, 1234.0);
  EXPECT_EQ(h.Results.ZLocation.Text, "24.7");
  EXPECT_EQ(h.Results.WheelA.Value, 3);
  EXPECT_EQ(h.Results.FilterA.WorldValue, 1.5);
  EXPECT_EQ(h.Results.WheelB.Text, "4");
  EXPECT_EQ(h.Results.FilterB.Value, 0.5);
  EXPECT_EQ(h.Results.Filter.Value, 2.0);
  EXPECT_EQ(h.Results.Peak.Value, 0);
  EXPECT_EQ(h.Results.Peak.Text, "");
  EXPECT_EQ(h.Results.DivergenceY.Value, 0);
  EXPECT_EQ(h.Results.FrameTotal.Value, 0);  // nothing computed
  EXPECT_EQ(r->Aperture.Major, 0);
  EXPECT_TRUE(progress.empty());
}

TEST(ResultsTest, ACompleteFrameIsComputedAndWrittenBack) {
  auto frame = MakeFrame(64, 48, testing_results::Gaussian(30.3, 20.6, 5, 5));
  VCLHeader& h = *frame->GetHeader();
  LoadInputs(h);
  const auto r = MakeResults();
  std::vector<int> progress;
  // The callback runs inside SetFrame, so it can check the order of steps: by step 0 the header
  // must already hold the new aperture.
  r->OnProgress = [&](int step) {
    // The aperture reaches the header between the two calls.
    progress.push_back(step);
    if (step == 0) {
      EXPECT_EQ(h.Aperture.Major, r->Aperture.Major);
    }
  };
  r->SetFrame(frame.get());
  EXPECT_EQ(progress, (std::vector<int>{-1, 0}));
  EXPECT_EQ(h.Results.FrameNumber, 0);
  EXPECT_EQ(h.Results.ZLocation.Value, 1234.0);
  EXPECT_EQ(h.Results.Peak.Value, r->Results.Peak.Value);
  EXPECT_GT(h.Results.Peak.Value, 0);
  EXPECT_NEAR(h.Results.CentroidX.Value, 30.3, 0.05);
  EXPECT_EQ(h.Aperture.DrawShape, 0);
  // The automatic aperture is on by default with AutoApertureMult at 2.0, so the major axis is
  // twice the beam width just computed.
  EXPECT_NEAR(h.Aperture.Major, 2 * h.Results.BeamWidthX.Value, 1e-12);
  EXPECT_EQ(h.Aperture.CenterYLoc, r->Aperture.CenterYLoc);
  EXPECT_EQ(h.Results.GaussWidthX.Value, 0);  // stages that are off leave their fields
  EXPECT_EQ(h.Results.EffectivePower.Value, 0);
}

TEST(ResultsTest, ANullFrameOnlyResets) {
  auto frame = MakeFrame(16, 16, [](int x, int) { return x; });
  const auto r = MakeResults();
  r->SetFrame(frame.get());
  r->Results.Circular = true;
  // Proves that there was a total to clear; without it the zero expected after the null frame
  // would show nothing.
  ASSERT_GT(r->Results.FrameTotal.Value, 0);
  r->SetFrame(nullptr);
  EXPECT_EQ(r->Frame, nullptr);
  EXPECT_EQ(r->Results.FrameTotal.Value, 0);
  EXPECT_EQ(r->Aperture.Major, 0);
  EXPECT_TRUE(r->Results.Circular);  // the reset keeps it for the next frame
}

TEST(ResultsTest, SetFrameArrayCountsFromEntryOne) {
  std::vector<std::unique_ptr<TVCLFrame<int>>> frames;
  // Plain pointers, owned by the vector above. Only entries 0 to 7 get a frame; 8 and 9 stay null,
  // which leaves seven frames after the reference in entry 0.
  std::vector<TVCLFrame<int>*> array(10, nullptr);
  for (int i = 0; i <= 7; ++i) {
    frames.push_back(MakeFrame(4, 4, [](int, int) { return 1; }));
    array[i] = frames.back().get();
  }
  const auto r = MakeResults();
  EXPECT_TRUE(r->SetFrameArray(array.data()));  // seven frames: a caustic fit is made
  EXPECT_EQ(r->NumberOfFrames, 7);
  // The component keeps the caller's pointer and makes no copy of the table, so the array must
  // stay alive as long as the component may use it.
  EXPECT_EQ(r->FrameArray, array.data());
  array[0] = nullptr;  // the reference frame is not counted
  r->SetFrameArray(array.data());
  EXPECT_EQ(r->NumberOfFrames, 7);
}

}  // namespace
}  // namespace components::display

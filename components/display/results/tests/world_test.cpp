// World units and texts, the energy calibration, the monitor's flags and the
// statistics over runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "components/display/results/results.h"
#include "components/display/results/tests/results_fixture.h"
#include "testing/scripted_message_boxes.h"

namespace components::display {
namespace {

using testing_results::MakeFrame;
using testing_results::MakeResults;

// Walks the units 0 (pixels), 1 (micrometres) and 2 (millimetres) and the letters that select the
// kind of quantity. WorldResults converts the number, and the WorldString functions format a
// number that is already converted, which is why 2.5 and not 2500 goes into the text call.
TEST(WorldTest, UnitsAndTexts) {
  const auto r = MakeResults();
  r->SetPixelUnits(0);
  EXPECT_EQ(r->WorldResults(100, 'x'), 100);
  EXPECT_EQ(r->WorldStringLocationX(100, true, false), "100.00PX");
  r->SetPixelUnits(2);
  EXPECT_EQ(r->WorldResults(2500, 'y'), 2.5);
  EXPECT_EQ(r->WorldStringLocationY(2.5, true, false), "2.50mm");
  EXPECT_EQ(r->WorldResults(0.5, 'v'), 500);
  EXPECT_EQ(r->WorldStringDivergence(500, true, false), "500.00mrad");
  // For this kind the world value loses its sign, while FrameResults keeps it, so a negative value
  // does not survive the round trip.
  EXPECT_EQ(r->WorldResults(-2.0, 'n'), 2.0);
  EXPECT_EQ(r->FrameResults(-2.0, 'n'), -2.0);
  // An unknown letter gives -1 in both directions and an empty text, not an error.
  EXPECT_EQ(r->WorldResults(1, 'q'), -1.0);
  EXPECT_EQ(r->FrameResults(1, 'q'), -1.0);
  EXPECT_EQ(r->WorldStringResults(1, 'q', true, true), "");
  r->SetPixelUnits(9);  // not a unit: the text stays
  EXPECT_EQ(r->PixelUnitsText, "mm");
}

TEST(WorldTest, ScalesEnterLengthsAndAreasAndComeBack) {
  auto frame = MakeFrame(8, 8, [](int, int) { return 0; });
  const auto r = MakeResults();
  r->Frame = frame.get();
  r->SetPixelUnits(1);
  r->SetPixelHScale(5);
  r->SetPixelVScale(10);
  r->SetPixelHScale(0);  // refused
  EXPECT_EQ(r->PixelHScale, 5);
  EXPECT_EQ(r->WorldResults(1, 'x'), 10);
  // An area takes both scales: 5 x 10 = 50 square micrometres for one pixel.
  EXPECT_EQ(r->WorldResults(1, 'a'), 50);
  // The way back divides by the scale of the axis: 10 / 5 = 2 columns, 10 / 10 = 1 row.
  EXPECT_EQ(r->FrameResults(10, 'x'), 2);
  EXPECT_EQ(r->FrameResults(10, 'y'), 1);
}

TEST(WorldTest, FrameResultsGetTextsAndAnOvalBeamNoDiameter) {
  const auto r = MakeResults();
  r->SetPixelUnits(0);
  ResultsStruct results;
  results.CentroidX.Value = 100;
  results.Diameter.Value = 30;
  results.FrameNumber = 7;
  // WorldString leaves this text alone, so whatever the caller stored there stays.
  results.ValleyLocX.Text = "kept";
  results.Circular = true;
  r->WorldString(&results, true);
  EXPECT_EQ(results.CentroidX.Text, "100.00PX");
  EXPECT_EQ(results.Diameter.Text, "30.00PX");
  EXPECT_EQ(results.ValleyLocX.Text, "kept");
  results.Circular = false;
  r->WorldString(&results, true);
  EXPECT_EQ(results.Diameter.Text, "---");
  // Only the text is replaced by dashes; the converted number is still stored for an oval beam.
  EXPECT_EQ(results.Diameter.WorldValue, 30);
}

// A result that could not be computed reads "---", never as a number.
TEST(WorldTest, AFailedResultIsShownAsNoValue) {
  const auto r = MakeResults();
  r->SetPixelUnits(1);
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  ResultsStruct results;
  results.BeamWidthX.Value = kNaN;
  // A good value between failed ones, to show that each field is judged by itself.
  results.BeamWidthY.Value = 24;
  results.DivergenceX.Value = kInf;
  results.GaussGoodness.Value = -kInf;
  r->WorldString(&results, true);
  EXPECT_EQ(results.BeamWidthX.Text, "---");
  // The micro sign is the single byte B5, not its two-byte UTF-8 form. The escape ends before the
  // m, which is no hex digit.
  EXPECT_EQ(results.BeamWidthY.Text, "24.00\xB5m");
  EXPECT_EQ(results.DivergenceX.Text, "---");
  EXPECT_EQ(results.GaussGoodness.Text, "---");
  EXPECT_EQ(r->WorldStringEnergy(kNaN, true, false), "---");
}

// Calibration ties a total in counts to a known energy. Raw counts are stored times 128, so a
// total of 1280 is 10 counts; set against an energy of 10, that gives a factor of 1.0.
TEST(WorldTest, EnergyCalibration) {
  const auto r = MakeResults();
  r->SetCalibratedTotal(1280);
  r->SetCalibratedEnergyUnits(8);
  r->SetCalibratedEnergy(10);
  EXPECT_DOUBLE_EQ(r->EnergyConv, 1.0);
  // One pixel covers 1 square micrometre here and a square centimetre holds 1e8 of them. Doubling
  // the horizontal scale below doubles the area and halves the factor to 5e7.
  EXPECT_DOUBLE_EQ(r->DensityConv, 1e8);
  EXPECT_DOUBLE_EQ(r->WorldResults(1280, 'e'), 10);
  EXPECT_EQ(r->WorldStringEnergy(10, true, false), "1.000e+01 mJ");
  EXPECT_EQ(r->DensityUnitsText, " mJ/cm\xB2");
  r->SetPixelHScale(2);  // the density follows the pixel area
  EXPECT_DOUBLE_EQ(r->DensityConv, 5e7);
  r->SetCalibratedEnergyUnits(12);  // not a unit: the text stays
  EXPECT_EQ(r->EnergyUnitsText, " mJ");
  // An energy of zero takes the calibration away: both factors return to 1, the unit text empties
  // and the count patterns come back.
  r->SetCalibratedEnergy(0);
  EXPECT_EQ(r->EnergyConv, 1.0);
  EXPECT_EQ(r->DensityConv, 1.0);
  EXPECT_EQ(r->EnergyUnitsText, "");
  EXPECT_EQ(r->EnergyFormat.normal, "#,##0");
  EXPECT_EQ(r->DensityFormat.precise, "#,##0.000");
}

// The result is 1 for a pass, -1 for a fail and 0 when no test is switched on. With 10 percent
// around the reference 100 the band runs from 90 to 110, so 90.5 passes and 110.5 fails. A NaN
// must fail the minimum test, although each ordered comparison with NaN is false.
TEST(WorldTest, MonitorPassFail) {
  const auto r = MakeResults();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    bool use_min, use_max, use_percent;
    double value;
    int expected;
  } kCases[] = {
      {false, false, true, 90.5, 1},   {false, false, true, 109.5, 1}, {false, false, true, 89.5, -1},
      {false, false, true, 110.5, -1}, {true, false, false, nan, -1},  {true, false, false, 50, 1},
      {false, true, false, 150, -1},   {false, false, false, 1e9, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(r->MonitorPassFail(c.use_min, c.use_max, 10, 120, c.use_percent, 10, c.value, 100), c.expected);
  }
}

TEST(WorldTest, MonitorFlagsAgainstTheReferenceAndWithoutOne) {
  auto frame = MakeFrame(8, 8, [](int, int) { return 0; });
  auto reference = MakeFrame(8, 8, [](int, int) { return 0; });
  VCLHeader& h = *frame->GetHeader();
  // A stale flag, which must be cleared even though there is no reference to compare with.
  h.FlagPass = 9;
  const auto r = MakeResults();
  r->FalcMonitorCompute(frame.get());  // no run handed over
  EXPECT_EQ(h.FlagPass, 0);
  EXPECT_FALSE(r->SetFrameArray(nullptr));
  EXPECT_EQ(r->NumberOfFrames, 0);

  // Entry 0 is the reference frame, and the null after it ends the run.
  TVCLFrame<int>* run[] = {reference.get(), nullptr};
  r->SetFrameArray(run);
  reference->GetHeader()->Results.ApertureTotal.Value = 100;
  reference->GetHeader()->Results.BeamWidthX.WorldValue = 10;
  h.Results.ApertureTotal.Value = 105;
  h.Results.BeamWidthX.WorldValue = 20;
  // Test 0 compares ApertureTotal.Value and reports in FlagFrameTotal: 105 lies within 10 percent
  // of 100. Test 3 compares the world value of BeamWidthX: 20 exceeds the maximum of 15.
  r->MonitorTests[0].UsePercent = true;
  r->MonitorTests[0].Percent = 10;
  r->MonitorTests[3].UseMax = true;
  r->MonitorTests[3].Max = 15;
  r->FalcMonitorCompute(frame.get());
  EXPECT_EQ(h.FlagFrameTotal, 1);
  EXPECT_EQ(h.FlagBeamWidthX, -1);
  EXPECT_EQ(h.FlagBeamWidthY, 0);
  // The two summary flags are independent: one passed test sets FlagPass and one failed test sets
  // FlagFail, so both can be up at once.
  EXPECT_EQ(h.FlagPass, 1);
  EXPECT_EQ(h.FlagFail, -1);
  reference->GetHeader()->Flags = 0;  // incomplete reference
  r->FalcMonitorCompute(frame.get());
  EXPECT_EQ(h.FlagPass, 0);
  EXPECT_EQ(h.FlagFrameTotal, 0);
}

TEST(StatisticsTest, SumsMeanAndDeviation) {
  const auto r = MakeResults();
  StatStruct s{0, 0, 5, 5, -7, 99};  // the first value sets the extremes
  // The second argument is the number of values including this one. With a single value the
  // deviation is 0, as there is no spread to divide by n - 1.
  r->Accumulate(s, 1, 1.0);
  EXPECT_EQ(s.Mean, 1);
  EXPECT_EQ(s.Min, 1);
  EXPECT_EQ(s.Max, 1);
  EXPECT_EQ(s.Dev, 0);
  s = StatStruct{};
  r->Accumulate(s, 1, 1.0);
  r->Accumulate(s, 2, 3.0);
  EXPECT_EQ(s.Sum, 4);
  EXPECT_EQ(s.SumSqr, 10);
  EXPECT_EQ(s.Mean, 2);
  // Sample deviation: (10 - 4 x 4 / 2) / (2 - 1) = 2, then the root.
  EXPECT_DOUBLE_EQ(s.Dev, std::sqrt(2.0));
  EXPECT_EQ(s.Min, 1);
  EXPECT_EQ(s.Max, 3);
  StatStruct same{};
  for (int n = 1; n <= 3; ++n) r->Accumulate(same, n, 0.1);
  EXPECT_LT(same.Dev, 1e-8);  // a rounding variance gives no NaN
  // NaN would fail this comparison and the one before it, so the pair also rules out the root of a
  // slightly negative variance.
  EXPECT_GE(same.Dev, 0.0);
}

TEST(StatisticsTest, RunsAndTheOverflowMessage) {
  testing_kit::ScriptedMessageBoxes boxes;
  const auto r = MakeResults();
  r->M2Results.Laser.M2 = {1.5, 2.5};
  r->M2Results.Artificial.FocalBeamWidth = {9, 9};
  r->AddStatistics();
  r->M2Results.Laser.M2 = {2.5, 3.5};
  r->AddStatistics();
  EXPECT_EQ(r->Statistics.NumberRuns, 2);
  EXPECT_EQ(r->Statistics.Laser.M2.x.Mean, 2);
  EXPECT_EQ(r->Statistics.Laser.M2.y.Max, 3.5);

  // The square, 1e400, is beyond the largest double of about 1.8e308, so the sum of squares
  // overflows. The scripted answer must be queued before the call that opens the box.
  r->M2Results.Laser.Asymmetry = 1e200;
  boxes.Answer(1);
  r->AddStatistics();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Statistics Overflow.\nResetting Statistics to Zero");
  // The overflowing run is not counted either; the next good one starts again at 1.
  EXPECT_EQ(r->Statistics.NumberRuns, 0);
  EXPECT_FALSE(r->StatisticsOverflow);
  r->M2Results.Laser.Asymmetry = 1;
  r->AddStatistics();
  EXPECT_EQ(r->Statistics.NumberRuns, 1);

  // A host's own record: left unchanged, the flag holds until the next run.
  StatStruct own{1e200, 1e300, 0, 0, 0, 0};
  boxes.Answer(1);
  r->Accumulate(own, 2, 1e200);
  EXPECT_EQ(own.Sum, 1e200);
  EXPECT_TRUE(r->StatisticsOverflow);
  // The flag is still up from the call before, and no further box appears: the two shown are one
  // for each overflow.
  r->Accumulate(own, 3, 1.0);
  EXPECT_EQ(boxes.shown().size(), 2u);
}

}  // namespace
}  // namespace components::display

/*
 * Tests how settings and results become the text rows of the results window. A test fills the
 * copies held by rows_, switches sections on or off, rebuilds the lists and looks a row up by its
 * label. Labels, values, units and pass/fail flags are parallel lists with one entry per row, and
 * the statistics list has four entries per row. Further tests join the rows into comma-separated
 * lines and put thousands separators into a number.
 */
#include "morvane/results/result_rows.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "morvane/results/tests/results_fixture.h"

namespace {

// Uses ResultRows without a window, so the texts can be tested with no painting or MDI client.
class ResultRowsTest : public results_test::ResultsTest {
 protected:
  ResultRowsTest() : rows_(config_.get(), &frames_) {
    AddFrame(1, 1);  // binning 2 x 2
    rows_.Copies.Results.FrameNumber = 1;
    // rows_ works on its own copies of the camera and computation settings. Tests change them
    // there and leave the configuration as it is, whereas the section switches go through the
    // configuration in SetSections.
    rows_.Camera = config_->GetCamera();
    rows_.Computations = config_->GetComputations();
  }

  // Changes four switches in a copy of the M2 settings and keeps the rest. The rows show the
  // change after the next Rebuild.
  void SetSections(bool statistics, bool realTime, bool afterLens, bool kDisplay = false) {
    M2Struct m2 = config_->GetM2();
    m2.Statistics = statistics;
    m2.RealTime = realTime;
    m2.AfterLens = afterLens;
    m2.KDisplay = kDisplay;
    config_->SetM2(m2);
    // rows_ keeps its own flag for K labels, which has to agree with KDisplay in the
    // configuration.
    rows_.KLabels = kDisplay;
  }

  // Rebuilds both lists together so that a row index found among the labels fits the values, units
  // and flags.
  void Rebuild() {
    rows_.MakeLabelsList();
    rows_.MakeValuesList();
  }

  // Row of the label `label`, -1 when there is none.
  int Row(const char* label) const {
    // Returns the first match. A label such as M2 X can stand in both the real-time and the laser
    // section, and then the real-time row is found.
    for (int i = 0; i < rows_.RowCount(); ++i)
      if (std::strcmp(rows_.GetLabelsList()[i], label) == 0) return i;
    return -1;
  }
  // The label must exist, since a -1 from Row would be used as an index here and in Unit. Tests
  // that are unsure check Row first.
  std::string Value(const char* label) const { return rows_.GetValuesList()[Row(label)]; }
  std::string Unit(const char* label) const { return rows_.GetUnitsList()[Row(label)]; }
  // The list is flat with four texts per row, in the order mean, deviation, minimum, maximum: row
  // 21, column 2 is entry 86.
  std::string Stat(int row, int column) const { return rows_.GetValuesStatList()[row * 4 + column]; }

  morvane::ResultRows rows_;
};

TEST_F(ResultRowsTest, DefaultSettingsShowTheQuantitativeAndTheLaserSections) {
  SetSections(false, false, false);
  Rebuild();
  // A heading with 6 quantitative rows and a heading with 14 laser rows make 22, of which 20 carry
  // values.
  ASSERT_EQ(rows_.RowCount(), 22);
  EXPECT_STREQ(rows_.GetLabelsList()[0], "--Quantitative--4 Sigma");
  EXPECT_STREQ(rows_.GetLabelsList()[1], "Total");
  EXPECT_STREQ(rows_.GetLabelsList()[6], "Z Location");
  EXPECT_STREQ(rows_.GetLabelsList()[7], "--Laser------------");
  EXPECT_STREQ(rows_.GetLabelsList()[21], "Asymmetry");
  EXPECT_STREQ(rows_.GetValuesList()[7], "--------------------------------------------------");
  EXPECT_STREQ(rows_.GetUnitsList()[7], "---------------");
  // The entry after the last row is an empty text, which ends the list.
  EXPECT_STREQ(rows_.GetLabelsList()[22], "");
}

TEST_F(ResultRowsTest, EverySectionOnGivesFortyOneRowsWithTheirStatistics) {
  SetSections(true, true, true);
  rows_.Copies.Statistics.NumberRuns = 3;
  // The last four numbers are the mean, deviation, minimum and maximum shown in row 21; the first
  // two do not appear in the columns.
  rows_.Copies.Statistics.Laser.M2.x = {0, 0, 1.25, 0.5, 1.0, 1.5};
  rows_.Copies.M2Results.Artificial.NumberOfFrames = 12;
  Rebuild();
  // The sections take 7, 2, 5, 15 and 12 rows, which puts their headings at 0, 7, 9, 14 and 29.
  ASSERT_EQ(rows_.RowCount(), 41);
  const struct {
    int row;
    const char* label;
  } kHeadings[] = {{0, "--Quantitative--4 Sigma"},
                   {7, "--Statistics------------"},
                   {9, "--Real Time M\xB2----------"},
                   {14, "--Laser------------"},
                   {29, "--After Lens------------"}};
  for (const auto& h : kHeadings) EXPECT_STREQ(rows_.GetLabelsList()[h.row], h.label);

  const std::string dashes(50, '-');
  const struct {
    int row;
    const char* texts[4];
  } kStats[] = {
      {0, {dashes.c_str(), dashes.c_str(), dashes.c_str(), dashes.c_str()}},
      {1, {"", "", "", ""}},  // the quantitative rows have none
      {7, {dashes.c_str(), dashes.c_str(), dashes.c_str(), dashes.c_str()}},
      {8, {"3", "3", "3", "3"}},  // the number of runs in every column
      {9, {"", "", "", ""}},      // the real-time section has no table, not even dashes
      {12, {"", "", "", ""}},
      {14, {dashes.c_str(), dashes.c_str(), dashes.c_str(), dashes.c_str()}},
      {21, {"1.25", "0.50", "1.00", "1.50"}},  // M2 X of the laser
      {29, {dashes.c_str(), dashes.c_str(), dashes.c_str(), dashes.c_str()}},
      {30, {"", "", "", ""}},  // Number in Run
  };
  for (const auto& s : kStats) {
    SCOPED_TRACE(s.row);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Stat(s.row, c), s.texts[c]) << c;
  }
  EXPECT_EQ(Value("Number in Run"), "12");
}

TEST_F(ResultRowsTest, QuantitativeHeadingNamesTheWidthMethod) {
  // The clip level appears in the heading only for methods 3 and 4, with two decimals. The others
  // carry a 50 here to show that it is left out.
  const struct {
    int method;
    double clip;
    const char* label;
  } kCases[] = {
      {0, 50, "--Quantitative--4 Sigma"},
      {1, 50, "--Quantitative--90/10 Knife Edge"},
      {2, 50, "--Quantitative--Knife Edge"},
      {3, 86.5, "--Quantitative--86.50 % of Energy"},
      {4, 13.5, "--Quantitative--13.50 % of Peak"},
      {9, 50, "--Quantitative--"},  // a method outside the list (from a file) names none
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.method);
    rows_.Computations.BeamWidthMethod = c.method;
    rows_.Computations.ClipHigh = c.clip;
    Rebuild();
    EXPECT_STREQ(rows_.GetLabelsList()[0], c.label);
  }
}

TEST_F(ResultRowsTest, ValueAndUnitTextsFollowTheirKind) {
  rows_.Camera.PixelHScale = 2.0;
  // The two scales differ so that a mix-up of the axes would show: 10 x 2 x 2 = 40 for X, but 20 x
  // 2 x 3 = 120 for Y.
  rows_.Camera.PixelVScale = 3.0;
  rows_.Camera.PixelUnits = 1;
  auto& copies = rows_.Copies;
  copies.Results.Quant.ApertureTotal = 1000;  // counts at binning 2 x 2
  copies.Results.Quant.Peak = 1234.5;
  copies.Results.Quant.BeamWidth = TDblPoint(10, 20);
  copies.Results.Quant.ZLocation = 125;  // steps, 50 per mm
  copies.M2Results.Laser.M2 = TDblPoint(2, 0);
  copies.M2Results.Laser.WaistLocation = TDblPoint(-12.3456, 1e300);
  copies.M2Results.Laser.Divergence = TDblPoint(1.5, 1.5);
  copies.M2Results.Laser.BPP = TDblPoint(2.578e-4, 2.578e-4);  // mm rad: M2 1.28 at 632.8 nm
  copies.M2Results.Laser.Astigmatism = -0.126;
  // With the real-time section off, the M2 labels stand for the laser rows, the ones filled above.
  SetSections(false, false, false);
  Rebuild();
  // The peak 1234.5 lies exactly halfway between two four-digit forms and is printed with the even
  // digit, 1.234e+03. The Z location is 125 / 50 = 2.50, and the BPP is multiplied by 1000 to go
  // from rad to mrad.
  const struct {
    const char* label;
    const char* value;
    const char* unit;
  } kCases[] = {
      {"Total", "4000", ""},  // uncalibrated: a count, times the binned pixels
      {"Peak", "1.234e+03", ""},
      {"Width X", "4.000e+01", "um"},  // rotation 0: 10 px x 2 x 2 um
      {"Width Y", "1.200e+02", "um"},  // 20 px x 2 x 3 um
      {"Z Location", "2.50", ""},
      {"M\xB2 X", "2.00", ""},
      {"M\xB2 Y", "0.00", ""},
      {"Waist Loc X", "-12.35", "mm"},
      {"Waist Loc Y", "1.000e+300", "mm"},  // too long for the fixed form
      {"Divergence X", "1.500e+00", "mrad"},
      {"BPP X", "2.578e-01", "mm mrad"},  // stored in mm rad, shown in mm mrad
      {"Astigmatism", "0.13", ""},        // the magnitude, without a sign
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    // Stops the test when a label is missing, before Value and Unit would index with -1.
    ASSERT_GE(Row(c.label), 0);
    EXPECT_EQ(Value(c.label), c.value);
    EXPECT_EQ(Unit(c.label), c.unit);
  }
}

// K is 1 / M2, so 4 gives 0.25 and 2 gives 0.50. An M2 of 0 has no inverse and is shown as 0.00.
TEST_F(ResultRowsTest, KDisplayShowsTheInverseUnderKLabels) {
  rows_.Copies.M2Results.Laser.M2 = TDblPoint(2, 0);
  rows_.Copies.M2Results.M2RealTime = TDblPoint(4, 4);
  SetSections(false, true, false, true);
  Rebuild();
  EXPECT_EQ(Row("M\xB2 X"), -1);
  EXPECT_EQ(Value("K X"), "0.25");  // the real-time row comes first
  // The K X label now occurs twice and Row finds the real-time one, so the laser row is reached
  // from its heading: seven rows on, as M2 X is.
  const int laser = Row("--Laser------------");
  EXPECT_STREQ(rows_.GetLabelsList()[laser + 7], "K X");
  EXPECT_STREQ(rows_.GetValuesList()[laser + 7], "0.50");
  EXPECT_STREQ(rows_.GetValuesList()[laser + 8], "0.00");  // an M2 of 0
}

TEST_F(ResultRowsTest, CalibratedTotalsAndDensitiesCarryTheEnergyUnits) {
  rows_.Computations.EnergyOfBeam = 2.0;
  rows_.Computations.EnergyConv = 0.5;
  rows_.Computations.DensityConv = 0.25;
  rows_.Computations.EnergyUnits = 1;
  rows_.Camera.PixelUnits = 2;
  rows_.Copies.Results.Quant.ApertureTotal = 1000;
  rows_.Copies.Results.Quant.Peak = 100;
  Rebuild();
  // Once calibrated, the total is no longer printed as a whole count but in exponent form with its
  // unit. The peak is 100 x 0.25 = 25 and its unit adds the area.
  EXPECT_EQ(Value("Total"), "2.000e+03");
  EXPECT_EQ(Unit("Total"), "mJ");
  EXPECT_EQ(Value("Peak"), "2.500e+01");
  EXPECT_EQ(Unit("Peak"), "mJ/cm\xB2");
}

TEST_F(ResultRowsTest, PassFailFlagsFollowTheirRows) {
  rows_.Copies.PassFailFlags.Quant.pfApertureTotal = 1;
  rows_.Copies.PassFailFlags.Quant.pfBeamWidthY = -1;
  Rebuild();
  EXPECT_EQ(rows_.GetValuesPassFail()[Row("Total")], 1);
  EXPECT_EQ(rows_.GetValuesPassFail()[Row("Width Y")], -1);
  EXPECT_EQ(rows_.GetValuesPassFail()[Row("Peak")], 0);
  // Row 0 is a heading and has no test, so its flag stays 0, as does that of a value without a
  // result.
  EXPECT_EQ(rows_.GetValuesPassFail()[0], 0);
}

TEST_F(ResultRowsTest, LinesJoinTheValueRowsOnly) {
  SetSections(false, false, false);
  Rebuild();
  char line[10240] = "";
  rows_.GetValues(line, sizeof line);
  std::string expected;
  for (int i = 0; i < rows_.RowCount(); ++i) {
    // A leading dash in the label marks a heading, which the joined lines leave out.
    if (rows_.GetLabelsList()[i][0] == '-') continue;
    if (!expected.empty()) expected += ',';
    expected += rows_.GetValuesList()[i];
  }
  EXPECT_EQ(line, expected);
  EXPECT_NE(line[0], ',');

  char labels[2048] = "";
  rows_.GetLabels(labels, sizeof labels);
  EXPECT_EQ(std::string(labels).substr(0, 33), "Total,Peak,Min,Width X,Width Y,Z ");
  char units[256] = "";
  rows_.GetUnits(units, sizeof units);
  // Rows without a unit still take their place as empty fields, so the units stay in step with the
  // labels and values.
  EXPECT_EQ(std::count(units, units + std::strlen(units), ','), 19);  // 20 value rows

  // With the run statistics each value brings its four columns.
  SetSections(true, false, false);
  Rebuild();
  char withStats[10240] = "";
  rows_.GetValues(withStats, sizeof withStats);
  // The total 0 is followed by its four empty statistics, which takes four commas; the fifth leads
  // to the next value.
  EXPECT_EQ(std::string(withStats).substr(0, 6), "0,,,,,");
  char statLabels[4096] = "";
  rows_.GetLabels(statLabels, sizeof statLabels);
  EXPECT_EQ(std::string(statLabels).substr(0, 37), "Total,Mean,Deviation,Minimum,Maximum,");
}

TEST_F(ResultRowsTest, AShortBufferTakesWholeFieldsOnly) {
  rows_.Copies.Results.Quant.ApertureTotal = 1000;
  rows_.Copies.Results.Quant.Peak = 1234.5;
  Rebuild();
  // The two fields take 14 characters and the end mark one more. A comma would still fit into the
  // 16, but the next field would not, so neither is written.
  char line[16] = "";
  rows_.GetValues(line, sizeof line);
  EXPECT_STREQ(line, "4000,1.234e+03");  // "4000,1.234e+03,..." cut after the last whole field
}

// Groups are counted from the right and a minus sign is not a digit, so -123456 does not become
// -,123,456.
TEST(Commas, SeparatesThousands) {
  const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"1234567", "1,234,567"},
      {"123456", "123,456"},
      {"-12345", "-12,345"},
      {"-123456", "-123,456"},  // no comma after a lone sign
      {"-123", "-123"},
      {"999", "999"},
      {"1000", "1,000"},
      {"", ""},
      // Only the first 31 characters are taken.
      {"12345678901234567890123456789012345", "1,234,567,890,123,456,789,012,345,678,901"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.in);
    // Commas writes into the buffer it is given, so the literal is copied first. The longest
    // result, 31 digits with 10 commas, fits into 64 characters.
    char text[64];
    std::snprintf(text, sizeof text, "%s", c.in);
    morvane::Commas(text, sizeof text);
    EXPECT_STREQ(text, c.out);
  }
}

}  // namespace

// The range tables of the settings records: their limits as built, and the
// check of a whole record with the index of the failing value.
#include "morvane/records/ranges.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "morvane/records/settings_records.h"

namespace {

// "field(limits) field(limits) ..." in the order of the table's entries.
template <class Table>
std::string Describe(const Table& table) {
  // The list of entries belongs to the table's type, while the limits are read from the instance
  // passed in. A copy with changed limits would therefore show the same field names with other
  // numbers.
  std::string text;
  for (const RRange& entry : Table::Entries()) {
    // The separator goes in front of an entry, so the text neither starts nor ends with a space.
    if (!text.empty()) text += ' ';
    text += entry.field;
    text += entry.RangeString(&table);
  }
  return text;
}

// The limits as built at program start, entry by entry.
TEST(RangeTables, LimitsAsBuilt) {
  // Comparing one joined text pins the number and order of the entries as well as their limits.
  // Each piece of the literal except the last must end in a space, since adjacent literals are
  // joined with nothing between them.
  EXPECT_EQ(Describe(ApertureRange),
            "DrawShape(0,4) CenterXLoc(1.000e+00,1.000e+01) CenterYLoc(1.000e+00,1.000e+01) "
            "Major(1.000e+00,1.000e+01) Minor(1.000e+00,1.000e+01) Rotation(-90,90) "
            "DisplayShape(0,4) AutoAperture(0,1) AutoApertureMult(2.000e+00,3.000e+00)");
  // NumberFrames is built as 1 .. 0, which no number meets, and FrameBufferSize as 0 .. 0, which
  // admits just zero. Both need working limits before a real record can pass.
  EXPECT_EQ(Describe(CameraRange),
            "CameraName(0,32) CAMPath(0,260) CAMFile(0,260) Resolution(0,4) "
            "FrameBufferSize(0,0) NumberFrames(1,0) FramesNotSize(0,1) SyncSource(0,1) "
            "PixelBits(-15,15) PixelHScale(1.000e-03,1.000e+03) "
            "PixelVScale(1.000e-03,1.000e+03) PixelUnits(0,7) Gamma(1.000e-01,1.000e+01) "
            "Lens(0,1)");
  // An array field has one entry per element: 5 single fields, 8 labels, 7 PLL values and 4 window
  // fields make 24 entries.
  EXPECT_EQ(Describe(CameraSpecialRange),
            "SyncPolarity(0,1) ERCPolarity(0,1) TransferMode(0,3) ScanMode(0,1) Shutter(0,1) "
            "ShutterLabels[0](0,16) ShutterLabels[1](0,16) ShutterLabels[2](0,16) "
            "ShutterLabels[3](0,16) ShutterLabels[4](0,16) ShutterLabels[5](0,16) "
            "ShutterLabels[6](0,16) ShutterLabels[7](0,16) PLL[0](0,10000) PLL[1](0,10000) "
            "PLL[2](0,10000) PLL[3](0,10000) PLL[4](0,10000) PLL[5](0,10000) PLL[6](0,10000) "
            "HorizontalStart(0,2047) HorizontalSize(2,2048) VerticalStart(0,2047) "
            "VerticalSize(2,2048)");
  // CameraGain, CameraGainEffect and CameraBlack are arrays in the record but have one entry each
  // here, unlike the labels and PLL values above. IntegrateInterval, with equal limits, admits
  // just the value 1.
  EXPECT_EQ(Describe(CaptureRange),
            "CaptureMethod(0,4) CaptureInterval(1,100000) BlockLength(1,100000) "
            "PostFrameBuffer(0,1) PostFile(0,1) PostFileName(0,260) PostStart(1,100000) "
            "PostNumber(0,100000) CameraInput(0,3) CameraShutter(0,7) CameraGain(0,511) "
            "CameraGainEffect(8.000e-01,5.000e+00) CameraBlack(0,511) TriggerType(0,3) "
            "TriggerOutAlways(0,1) TriggerOutDelay(0,1) TriggerPolarity(0,1) "
            "TriggerInterval(1,100000) IntegrateInterval(1,1) VideoTriggerLevel(0,3) "
            "Summing(0,1) SummingFrames(2,256) Average(0,1) AverageFrames(2,256) "
            "GainCorrect(0,1) ReferenceSubtract(0,1) Convolution(0,5) ReferenceSource(0,2)");
  // The Time limit prints as a clock text of a count of seconds: 999 * 3600 + 59 * 60 + 59 =
  // 3599999.
  EXPECT_EQ(Describe(ComputationsRange),
            "EnergyOfBeam(0.000e+00,1.000e+12) EnergyOfFrame(-1.000e+12,1.000e+12) "
            "EnergyConv(-1.000e+12,1.000e+12) DensityConv(-1.000e+12,1.000e+12) "
            "EnergyUnits(0,10) Quant(0,1) BeamWidthMethod(0,4) ClipLow(1.000e+00,5.000e+01) "
            "ClipHigh(1.000e+00,9.900e+01) Multiplier(1.000e+00,1.000e+01) Ellip(0,1) "
            "Gauss(0,1) GaussMethod(0,1) Tophat(0,1) TophatMethod(0,2) Divergence(0,1) "
            "DivergenceMethod(0,1) FocalLength(0.000e+00,1.000e+04) "
            "Separation(0.000e+00,1.000e+04) XReferenceDiameter(0.000e+00,1.000e+12) "
            "YReferenceDiameter(0.000e+00,1.000e+12) Histogram(0,1) BucketSize(1,256) "
            "Statistics(0,1) StatisticsMethod(0,2) Time(:00,999:59:59) Frames(1,100000)");
  // ManualOrigin is a point, so its text shows two corners. As built, both corners are (0,0) and
  // no other point passes.
  EXPECT_EQ(Describe(DisplayRange),
            "BeamView2D(0,1) Cursors(0,3) CursorProfiles(0,1) Origin(0,4) "
            "ManualOrigin(0,0)-(0,0) BeamColors(0,4) ScaleType(0,5) Scale(0,5) "
            "BeamDisplay(0,6) ReferenceSource(0,2) LowerThreshold(0.000e+00,2.550e+02) "
            "UpperThreshold(0.000e+00,2.550e+02) ColorBar(0,1) CursorAxis(0,1) Crosshair(0,4) "
            "Grid(0,1) CrossHatch(0,1) Contour(0,1) WireFrame(0,1) Surface(0,1) Rotate(0,355) "
            "Tilt(0,90) Slice(0,0)");
  EXPECT_EQ(Describe(ExportRange),
            "ExportFileName(0,260) ExportPlot(0,1) ExportData(0,1) StartFrame(1,0) "
            "NumberFrames(0,0) BMP(0,1) FROG(0,1) AsciiComma(0,1) AsciiSpace(0,1) "
            "CursorData(0,1) ColumnRowSum(0,1)");
  EXPECT_EQ(Describe(FROGRange),
            "UseHeaderInfo(0,1) DelayIncrement(-1.000e+04,1.000e+04) "
            "WavelengthIncrement(-1.000e+04,1.000e+04) CenterWavelength(1.000e-03,1.000e+04)");
  // As built, StartFrame admits -2, -1 and 0, and NumberRecords just 0. The default record holds 1
  // in both, so it cannot pass until these limits are widened.
  EXPECT_EQ(Describe(LoadSaveRange), "FileName(0,260) StartRecord(1,100000) NumberRecords(0,0) StartFrame(-2,0)");
  EXPECT_EQ(Describe(LoggingRange),
            "DataLogging(-1,1) DataFileName(0,260) ResultsLogging(-1,1) ResultsFileName(0,260) "
            "ResultsFormat(0,1) ExportLogging(-1,1) ExportFileName(0,260) BMP(0,1) "
            "AsciiComma(0,1) AsciiSpace(0,1) CursorData(0,1) ColumnRowSum(0,1) "
            "LoggingMethod(0,2) NumberFrames(1,100000) Time(:00,999:59:59) PassFailFilter(0,2)");
  // The ZCal limits are the sums for ZFix, ZLens and ZCam: 500 + 0 + 0 = 500 and 1500 + 2000 + 100
  // = 3600. Changing a limit of one part means changing ZCal's too. StepsMM and StepsIndex are
  // pinned to their defaults, 50 and 25.
  EXPECT_EQ(Describe(M2Range),
            "LaserModel(0,32) SerialNumber(0,32) Comment(0,32) "
            "WaveLength(1.000e+02,1.000e+05) FocalLength(2.000e+01,2.000e+04) "
            "LaserLocation(0.000e+00,1.000e+05) ZStart(0.000e+00,4.000e+04) "
            "ZStop(0.000e+00,4.000e+04) ZStep(1.000e+00,2.000e+03) "
            "ZLocation(0.000e+00,4.000e+04) ZFix(5.000e+02,1.500e+03) "
            "ZLens(0.000e+00,2.000e+03) ZCam(0.000e+00,1.000e+02) "
            // Built as 5000 .. 1500 and 1 .. 0, which admit nothing: ZCal spans the
            // sums of its parts' limits, M2Mode its two modes.
            "ZCal(5.000e+02,3.600e+03) ZMin(0.000e+00,1.500e+03) M2Mode(0,1) RealTime(0,1) "
            "LiveVideo(0,1) AfterLens(0,1) KDisplay(0,1) Statistics(0,1) NumberOfRuns(2,256) "
            "StepsMM(50,50) StepRate(500,2500) StepsIndex(25,25) HomeOffset(0,200)");
  // A field that is a pair of limits, such as Total, still has one entry, and both its values
  // share the limits shown. That makes 47 entries: 18 single fields and 29 pairs.
  EXPECT_EQ(Describe(PassFailRange),
            "WhenResults(0,1) TTL(0,1) Beep(0,1) Stop(0,1) PassFail(0,1) "
            "Total(-1.000e+12,1.000e+12) PercentTotal(0.000e+00,1.000e+02) "
            "PeakFluence(-1.000e+12,1.000e+12) ValleyFluence(-1.000e+12,1.000e+12) "
            "Centroid(0,1) CentroidXLoc(-1.000e+12,1.000e+12) "
            "CentroidYLoc(-1.000e+12,1.000e+12) CentroidRadius(0.000e+00,1.000e+12) "
            "Major(0.000e+00,1.000e+12) Minor(0.000e+00,1.000e+12) "
            "Diameter(0.000e+00,1.000e+12) Roundness(0.000e+00,1.000e+00) Orientation(0,1) "
            "RotateOrientation(-90,90) RotateRange(0,90) GaussCentroid(0,1) "
            "GaussCentroidXLoc(-1.000e+12,1.000e+12) GaussCentroidYLoc(-1.000e+12,1.000e+12) "
            "GaussCentroidRadius(0.000e+00,1.000e+12) GaussWidthMajor(0.000e+00,1.000e+12) "
            "GaussWidthMinor(0.000e+00,1.000e+12) GaussHeight(-1.000e+12,1.000e+12) "
            "GaussCorrelation(0.000e+00,1.000e+00) GaussDeviation(0.000e+00,1.000e+12) "
            "GaussCentroidMinor(0,1) GaussCentroidRadiusMinor(0.000e+00,1.000e+12) "
            "GaussHeightMinor(-1.000e+12,1.000e+12) GaussCorrelationMinor(0.000e+00,1.000e+00) "
            "GaussDeviationMinor(0.000e+00,1.000e+12) TophatFluence(-1.000e+12,1.000e+12) "
            "TophatMean(-1.000e+12,1.000e+12) TophatDeviation(-1.000e+12,1.000e+12) "
            "TophatSDM(0.000e+00,1.000e+03) EffectiveArea(0.000e+00,1.000e+12) "
            "EffectiveDiameter(0.000e+00,1.000e+12) TophatFactor(0.000e+00,1.000e+00) "
            "TophatFluenceMinor(-1.000e+12,1.000e+12) TophatMeanMinor(-1.000e+12,1.000e+12) "
            "TophatDeviationMinor(-1.000e+12,1.000e+12) TophatSDMMinor(0.000e+00,1.000e+03) "
            "DivergenceMajor(0.000e+00,3.142e+03) DivergenceMinor(0.000e+00,3.142e+03)");
  EXPECT_EQ(Describe(PrintRange),
            "PrintM2Plot(0,1) PrintM2Results(0,1) PrintResults(0,1) SeparatePages(0,1) "
            "StartFrame(1,0) NumberFrames(0,0) DarkBackground(0,1)");
}

// Each entry reads the field it names, wherever the field lies.
TEST(RangeTables, EntriesFollowTheRecordFields) {
  // Entries are picked by position, so a new entry ahead of one moves its case to another field.
  // ShutterLabels[3] is 5 + 3 = 8 and PLL[3] is 5 + 8 + 3 = 16. The labels end at 11 + 8 * 16 =
  // 139, and two flag bytes put PLL[0] at 141. DivergenceMinor takes 18 bytes: two flags and two
  // packed doubles.
  const struct {
    const RRange* entry;
    std::size_t offset;
    std::size_t size;
  } kCases[] = {
      {&CameraSpecialStructRange::Entries()[8], offsetof(CameraSpecialStruct, ShutterLabels[3]), 16},
      {&CameraSpecialStructRange::Entries()[16], offsetof(CameraSpecialStruct, PLL[3]), 4},
      // After ShutterLabels come two flags that have no entry.
      {&CameraSpecialStructRange::Entries()[13], 141, 4},
      {&CaptureStructRange::Entries()[10], offsetof(CaptureStruct, CameraGain), 4},
      {&M2StructRange::Entries()[13], offsetof(M2Struct, ZCal), 4},
      {&PassFailStructRange::Entries()[46], offsetof(PassFailStruct, DivergenceMinor), 18},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.entry->field);
    EXPECT_EQ(c.entry->field_at, c.offset);
    EXPECT_EQ(c.entry->field_size, c.size);
  }
  // The pass/fail table lists every field in record order.
  const auto entries = PassFailStructRange::Entries();
  // The strict comparison with the entry before rules out a repeated field as well as a misplaced
  // one.
  for (std::size_t i = 1; i < entries.size(); ++i) {
    EXPECT_GT(entries[i].field_at, entries[i - 1].field_at) << entries[i].field;
  }
}

// Compare stops at the first value outside its limits, giving its position in index and its limits
// in text. When the whole record passes, index is the number of places checked and text is
// emptied.
TEST(RangeTables, WholeRecordPassesOrNamesItsFirstFailure) {
  int index = -1;
  // A non-empty start value shows that a passing check really clears the text.
  std::string text = "stale";

  // Built with the working limits a configuration would have.
  CameraStructRange camera_range = CameraRange;
  // The default record holds 128 here and 4 in NumberFrames, and neither passes as built. The new
  // limits go into a copy, because the check further down needs CameraRange unchanged.
  camera_range.FrameBufferSize.MAX = 1 << 20;
  camera_range.NumberFrames.MAX = 1000;
  CameraStruct camera = morvane::DefaultCameraStruct();
  EXPECT_TRUE(camera_range.Compare(camera, &index, &text));
  EXPECT_EQ(index, 14);  // every entry passed
  EXPECT_EQ(text, "");

  // As built, the frame store size admits nothing yet.
  EXPECT_FALSE(CameraRange.Compare(camera, &index, &text));
  // Four entries, CameraName to Resolution, pass first. NumberFrames at position 5 would fail as
  // well, but the check has already stopped.
  EXPECT_EQ(index, 4);
  EXPECT_EQ(text, "(0,0)");

  // The built-in aperture centre lies outside the table's 1 .. 10.
  EXPECT_FALSE(ApertureRange.Compare(morvane::DefaultApertureStruct(), &index, &text));
  // DrawShape passes at position 0, then CenterXLoc fails with its default of 16.0. CenterYLoc,
  // 15.0, is outside too but is not reached.
  EXPECT_EQ(index, 1);
  EXPECT_EQ(text, "(1.000e+00,1.000e+01)");

  // Index and text are optional.
  EXPECT_FALSE(ApertureRange.Compare(morvane::DefaultApertureStruct(), nullptr));
}

TEST(RangeTables, IndexStepsOverArrayEntries) {
  const CameraSpecialStruct good = morvane::DefaultCameraSpecialStruct();
  int index = -1;
  std::string text;
  ASSERT_TRUE(CameraSpecialRange.Compare(good, &index, &text));
  EXPECT_EQ(index, 24);

  // Five single fields and eight labels come before PLL[0].
  CameraSpecialStruct pll = good;
  // One above the limit of 10000, so this also pins the upper edge.
  pll.PLL[3] = 10001;
  EXPECT_FALSE(CameraSpecialRange.Compare(pll, &index, &text));
  EXPECT_EQ(index, 16);
  EXPECT_EQ(text, "(0,10000)");

  // A label that fills its slot without a terminator fails and is not read on.
  CameraSpecialStruct label = good;
  // All 16 bytes are overwritten, so the label has no end of its own. Reading it as a plain C
  // string would run into ShutterLabels[3].
  std::memset(label.ShutterLabels[2], 'x', 16);
  EXPECT_FALSE(CameraSpecialRange.Compare(label, &index, &text));
  // Five single fields, then the third label: 5 + 2 = 7.
  EXPECT_EQ(index, 7);
  EXPECT_EQ(text, "(0,16)");

  // A 15-character label fills its slot with its terminator and passes.
  std::memset(label.ShutterLabels[2], 'x', 15);
  // Byte 15 still holds the 'x' of the step before, since the second memset stops at byte 14.
  // Without this line the label would stay unterminated and fail again.
  label.ShutterLabels[2][15] = '\0';
  EXPECT_TRUE(CameraSpecialRange.Compare(label, &index, &text));
}

// A limit pair moves the index by three: a bad lower value is reported at the pair's start plus 1,
// a bad upper value at plus 2. PercentTotal starts at 8, so its values are 9 and 10. Positions in
// this table are therefore not entry numbers.
TEST(RangeTables, LimitPairsCountThreePlaces) {
  const PassFailStruct good = morvane::DefaultPassFailStruct();
  int index = -1;
  std::string text;
  ASSERT_TRUE(PassFailRange.Compare(good, &index, &text));
  EXPECT_EQ(index, 18 + 29 * 3);  // 18 single fields and 29 limit pairs

  const struct {
    const char* what;
    // A lambda without captures converts to this plain function pointer, so each case can carry
    // its own change.
    void (*change)(PassFailStruct&);
    int index;
    const char* text;
  } kCases[] = {
      // PercentTotal starts at 5 + 3 (five fields, then the pair Total).
      {"PercentTotal.Min", [](PassFailStruct& p) { p.PercentTotal.Min = -1; }, 9, "(0.000e+00,1.000e+02)"},
      {"PercentTotal.Max", [](PassFailStruct& p) { p.PercentTotal.Max = 101; }, 10, "(0.000e+00,1.000e+02)"},
      {"CentroidXLoc", [](PassFailStruct& p) { p.CentroidXLoc = 2e12; }, 5 + 4 * 3 + 1, "(-1.000e+12,1.000e+12)"},
      {"DivergenceMinor.Max", [](PassFailStruct& p) { p.DivergenceMinor.Max = 4000; }, 18 + 28 * 3 + 2,
       "(0.000e+00,3.142e+03)"},
      // Five flags, four pairs, four centroid fields, four pairs, two fields.
      {"RotateRange", [](PassFailStruct& p) { p.RotateRange = -1; }, 5 + 12 + 4 + 12 + 2, "(0,90)"},
      // A flag byte that is neither 0 nor 1, as a damaged file could hold.
      {"Beep byte 2", [](PassFailStruct& p) { std::memset(&p.Beep, 2, 1); }, 2, "(0,1)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh copy. A value left bad by an earlier case would be found first
    // and hide the one under test.
    PassFailStruct changed = good;
    c.change(changed);
    EXPECT_FALSE(PassFailRange.Compare(changed, &index, &text));
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(text, c.text);
  }
}

// The default record shows which element the single CameraGain entry reads: element 0 is held to 0
// .. 511, while element 1 is not looked at.
TEST(RangeTables, OnlyTheCurrentInputIsBounded) {
  CaptureStruct capture = morvane::DefaultCaptureStruct();
  int index = -1;
  ASSERT_TRUE(CaptureRange.Compare(capture, &index));

  // 600 is above the limit of 511, yet the record still passes.
  capture.CameraGain[1] = 600;
  EXPECT_TRUE(CaptureRange.Compare(capture, &index));

  capture.CameraGain[0] = 600;
  EXPECT_FALSE(CaptureRange.Compare(capture, &index));
  EXPECT_EQ(index, 10);

  // The limits are data: a 700-series board raises the gain's upper limit.
  CaptureStructRange board_700 = CaptureRange;
  // The record still holds 600 in both gains, and it now passes because 600 is below 16383. The
  // change is made in a copy, so CaptureRange keeps 511.
  board_700.CameraGain.MAX = 16383;
  EXPECT_TRUE(board_700.Compare(capture, &index));
}

TEST(RangeTables, IntegerPositionsMeetDoubleLimits) {
  M2StructRange m2_range = M2Range;
  M2Struct m2 = morvane::DefaultM2Struct();
  // The default ZCal is 0, below its lower limit of 500. With the defaults the sum is 1300 + 0 + 0
  // = 1300, which passes.
  m2.ZCal = m2.ZFix + m2.ZLens + m2.ZCam;
  // The default is 1 run, but the table asks for at least 2. StepRate likewise starts at 0, below
  // its minimum of 500.
  m2.NumberOfRuns = 2;
  m2.StepRate = 500;
  int index = -1;
  std::string text;
  EXPECT_TRUE(m2_range.Compare(m2, &index, &text)) << index << " " << text;

  // One above the upper limit. ZCal keeps the sum worked out earlier, 1300, so ZFix is the value
  // that fails.
  m2.ZFix = 1501;
  EXPECT_FALSE(m2_range.Compare(m2, &index, &text));
  EXPECT_EQ(index, 10);
  EXPECT_EQ(text, "(5.000e+02,1.500e+03)");

  // The table position follows ZMin .. ZCal once the remote layer sets it.
  m2.ZFix = 1300;
  // 1400 would pass the built limits of 0 .. 40000. It fails once the upper limit is taken from
  // ZCal, 1300. The limits are copied as numbers, so they do not follow a later change of ZCal.
  m2.ZLocation = 1400;
  m2_range.ZLocation = {double(m2.ZMin), double(m2.ZCal)};
  EXPECT_FALSE(m2_range.Compare(m2, &index, &text));
  // ZLocation comes just before ZFix, which was position 10.
  EXPECT_EQ(index, 9);
  EXPECT_EQ(text, "(0.000e+00,1.300e+03)");
}

}  // namespace

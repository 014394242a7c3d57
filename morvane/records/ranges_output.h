// Range tables of the output, M2 and pass/fail records, with their limits as
// built at program start. The frame-count upper limits built as 0 receive their
// working values from the remote-control layer when the capture settings are
// applied; `ZLocation` follows `ZMin` .. `ZCal` after every M2 change.
#pragma once

#include <span>

#include "morvane/records/range.h"
#include "morvane/records/settings_m2.h"
#include "morvane/records/settings_output.h"
#include "morvane/records/settings_passfail.h"

struct ExportStructRange : StructRange<ExportStructRange, ExportStruct> {
  Range<char*> ExportFileName{0, 260};
  Range<bool> ExportPlot{false, true};
  Range<bool> ExportData{false, true};
  // No frame number satisfies 1 <= n <= 0, so this range is empty until its upper limit is raised.
  // NumberFrames below differs, as 0 is already within its limits.
  Range<int> StartFrame{1, 0};
  Range<int> NumberFrames{0, 0};
  Range<bool> BMP{false, true};
  Range<bool> FROG{false, true};
  Range<bool> AsciiComma{false, true};
  Range<bool> AsciiSpace{false, true};
  Range<bool> CursorData{false, true};
  Range<bool> ColumnRowSum{false, true};

  static std::span<const RRange> Entries();
};

struct FROGStructRange : StructRange<FROGStructRange, FROGStruct> {
  Range<bool> UseHeaderInfo{false, true};
  Range<double> DelayIncrement{-10000.0, 10000.0};
  Range<double> WavelengthIncrement{-10000.0, 10000.0};
  // The centre wavelength must be above zero, while the two increments above may be negative or
  // zero.
  Range<double> CenterWavelength{0.001, 10000.0};

  static std::span<const RRange> Entries();
};

struct LoadSaveStructRange : StructRange<LoadSaveStructRange, LoadSaveStruct> {
  Range<char*> FileName{0, 260};
  Range<int> StartRecord{1, 100000};
  Range<int> NumberRecords{0, 0};
  // As built, -2, -1 and 0 are within range. Code that reads this field must expect negative
  // values, unlike StartFrame in the export and print tables, where the lower limit is 1.
  Range<int> StartFrame{-2, 0};

  static std::span<const RRange> Entries();
};

struct LoggingStructRange : StructRange<LoggingStructRange, LoggingStruct> {
  // The three logging fields are integers with three states, not switches. A plain test for
  // non-zero would treat -1 and 1 alike, so code that needs to tell them apart must compare with
  // the value.
  Range<int> DataLogging{-1, 1};
  Range<char*> DataFileName{0, 260};
  Range<int> ResultsLogging{-1, 1};
  Range<char*> ResultsFileName{0, 260};
  Range<int> ResultsFormat{0, 1};
  Range<int> ExportLogging{-1, 1};
  Range<char*> ExportFileName{0, 260};
  Range<bool> BMP{false, true};
  Range<bool> AsciiComma{false, true};
  Range<bool> AsciiSpace{false, true};
  Range<bool> CursorData{false, true};
  Range<bool> ColumnRowSum{false, true};
  Range<int> LoggingMethod{0, 2};
  // The upper limit is a working value from the start, so this range is usable before any capture
  // settings are applied.
  Range<int> NumberFrames{1, 100000};
  Range<long> Time{0, 3599999};
  Range<int> PassFailFilter{0, 2};

  static std::span<const RRange> Entries();
};

// The integer position fields carry double limits: the M2 dialogs bound their
// typed values with them.
struct M2StructRange : StructRange<M2StructRange, M2Struct> {
  Range<char*> LaserModel{0, 32};
  Range<char*> SerialNumber{0, 32};
  Range<char*> Comment{0, 32};
  Range<double> WaveLength{100.0, 100000.0};
  Range<double> FocalLength{20.0, 20000.0};
  Range<double> LaserLocation{0.0, 100000.0};
  // Start and stop are limited one by one: a start of 40000 with a stop of 0 is within both
  // ranges, so their order is not covered here.
  Range<double> ZStart{0.0, 40000.0};
  Range<double> ZStop{0.0, 40000.0};
  // The step is at least 1, so a walk from start to stop always moves on. A step of 0 would stay
  // at the start.
  Range<double> ZStep{1.0, 2000.0};
  // The built range lasts until the first M2 change, after which it follows the other fields. With
  // ZMin 100, ZFix 1000, ZLens 500 and ZCam 50, ZCal is 1550 and this range becomes 100 .. 1550.
  Range<double> ZLocation{0.0, 40000.0};
  // The limits of this field, ZLens and ZCam determine those of ZCal: 500 + 0 + 0 = 500 at the low
  // end and 1500 + 2000 + 100 = 3600 at the high end. Changing one of the three means working out
  // ZCal's limits again.
  Range<double> ZFix{500.0, 1500.0};
  Range<double> ZLens{0.0, 2000.0};
  Range<double> ZCam{0.0, 100.0};
  // ZCal is always ZFix + ZLens + ZCam, so it spans the sums of their limits.
  Range<double> ZCal{500.0, 3600.0};
  Range<double> ZMin{0.0, 1500.0};
  Range<int> M2Mode{0, 1};  // 0 manual, 1 automatic
  Range<bool> RealTime{false, true};
  Range<bool> LiveVideo{false, true};
  Range<bool> AfterLens{false, true};
  Range<bool> KDisplay{false, true};
  Range<bool> Statistics{false, true};
  Range<int> NumberOfRuns{2, 256};
  // Equal limits pin the field to one value, 50 here and 25 for StepsIndex, while StepRate between
  // them has a real span.
  Range<int> StepsMM{50, 50};
  Range<int> StepRate{500, 2500};
  Range<int> StepsIndex{25, 25};
  Range<int> HomeOffset{0, 200};

  static std::span<const RRange> Entries();
};

// One entry per field, in the order of the record.
struct PassFailStructRange : StructRange<PassFailStructRange, PassFailStruct> {
  Range<int> WhenResults{0, 1};
  Range<bool> TTL{false, true};
  Range<bool> Beep{false, true};
  Range<bool> Stop{false, true};
  Range<bool> PassFail{false, true};
  // Limits of a PassFailDbl field are given as two plain doubles, just as for a double field. The
  // symmetric 1e12 bounds admit negative values, while fields such as widths and diameters start
  // at 0.
  Range<PassFailDbl> Total{-1e12, 1e12};
  Range<PassFailDbl> PercentTotal{0.0, 100.0};
  Range<PassFailDbl> PeakFluence{-1e12, 1e12};
  Range<PassFailDbl> ValleyFluence{-1e12, 1e12};
  Range<bool> Centroid{false, true};
  Range<double> CentroidXLoc{-1e12, 1e12};
  Range<double> CentroidYLoc{-1e12, 1e12};
  Range<double> CentroidRadius{0.0, 1e12};
  Range<PassFailDbl> Major{0.0, 1e12};
  Range<PassFailDbl> Minor{0.0, 1e12};
  Range<PassFailDbl> Diameter{0.0, 1e12};
  // Roundness is the smaller width divided by the larger, so it cannot leave 0 .. 1. Widths of 80
  // and 100 pixels give 0.8.
  Range<PassFailDbl> Roundness{0.0, 1.0};
  Range<bool> Orientation{false, true};
  Range<int> RotateOrientation{-90, 90};
  Range<int> RotateRange{0, 90};
  Range<bool> GaussCentroid{false, true};
  Range<double> GaussCentroidXLoc{-1e12, 1e12};
  Range<double> GaussCentroidYLoc{-1e12, 1e12};
  Range<double> GaussCentroidRadius{0.0, 1e12};
  Range<PassFailDbl> GaussWidthMajor{0.0, 1e12};
  Range<PassFailDbl> GaussWidthMinor{0.0, 1e12};
  Range<PassFailDbl> GaussHeight{-1e12, 1e12};
  Range<PassFailDbl> GaussCorrelation{0.0, 1.0};
  Range<PassFailDbl> GaussDeviation{0.0, 1e12};
  Range<bool> GaussCentroidMinor{false, true};
  // The minor-axis group limits only the radius of the centroid. It has no X and Y location of its
  // own, unlike the GaussCentroid group above.
  Range<double> GaussCentroidRadiusMinor{0.0, 1e12};
  Range<PassFailDbl> GaussHeightMinor{-1e12, 1e12};
  Range<PassFailDbl> GaussCorrelationMinor{0.0, 1.0};
  Range<PassFailDbl> GaussDeviationMinor{0.0, 1e12};
  Range<PassFailDbl> TophatFluence{-1e12, 1e12};
  Range<PassFailDbl> TophatMean{-1e12, 1e12};
  Range<PassFailDbl> TophatDeviation{-1e12, 1e12};
  Range<PassFailDbl> TophatSDM{0.0, 1000.0};
  Range<PassFailDbl> EffectiveArea{0.0, 1e12};
  Range<PassFailDbl> EffectiveDiameter{0.0, 1e12};
  Range<PassFailDbl> TophatFactor{0.0, 1.0};
  Range<PassFailDbl> TophatFluenceMinor{-1e12, 1e12};
  Range<PassFailDbl> TophatMeanMinor{-1e12, 1e12};
  Range<PassFailDbl> TophatDeviationMinor{-1e12, 1e12};
  Range<PassFailDbl> TophatSDMMinor{0.0, 1000.0};
  // The results record uses -1 mrad for a divergence that could not be computed. That marker lies
  // below the lower limit of 0, so it is not a valid setting here.
  Range<PassFailDbl> DivergenceMajor{0.0, 3142.0};
  Range<PassFailDbl> DivergenceMinor{0.0, 3142.0};

  static std::span<const RRange> Entries();
};

struct PrintStructRange : StructRange<PrintStructRange, PrintStruct> {
  Range<bool> PrintM2Plot{false, true};
  Range<bool> PrintM2Results{false, true};
  Range<bool> PrintResults{false, true};
  Range<bool> SeparatePages{false, true};
  // Built empty like StartFrame of the export table, but it is a separate member, so the upper
  // limit has to be set in both tables.
  Range<int> StartFrame{1, 0};
  Range<int> NumberFrames{0, 0};
  Range<bool> DarkBackground{false, true};

  static std::span<const RRange> Entries();
};

// The program-wide tables, built before main() runs.
extern ExportStructRange ExportRange;
extern FROGStructRange FROGRange;
extern LoadSaveStructRange LoadSaveRange;
extern LoggingStructRange LoggingRange;
extern M2StructRange M2Range;
extern PassFailStructRange PassFailRange;
// Writable like the other tables, because the frame limits are filled in at run time. Code that
// runs before that sees the built values, such as 1 .. 0 for StartFrame.
extern PrintStructRange PrintRange;

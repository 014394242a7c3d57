/*
 * Says which fields of the export, FROG, load/save, logging, M2, pass/fail and print settings have
 * limits, and defines the one shared table object for each of these records. Entries() returns a
 * view of constant rows that name the fields, while the limits are kept in the objects at the end.
 * A limit can thus be replaced at run time without touching the rows. The rows can be read at any
 * time, but several frame limits hold working values only after the capture settings have been
 * applied.
 */
#include "morvane/records/ranges_output.h"

#include <cstddef>

// The tables keep one entry per line, as the records list their fields.
// clang-format off
std::span<const RRange> ExportStructRange::Entries() {
  using Table = ExportStructRange;
  using Record = ExportStruct;
  // FROG here is a switch of the export record and has nothing to do with the members of
  // FROGStructRange below. StartFrame and NumberFrames have rows although their upper limits are
  // built as 0, because a row names the member and does not copy its limits. A later change of
  // those limits needs no change here.
  static constexpr RRange kEntries[] = {
      RANGE_ENTRY(ExportFileName),
      RANGE_ENTRY(ExportPlot),
      RANGE_ENTRY(ExportData),
      RANGE_ENTRY(StartFrame),
      RANGE_ENTRY(NumberFrames),
      RANGE_ENTRY(BMP),
      RANGE_ENTRY(FROG),
      RANGE_ENTRY(AsciiComma),
      RANGE_ENTRY(AsciiSpace),
      RANGE_ENTRY(CursorData),
      RANGE_ENTRY(ColumnRowSum),
  };
  return kEntries;
}

std::span<const RRange> FROGStructRange::Entries() {
  using Table = FROGStructRange;
  using Record = FROGStruct;
  static constexpr RRange kEntries[] = {
      RANGE_ENTRY(UseHeaderInfo),
      RANGE_ENTRY(DelayIncrement),
      RANGE_ENTRY(WavelengthIncrement),
      RANGE_ENTRY(CenterWavelength),
  };
  return kEntries;
}

std::span<const RRange> LoadSaveStructRange::Entries() {
  using Table = LoadSaveStructRange;
  using Record = LoadSaveStruct;
  // Of these fields, NumberRecords and StartFrame are built with an upper limit of 0, while
  // StartRecord has its full range from the start.
  static constexpr RRange kEntries[] = {
      RANGE_ENTRY(FileName),
      RANGE_ENTRY(StartRecord),
      RANGE_ENTRY(NumberRecords),
      RANGE_ENTRY(StartFrame),
  };
  return kEntries;
}

std::span<const RRange> LoggingStructRange::Entries() {
  using Table = LoggingStructRange;
  using Record = LoggingStruct;
  // ExportFileName, BMP, the two Ascii switches, CursorData, ColumnRowSum and NumberFrames also
  // appear in the export table. They are separate members of separate records, so changing a limit
  // in one table leaves the other as it was. NumberFrames shows the difference: it is built as 1
  // .. 100000 here and as 0 .. 0 there.
  static constexpr RRange kEntries[] = {
      RANGE_ENTRY(DataLogging),
      RANGE_ENTRY(DataFileName),
      RANGE_ENTRY(ResultsLogging),
      RANGE_ENTRY(ResultsFileName),
      RANGE_ENTRY(ResultsFormat),
      RANGE_ENTRY(ExportLogging),
      RANGE_ENTRY(ExportFileName),
      RANGE_ENTRY(BMP),
      RANGE_ENTRY(AsciiComma),
      RANGE_ENTRY(AsciiSpace),
      RANGE_ENTRY(CursorData),
      RANGE_ENTRY(ColumnRowSum),
      RANGE_ENTRY(LoggingMethod),
      RANGE_ENTRY(NumberFrames),
      RANGE_ENTRY(Time),
      RANGE_ENTRY(PassFailFilter),
  };
  return kEntries;
}

std::span<const RRange> M2StructRange::Entries() {
  using Table = M2StructRange;
  using Record = M2Struct;
  // For the position fields the limits are doubles while the record holds integers, so the type of
  // a limit does not tell the type of the stored field. Code that reaches a field through these
  // rows must not take one for the other.
  static constexpr RRange kEntries[] = {
      RANGE_ENTRY(LaserModel),
      RANGE_ENTRY(SerialNumber),
      RANGE_ENTRY(Comment),
      RANGE_ENTRY(WaveLength),
      RANGE_ENTRY(FocalLength),
      RANGE_ENTRY(LaserLocation),
      RANGE_ENTRY(ZStart),
      RANGE_ENTRY(ZStop),
      RANGE_ENTRY(ZStep),
      RANGE_ENTRY(ZLocation),
      RANGE_ENTRY(ZFix),
      RANGE_ENTRY(ZLens),
      RANGE_ENTRY(ZCam),
      RANGE_ENTRY(ZCal),
      RANGE_ENTRY(ZMin),
      RANGE_ENTRY(M2Mode),
      RANGE_ENTRY(RealTime),
      RANGE_ENTRY(LiveVideo),
      RANGE_ENTRY(AfterLens),
      RANGE_ENTRY(KDisplay),
      RANGE_ENTRY(Statistics),
      RANGE_ENTRY(NumberOfRuns),
      RANGE_ENTRY(StepsMM),
      RANGE_ENTRY(StepRate),
      RANGE_ENTRY(StepsIndex),
      RANGE_ENTRY(HomeOffset),
  };
  return kEntries;
}

std::span<const RRange> PassFailStructRange::Entries() {
  using Table = PassFailStructRange;
  using Record = PassFailStruct;
  // The switches stand in the same list as the values they accompany, for example Centroid just
  // before CentroidXLoc, CentroidYLoc and CentroidRadius. Keep a new row at the place its field
  // has in the record, as the header promises this order.
  static constexpr RRange kEntries[] = {
      RANGE_ENTRY(WhenResults),
      RANGE_ENTRY(TTL),
      RANGE_ENTRY(Beep),
      RANGE_ENTRY(Stop),
      RANGE_ENTRY(PassFail),
      RANGE_ENTRY(Total),
      RANGE_ENTRY(PercentTotal),
      RANGE_ENTRY(PeakFluence),
      RANGE_ENTRY(ValleyFluence),
      RANGE_ENTRY(Centroid),
      RANGE_ENTRY(CentroidXLoc),
      RANGE_ENTRY(CentroidYLoc),
      RANGE_ENTRY(CentroidRadius),
      RANGE_ENTRY(Major),
      RANGE_ENTRY(Minor),
      RANGE_ENTRY(Diameter),
      RANGE_ENTRY(Roundness),
      RANGE_ENTRY(Orientation),
      RANGE_ENTRY(RotateOrientation),
      RANGE_ENTRY(RotateRange),
      RANGE_ENTRY(GaussCentroid),
      RANGE_ENTRY(GaussCentroidXLoc),
      RANGE_ENTRY(GaussCentroidYLoc),
      RANGE_ENTRY(GaussCentroidRadius),
      RANGE_ENTRY(GaussWidthMajor),
      RANGE_ENTRY(GaussWidthMinor),
      RANGE_ENTRY(GaussHeight),
      RANGE_ENTRY(GaussCorrelation),
      RANGE_ENTRY(GaussDeviation),
      RANGE_ENTRY(GaussCentroidMinor),
      RANGE_ENTRY(GaussCentroidRadiusMinor),
      RANGE_ENTRY(GaussHeightMinor),
      RANGE_ENTRY(GaussCorrelationMinor),
      RANGE_ENTRY(GaussDeviationMinor),
      RANGE_ENTRY(TophatFluence),
      RANGE_ENTRY(TophatMean),
      RANGE_ENTRY(TophatDeviation),
      RANGE_ENTRY(TophatSDM),
      RANGE_ENTRY(EffectiveArea),
      RANGE_ENTRY(EffectiveDiameter),
      RANGE_ENTRY(TophatFactor),
      RANGE_ENTRY(TophatFluenceMinor),
      RANGE_ENTRY(TophatMeanMinor),
      RANGE_ENTRY(TophatDeviationMinor),
      RANGE_ENTRY(TophatSDMMinor),
      RANGE_ENTRY(DivergenceMajor),
      RANGE_ENTRY(DivergenceMinor),
  };
  // The array has static storage, so the caller may keep this view of 47 rows for as long as the
  // program runs.
  return kEntries;
}

std::span<const RRange> PrintStructRange::Entries() {
  using Table = PrintStructRange;
  using Record = PrintStruct;
  static constexpr RRange kEntries[] = {
      RANGE_ENTRY(PrintM2Plot),
      RANGE_ENTRY(PrintM2Results),
      RANGE_ENTRY(PrintResults),
      RANGE_ENTRY(SeparatePages),
      RANGE_ENTRY(StartFrame),
      RANGE_ENTRY(NumberFrames),
      RANGE_ENTRY(DarkBackground),
  };
  return kEntries;
}

// These are the single definitions behind the extern declarations in the header, so a limit
// changed through one of these names is changed for the whole program. The initial limits are
// constants built into the program, and the order in which files are initialised does not matter
// to them.
constinit ExportStructRange ExportRange{};
constinit FROGStructRange FROGRange{};
constinit LoadSaveStructRange LoadSaveRange{};
constinit LoggingStructRange LoggingRange{};
constinit M2StructRange M2Range{};
constinit PassFailStructRange PassFailRange{};
constinit PrintStructRange PrintRange{};

// clang-format on

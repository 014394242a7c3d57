// Sections "Export", "FROG", "LoadSave", "Logging", "Print" and "M²".
#include <cstddef>

#include "morvane/persist/config_records.h"
#include "morvane/persist/key_table.h"

namespace morvane {
namespace {

// Not stored: FROG, CursorData, ColumnRowSum.
constexpr KeySpec kExportKeys[] = {
    KEY_ENTRY(ExportStruct, "ExportFileName", kText, ExportFileName),
    KEY_ENTRY(ExportStruct, "ExportPlot", kBool, ExportPlot),
    KEY_ENTRY(ExportStruct, "ExportData", kBool, ExportData),
    KEY_ENTRY(ExportStruct, "StartFrame", kInt, StartFrame),
    KEY_ENTRY(ExportStruct, "NumberFrames", kInt, NumberFrames),
    KEY_ENTRY(ExportStruct, "BMP", kBool, BMP),
    KEY_ENTRY(ExportStruct, "AsciiComma", kBool, AsciiComma),
    KEY_ENTRY(ExportStruct, "AsciiSpace", kBool, AsciiSpace),
};

// Each key here has the same name as its field. The two increments and the center wavelength are
// kDouble, so fractional values are kept, where kInt would not hold them.
constexpr KeySpec kFROGKeys[] = {
    KEY_ENTRY(FROGStruct, "FROGFileName", kText, FROGFileName),
    KEY_ENTRY(FROGStruct, "UseHeaderInfo", kBool, UseHeaderInfo),
    KEY_ENTRY(FROGStruct, "DelayIncrement", kDouble, DelayIncrement),
    KEY_ENTRY(FROGStruct, "WavelengthIncrement", kDouble, WavelengthIncrement),
    KEY_ENTRY(FROGStruct, "CenterWavelength", kDouble, CenterWavelength),
};

// Not stored: Append.
constexpr KeySpec kLoadSaveKeys[] = {
    KEY_ENTRY(LoadSaveStruct, "FileName", kText, FileName),
    KEY_ENTRY(LoadSaveStruct, "StartRecord", kInt, StartRecord),
    KEY_ENTRY(LoadSaveStruct, "NumberRecords", kInt, NumberRecords),
    KEY_ENTRY(LoadSaveStruct, "StartFrame", kInt, StartFrame),
};

// Stored: only these five fields.
constexpr KeySpec kLoggingKeys[] = {
    KEY_ENTRY(LoggingStruct, "DataLogging", kInt, DataLogging),
    KEY_ENTRY(LoggingStruct, "DataFileName", kText, DataFileName),
    KEY_ENTRY(LoggingStruct, "ResultsLogging", kInt, ResultsLogging),
    KEY_ENTRY(LoggingStruct, "ResultsFileName", kText, ResultsFileName),
    KEY_ENTRY(LoggingStruct, "ResultsFormat", kInt, ResultsFormat),
};

// Some keys are shorter or longer than their fields: "Results" fills PrintResults, "BeamImage"
// fills PrintBeamImage and "2DDarkBackground" fills DarkBackground. "StartFrame" and
// "NumberFrames" also occur in "Export"; the section keeps the two ranges apart.
constexpr KeySpec kPrintKeys[] = {
    KEY_ENTRY(PrintStruct, "PrintM2Plot", kBool, PrintM2Plot),
    KEY_ENTRY(PrintStruct, "PrintM2Results", kBool, PrintM2Results),
    KEY_ENTRY(PrintStruct, "Results", kBool, PrintResults),
    KEY_ENTRY(PrintStruct, "SeparatePages", kBool, SeparatePages),
    KEY_ENTRY(PrintStruct, "BeamImage", kBool, PrintBeamImage),
    KEY_ENTRY(PrintStruct, "CurrentOnly", kBool, CurrentOnly),
    KEY_ENTRY(PrintStruct, "StartFrame", kInt, StartFrame),
    KEY_ENTRY(PrintStruct, "NumberFrames", kInt, NumberFrames),
    KEY_ENTRY(PrintStruct, "2DDarkBackground", kBool, DarkBackground),
};

// Not stored: ZLocation, ZCal, ZMin, RealTime, LiveVideo, NDList. Tablix reads
// and writes the table and wheel keys of this section too.
constexpr KeySpec kM2Keys[] = {
    KEY_ENTRY(M2Struct, "LaserModel", kText, LaserModel),
    KEY_ENTRY(M2Struct, "SerialNumber", kText, SerialNumber),
    KEY_ENTRY(M2Struct, "Comment", kText, Comment),
    KEY_ENTRY(M2Struct, "WaveLength", kDouble, WaveLength),
    KEY_ENTRY(M2Struct, "FocalLength", kInt, FocalLength),
    KEY_ENTRY(M2Struct, "LaserLocation", kDouble, LaserLocation),
    KEY_ENTRY(M2Struct, "ZStart", kInt, ZStart),
    KEY_ENTRY(M2Struct, "ZStop", kInt, ZStop),
    KEY_ENTRY(M2Struct, "ZStep", kInt, ZStep),
    KEY_ENTRY(M2Struct, "ZFix", kInt, ZFix),
    KEY_ENTRY(M2Struct, "ZLens", kInt, ZLens),
    KEY_ENTRY(M2Struct, "ZCam", kInt, ZCam),
    KEY_ENTRY(M2Struct, "M2Mode", kInt, M2Mode),
    KEY_ENTRY(M2Struct, "AfterLens", kBool, AfterLens),
    KEY_ENTRY(M2Struct, "KDisplay", kBool, KDisplay),
    KEY_ENTRY(M2Struct, "FittedDivergence", kInt, FittedDivergence),
    KEY_ENTRY(M2Struct, "OutlierRemove", kInt, OutlierRemove),
    KEY_ENTRY(M2Struct, "Statistics", kBool, Statistics),
    KEY_ENTRY(M2Struct, "NumberOfRuns", kInt, NumberOfRuns),
    KEY_ENTRY(M2Struct, "CameraImagerBoundaryConstraint", kBool, CameraImagerBoundaryConstraint),
    KEY_ENTRY(M2Struct, "StepsMM", kInt, StepsMM),
    KEY_ENTRY(M2Struct, "StepRate", kInt, StepRate),
    KEY_ENTRY(M2Struct, "StepsIndex", kInt, StepsIndex),
    KEY_ENTRY(M2Struct, "HomeOffset", kInt, HomeOffset),
    KEY_ENTRY(M2Struct, "NDIndex", kInt, NDIndex),
    // Both wheels, A then B, sixteen numbers.
    KEY_ENTRY(M2Struct, "NDTable", kIntSequence, NDTable),
};

}  // namespace

// FROG, CursorData and ColumnRowSum keep the caller's values, since no key names them.
void RestoreConfig(ConfigStore& store, ExportStruct& record) {
  RestoreKeys(store, kExportSection, kExportKeys, &record);
}

void SaveConfig(ConfigStore& store, const ExportStruct& record) {
  // A key that fails to write goes unreported, as the function returns nothing; a caller that must
  // know has to check the store by other means.
  SaveKeys(store, kExportSection, kExportKeys, &record, false);
}

// The field FROG of ExportStruct is not part of this section; only the five FROGStruct keys are
// read.
void RestoreConfig(ConfigStore& store, FROGStruct& record) { RestoreKeys(store, kFROGSection, kFROGKeys, &record); }

void SaveConfig(ConfigStore& store, const FROGStruct& record) {
  SaveKeys(store, kFROGSection, kFROGKeys, &record, false);
}

void RestoreConfig(ConfigStore& store, LoadSaveStruct& record) {
  // Append keeps the caller's value, whatever it was when the file was saved, because it is never
  // stored.
  RestoreKeys(store, kLoadSaveSection, kLoadSaveKeys, &record);
}

void SaveConfig(ConfigStore& store, const LoadSaveStruct& record) {
  // "StartFrame" here belongs to LoadSaveStruct alone. Saving it does not touch the keys of that
  // name in "Export" and "Print".
  SaveKeys(store, kLoadSaveSection, kLoadSaveKeys, &record, false);
}

void RestoreConfig(ConfigStore& store, LoggingStruct& record) {
  // The data log and the results log each have a kInt setting and a file name under separate keys,
  // so a store holding only one of a pair changes that one and leaves the other as the caller had
  // it.
  RestoreKeys(store, kLoggingSection, kLoggingKeys, &record);
}

void SaveConfig(ConfigStore& store, const LoggingStruct& record) {
  // Only the five fields with keys reach the store; a field added to LoggingStruct is not saved
  // until it gets a row in kLoggingKeys.
  SaveKeys(store, kLoggingSection, kLoggingKeys, &record, false);
}

// The M² print switches, "PrintM2Plot" and "PrintM2Results", live in this section and not in the
// M² one, so restoring M2Struct does not change them.
void RestoreConfig(ConfigStore& store, PrintStruct& record) { RestoreKeys(store, kPrintSection, kPrintKeys, &record); }

void SaveConfig(ConfigStore& store, const PrintStruct& record) {
  SaveKeys(store, kPrintSection, kPrintKeys, &record, false);
}

// The section name is the two bytes 'M' and 0xB2, not the UTF-8 form of the superscript, which
// would be three bytes in all and name another section. NDTable is read from one key that holds
// the numbers of both wheels, while the position, calibration and live fields listed above the
// table keep the caller's values. "FocalLength" is kInt here but kDouble in "Computations".
void RestoreConfig(ConfigStore& store, M2Struct& record) { RestoreKeys(store, kM2Section, kM2Keys, &record); }

// All keys of the table are written, including those Tablix also writes. Saving a record restored
// before Tablix changed them puts the older values back, so restore shortly before saving.
void SaveConfig(ConfigStore& store, const M2Struct& record) { SaveKeys(store, kM2Section, kM2Keys, &record, false); }

}  // namespace morvane

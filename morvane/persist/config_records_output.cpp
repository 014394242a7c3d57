// Sections "Export", "FROG", "LoadSave", "Logging", "Print" and "M²".
#include <cstddef>

#include "morvane/persist/config_records.h"
#include "morvane/persist/key_table.h"

namespace morvane {
namespace {


// Not stored: FROG, CursorData, ColumnRowSum.
constexpr KeySpec kExportKeys[] = {
    {"ExportFileName", KeyForm::kText, offsetof(ExportStruct, ExportFileName),
     sizeof(ExportStruct::ExportFileName)},
    {"ExportPlot", KeyForm::kBool, offsetof(ExportStruct, ExportPlot)},
    {"ExportData", KeyForm::kBool, offsetof(ExportStruct, ExportData)},
    {"StartFrame", KeyForm::kInt, offsetof(ExportStruct, StartFrame)},
    {"NumberFrames", KeyForm::kInt, offsetof(ExportStruct, NumberFrames)},
    {"BMP", KeyForm::kBool, offsetof(ExportStruct, BMP)},
    {"AsciiComma", KeyForm::kBool, offsetof(ExportStruct, AsciiComma)},
    {"AsciiSpace", KeyForm::kBool, offsetof(ExportStruct, AsciiSpace)},
};

constexpr KeySpec kFROGKeys[] = {
    {"FROGFileName", KeyForm::kText, offsetof(FROGStruct, FROGFileName), sizeof(FROGStruct::FROGFileName)},
    {"UseHeaderInfo", KeyForm::kBool, offsetof(FROGStruct, UseHeaderInfo)},
    {"DelayIncrement", KeyForm::kDouble, offsetof(FROGStruct, DelayIncrement)},
    {"WavelengthIncrement", KeyForm::kDouble, offsetof(FROGStruct, WavelengthIncrement)},
    {"CenterWavelength", KeyForm::kDouble, offsetof(FROGStruct, CenterWavelength)},
};

// Not stored: Append.
constexpr KeySpec kLoadSaveKeys[] = {
    {"FileName", KeyForm::kText, offsetof(LoadSaveStruct, FileName), sizeof(LoadSaveStruct::FileName)},
    {"StartRecord", KeyForm::kInt, offsetof(LoadSaveStruct, StartRecord)},
    {"NumberRecords", KeyForm::kInt, offsetof(LoadSaveStruct, NumberRecords)},
    {"StartFrame", KeyForm::kInt, offsetof(LoadSaveStruct, StartFrame)},
};

// Stored: only these five fields.
constexpr KeySpec kLoggingKeys[] = {
    {"DataLogging", KeyForm::kInt, offsetof(LoggingStruct, DataLogging)},
    {"DataFileName", KeyForm::kText, offsetof(LoggingStruct, DataFileName),
     sizeof(LoggingStruct::DataFileName)},
    {"ResultsLogging", KeyForm::kInt, offsetof(LoggingStruct, ResultsLogging)},
    {"ResultsFileName", KeyForm::kText, offsetof(LoggingStruct, ResultsFileName),
     sizeof(LoggingStruct::ResultsFileName)},
    {"ResultsFormat", KeyForm::kInt, offsetof(LoggingStruct, ResultsFormat)},
};

constexpr KeySpec kPrintKeys[] = {
    {"PrintM2Plot", KeyForm::kBool, offsetof(PrintStruct, PrintM2Plot)},
    {"PrintM2Results", KeyForm::kBool, offsetof(PrintStruct, PrintM2Results)},
    {"Results", KeyForm::kBool, offsetof(PrintStruct, PrintResults)},
    {"SeparatePages", KeyForm::kBool, offsetof(PrintStruct, SeparatePages)},
    {"BeamImage", KeyForm::kBool, offsetof(PrintStruct, PrintBeamImage)},
    {"CurrentOnly", KeyForm::kBool, offsetof(PrintStruct, CurrentOnly)},
    {"StartFrame", KeyForm::kInt, offsetof(PrintStruct, StartFrame)},
    {"NumberFrames", KeyForm::kInt, offsetof(PrintStruct, NumberFrames)},
    {"2DDarkBackground", KeyForm::kBool, offsetof(PrintStruct, DarkBackground)},
};

// Not stored: ZLocation, ZCal, ZMin, RealTime, LiveVideo, NDList. Tablix reads
// and writes the table and wheel keys of this section too.
constexpr KeySpec kM2Keys[] = {
    {"LaserModel", KeyForm::kText, offsetof(M2Struct, LaserModel), sizeof(M2Struct::LaserModel)},
    {"SerialNumber", KeyForm::kText, offsetof(M2Struct, SerialNumber), sizeof(M2Struct::SerialNumber)},
    {"Comment", KeyForm::kText, offsetof(M2Struct, Comment), sizeof(M2Struct::Comment)},
    {"WaveLength", KeyForm::kDouble, offsetof(M2Struct, WaveLength)},
    {"FocalLength", KeyForm::kInt, offsetof(M2Struct, FocalLength)},
    {"LaserLocation", KeyForm::kDouble, offsetof(M2Struct, LaserLocation)},
    {"ZStart", KeyForm::kInt, offsetof(M2Struct, ZStart)},
    {"ZStop", KeyForm::kInt, offsetof(M2Struct, ZStop)},
    {"ZStep", KeyForm::kInt, offsetof(M2Struct, ZStep)},
    {"ZFix", KeyForm::kInt, offsetof(M2Struct, ZFix)},
    {"ZLens", KeyForm::kInt, offsetof(M2Struct, ZLens)},
    {"ZCam", KeyForm::kInt, offsetof(M2Struct, ZCam)},
    {"M2Mode", KeyForm::kInt, offsetof(M2Struct, M2Mode)},
    {"AfterLens", KeyForm::kBool, offsetof(M2Struct, AfterLens)},
    {"KDisplay", KeyForm::kBool, offsetof(M2Struct, KDisplay)},
    {"FittedDivergence", KeyForm::kInt, offsetof(M2Struct, FittedDivergence)},
    {"OutlierRemove", KeyForm::kInt, offsetof(M2Struct, OutlierRemove)},
    {"Statistics", KeyForm::kBool, offsetof(M2Struct, Statistics)},
    {"NumberOfRuns", KeyForm::kInt, offsetof(M2Struct, NumberOfRuns)},
    {"CameraImagerBoundaryConstraint", KeyForm::kBool, offsetof(M2Struct, CameraImagerBoundaryConstraint)},
    {"StepsMM", KeyForm::kInt, offsetof(M2Struct, StepsMM)},
    {"StepRate", KeyForm::kInt, offsetof(M2Struct, StepRate)},
    {"StepsIndex", KeyForm::kInt, offsetof(M2Struct, StepsIndex)},
    {"HomeOffset", KeyForm::kInt, offsetof(M2Struct, HomeOffset)},
    {"NDIndex", KeyForm::kInt, offsetof(M2Struct, NDIndex)},
    // Both wheels, A then B, sixteen numbers.
    {"NDTable", KeyForm::kIntSequence, offsetof(M2Struct, NDTable), 16},
};

}  // namespace

void RestoreConfig(ConfigStore& store, ExportStruct& record) {
  RestoreKeys(store, kExportSection, kExportKeys, &record);
}

void SaveConfig(ConfigStore& store, const ExportStruct& record) {
  SaveKeys(store, kExportSection, kExportKeys, &record, false);
}

void RestoreConfig(ConfigStore& store, FROGStruct& record) {
  RestoreKeys(store, kFROGSection, kFROGKeys, &record);
}

void SaveConfig(ConfigStore& store, const FROGStruct& record) {
  SaveKeys(store, kFROGSection, kFROGKeys, &record, false);
}

void RestoreConfig(ConfigStore& store, LoadSaveStruct& record) {
  RestoreKeys(store, kLoadSaveSection, kLoadSaveKeys, &record);
}

void SaveConfig(ConfigStore& store, const LoadSaveStruct& record) {
  SaveKeys(store, kLoadSaveSection, kLoadSaveKeys, &record, false);
}

void RestoreConfig(ConfigStore& store, LoggingStruct& record) {
  RestoreKeys(store, kLoggingSection, kLoggingKeys, &record);
}

void SaveConfig(ConfigStore& store, const LoggingStruct& record) {
  SaveKeys(store, kLoggingSection, kLoggingKeys, &record, false);
}

void RestoreConfig(ConfigStore& store, PrintStruct& record) {
  RestoreKeys(store, kPrintSection, kPrintKeys, &record);
}

void SaveConfig(ConfigStore& store, const PrintStruct& record) {
  SaveKeys(store, kPrintSection, kPrintKeys, &record, false);
}

void RestoreConfig(ConfigStore& store, M2Struct& record) {
  RestoreKeys(store, kM2Section, kM2Keys, &record);
}

void SaveConfig(ConfigStore& store, const M2Struct& record) {
  SaveKeys(store, kM2Section, kM2Keys, &record, false);
}

}  // namespace morvane
